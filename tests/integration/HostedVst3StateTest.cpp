// Hostile states handed to the built VST3 bundle's IComponent::setState, as a host hands over
// a damaged or crafted project: the tail the wrapper keeps after the plug-in's own state, and
// a host stream that misreports what it read.

#include "HostedVst3Fixture.h"
#include "Vst3HostObjects.h"
#include "support/Vst3MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zarvo
{
namespace
{

using namespace Steinberg;
using namespace zarvo::vst3test;

using Bytes = std::vector<char>;

void append (Bytes& to, const Bytes& more) { to.insert (to.end(), more.begin(), more.end()); }

//==============================================================================
// The wrapper's private-data tail, written byte by byte: eight zero bytes, a tree in JUCE's
// binary form, the tree's size (64-bit little-endian) and the closing identifier.

const std::string closingIdentifier = "JUCEPrivateData";

Bytes text (const std::string& s) { return Bytes (s.begin(), s.end()); }
Bytes name (const std::string& s) { return Bytes (s.c_str(), s.c_str() + s.size() + 1); }

/** A count or size in the tree's compressed form: a length byte, then the little-endian bytes. */
Bytes count (juce::uint32 n)
{
    Bytes b { 0 };
    for (; n > 0; n >>= 8)
        b.push_back ((char) (n & 0xff));
    b[0] = (char) (b.size() - 1);
    return b;
}

Bytes tailAround (const Bytes& tree)
{
    Bytes tail (8, 0);
    append (tail, tree);
    for (int i = 0; i < 8; ++i)
        tail.push_back ((char) (((juce::uint64) tree.size() >> (8 * i)) & 0xff));
    append (tail, text (closingIdentifier));
    return tail;
}

/** A root tree holding only the bypass flag, as the wrapper writes it. */
Bytes bypassTree (bool bypassed)
{
    Bytes tree = name (closingIdentifier);
    append (tree, count (1));
    append (tree, name ("Bypass"));
    append (tree, count (1));
    tree.push_back ((char) (bypassed ? 2 : 3));
    append (tree, count (0));
    return tree;
}

/** A root whose bypass flag claims to be an array of 2^31-1 values. */
Bytes hugeArrayTree()
{
    Bytes tree = name (closingIdentifier);
    append (tree, count (1));
    append (tree, name ("Bypass"));
    append (tree, count (0x7fffffff));
    tree.push_back (7);
    append (tree, count (0x7fffffff));
    append (tree, count (0));
    return tree;
}

/** A root with a chain of 100,000 nested children. */
Bytes deepTree()
{
    constexpr int depth = 100000;
    Bytes tree = name (closingIdentifier);
    append (tree, count (0));
    append (tree, count (1));
    for (int i = 0; i < depth; ++i)
    {
        append (tree, name ("c"));
        append (tree, count (0));
        append (tree, count (i + 1 < depth ? 1 : 0));
    }
    return tree;
}

/** A root claiming 2^31-1 children, with none following. */
Bytes hugeChildCountTree()
{
    Bytes tree = name (closingIdentifier);
    append (tree, count (0));
    append (tree, count (0x7fffffff));
    return tree;
}

//==============================================================================
/** A component state as the wrapper writes it: a 'VstW' header (whose last field is the
    bypass flag), a bank record, and in it the plug-in's state followed by the tail. */
struct ComponentState
{
    Bytes bytes;

    bool isBypassed() const { return bytes.size() >= 16 && bytes[15] != 0; }

    /** The plug-in's own state inside it, without the wrapper's tail. */
    Bytes pluginPart() const
    {
        const auto* start = std::search (bytes.data(), bytes.data() + bytes.size(), "VC2!", "VC2!" + 4);
        Bytes chunk (start, bytes.data() + bytes.size());
        const auto idSize = closingIdentifier.size();
        if (chunk.size() < idSize + 16)
            return {};
        juce::uint64 treeSize = 0;
        for (size_t i = 0; i < 8; ++i)
            treeSize |= (juce::uint64) (juce::uint8) chunk[chunk.size() - idSize - 8 + i] << (8 * i);
        if (treeSize > chunk.size() - idSize - 16)
            return {};
        chunk.resize (chunk.size() - idSize - 16 - (size_t) treeSize);
        return chunk;
    }
};

class HostedStateTest : public HostedVst3Fixture
{
protected:
    void SetUp() override
    {
        HostedVst3Fixture::SetUp();
        if (HasFatalFailure())
            return;

        component = componentOf (host.getPlugin());
        ASSERT_NE (component, nullptr);

        // A saved state that differs from the one the plug-in is left in.
        moveFirstParameterTo (0.875f);
        saved = currentState();
        moveFirstParameterTo (0.125f);
        ASSERT_NE (saved.pluginPart(), currentState().pluginPart());
        ASSERT_FALSE (saved.pluginPart().empty());
    }

    void moveFirstParameterTo (float value)
    {
        host.getPlugin().getParameters()[0]->setValue (value);
        RenderReport report;
        ASSERT_TRUE (host.render ({}, 100, nullptr, report)); // the change reaches the processor
    }

    ComponentState currentState()
    {
        test::Vst3MemoryStream stream;
        EXPECT_EQ (component->getState (&stream), kResultOk);
        return { stream.bytes };
    }

    tresult setState (Bytes bytes, int32 overstatedBy = 0)
    {
        test::Vst3MemoryStream stream (std::move (bytes), test::StreamKind::plain, overstatedBy);
        return component->setState (&stream);
    }

    /** The saved plug-in state with a tail holding the given tree. */
    Bytes savedWithTree (const Bytes& tree) const
    {
        auto state = saved.pluginPart();
        append (state, tailAround (tree));
        return state;
    }

    Vst::IComponent* component = nullptr;
    ComponentState saved;
};

TEST_F (HostedStateTest, TailAsTheWrapperWritesItSetsTheBypass)
{
    ASSERT_FALSE (currentState().isBypassed());

    EXPECT_EQ (setState (savedWithTree (bypassTree (true))), kResultTrue);
    EXPECT_TRUE (currentState().isBypassed());
    EXPECT_EQ (currentState().pluginPart(), saved.pluginPart());

    EXPECT_EQ (setState (savedWithTree (bypassTree (false))), kResultTrue);
    EXPECT_FALSE (currentState().isBypassed());
}

struct HostileTree
{
    const char* name;
    Bytes (*make)();
};

void PrintTo (const HostileTree& c, std::ostream* os) { *os << c.name; }

class HostileTailTest : public HostedStateTest, public ::testing::WithParamInterface<HostileTree> {};

// The tail is dropped whole, and the plug-in's state in front of it still loads.
TEST_P (HostileTailTest, IsIgnoredAndTheStateInFrontOfItLoads)
{
    ASSERT_EQ (setState (savedWithTree (bypassTree (true))), kResultTrue);
    moveFirstParameterTo (0.125f);

    EXPECT_EQ (setState (savedWithTree (GetParam().make())), kResultTrue);
    const auto after = currentState();
    EXPECT_EQ (after.pluginPart(), saved.pluginPart());
    EXPECT_TRUE (after.isBypassed()) << "the bypass flag came from a tail that was refused";
}

INSTANTIATE_TEST_SUITE_P (Reproducers, HostileTailTest, ::testing::Values (
    HostileTree { "ArrayOf2Pow31Values", hugeArrayTree },
    HostileTree { "HundredThousandNestedChildren", deepTree },
    HostileTree { "ChildCount2Pow31", hugeChildCountTree },
    HostileTree { "StringPastTheEnd", []
                  {
                      Bytes tree = name (closingIdentifier);
                      append (tree, count (1));
                      append (tree, name ("Bypass"));
                      append (tree, count (200));
                      tree.push_back (5);
                      return tree;
                  } },
    HostileTree { "BypassFollowedByStrayBytes", []
                  {
                      auto tree = bypassTree (false);
                      append (tree, text ("xyz"));
                      return tree;
                  } }),
    [] (const ::testing::TestParamInfo<HostileTree>& param) { return std::string (param.param.name); });

TEST_F (HostedStateTest, SeventyByteStateClaimingAHugeArrayChangesNothing)
{
    // Two bytes of something that is not a state, then the tail.
    Bytes state = text ("xx");
    append (state, tailAround (hugeArrayTree()));
    ASSERT_EQ (state.size(), 70u);

    const auto before = currentState();
    setState (state);
    const auto after = currentState();
    EXPECT_EQ (after.pluginPart(), before.pluginPart());
    EXPECT_EQ (after.isBypassed(), before.isBypassed());
}

TEST_F (HostedStateTest, StreamThatOverstatesWhatItReadStillLoadsTheState)
{
    // The stream reports 1000 bytes more than it copied on every read; the wrapper must never
    // take more than its buffer holds.
    EXPECT_EQ (setState (saved.bytes, 1000), kResultTrue);
    EXPECT_EQ (currentState().pluginPart(), saved.pluginPart());
}

} // namespace
} // namespace zarvo
