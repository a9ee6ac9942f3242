#include "core/EmbeddedImages.h"

#include <ZarvoImageData.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace zarvo
{

namespace
{
    /** 31-multiplier hash over the name's bytes, each taken as a signed char, wrapping at 32 bits. */
    std::uint32_t hashResourceName (const char* name) noexcept
    {
        std::uint32_t hash = 0;
        for (; *name != 0; ++name)
            hash = 31u * hash + (std::uint32_t) (std::int32_t) (signed char) *name;
        return hash;
    }

    struct HashedName
    {
        std::uint32_t hash;
        int index;
    };

    using HashTable = std::array<HashedName, (size_t) ZarvoImageData::namedResourceListSize>;

    /** The embedded names ordered by hash, built once without allocating. */
    const HashTable& hashTable()
    {
        static const HashTable table = []
        {
            HashTable t {};
            for (int i = 0; i < ZarvoImageData::namedResourceListSize; ++i)
                t[(size_t) i] = { hashResourceName (ZarvoImageData::namedResourceList[i]), i };
            std::sort (t.begin(), t.end(), [] (const HashedName& a, const HashedName& b) { return a.hash < b.hash; });
            return t;
        }();
        return table;
    }
}

juce::String makeImageResourceName (const juce::String& imageName)
{
    return imageName + "_png";
}

const char* findEmbeddedResource (const char* resourceName, int& byteCount)
{
    byteCount = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    const auto hash = hashResourceName (resourceName);
    const auto& table = hashTable();
    auto it = std::lower_bound (table.begin(), table.end(), hash,
                                [] (const HashedName& entry, std::uint32_t h) { return entry.hash < h; });

    // The hash finds the entry; the name is then confirmed, so a different name that happens to
    // share a hash never yields another image's bytes.
    for (; it != table.end() && it->hash == hash; ++it)
    {
        const char* name = ZarvoImageData::namedResourceList[it->index];
        if (std::strcmp (name, resourceName) == 0)
        {
            int size = 0;
            const char* data = ZarvoImageData::getNamedResource (name, size);
            if (data == nullptr || size <= 0)
                return nullptr;
            byteCount = size;
            return data;
        }
    }
    return nullptr;
}

juce::Image loadEmbeddedImage (const juce::String& resourceName)
{
    int size = 0;
    const char* data = findEmbeddedResource (resourceName.toRawUTF8(), size);
    if (data == nullptr)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

juce::StringArray getEmbeddedResourceNames()
{
    juce::StringArray names;
    for (int i = 0; i < ZarvoImageData::namedResourceListSize; ++i)
        names.add (ZarvoImageData::namedResourceList[i]);
    return names;
}

} // namespace zarvo
