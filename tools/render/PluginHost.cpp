#include "PluginHost.h"

#include "dsp/SubBlockSize.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
    // The element names JUCE's VST3 host uses for the state it stores for a plug-in.
    const char* const hostStateTag = "VST3PluginState";
    const char* const componentStateTag = "IComponent";
}

double RenderReport::getRealTimeFactor (double rate) const
{
    if (numSamples <= 0 || rate <= 0.0)
        return 0.0;
    return processingSeconds / ((double) numSamples / rate);
}

PluginHost::PluginHost()
{
    formats.addFormat (new juce::VST3PluginFormat());
}

PluginHost::~PluginHost()
{
    controllerPoints.reset();
    if (plugin != nullptr)
        plugin->releaseResources();
    plugin.reset();
}

juce::String PluginHost::load (const juce::File& bundle, double rate, int block)
{
    if (plugin != nullptr)
        return "a plug-in is already loaded";
    if (! std::isfinite (rate) || rate < 8000.0 || rate > 384000.0)
        return "sample rate out of range (8000 to 384000 Hz): " + juce::String (rate);
    if (block < 1 || block > 65536)
        return "block size out of range (1 to 65536): " + juce::String (block);
    if (! bundle.exists())
        return "no plug-in at " + bundle.getFullPathName();

    auto* format = formats.getFormat (0);
    if (! format->fileMightContainThisPluginType (bundle.getFullPathName()))
        return "not a VST3 bundle: " + bundle.getFullPathName();

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
        return "no VST3 plug-in class found in " + bundle.getFullPathName();
    description = *found.getFirst();

    juce::String error;
    auto instance = formats.createPluginInstance (description, rate, block, error);
    if (instance == nullptr)
        return "could not create the plug-in: " + (error.isNotEmpty() ? error : juce::String ("unknown error"));
    if (instance->getTotalNumOutputChannels() < 1)
        return "the plug-in has no audio output";

    sampleRate = rate;
    blockSize = block;
    instance->setNonRealtime (true);
    instance->prepareToPlay (rate, block);

    const int channels = std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    blockBuffer.setSize (channels, block);
    emptyBuffer.setSize (channels, 0);
    blockMidi.ensureSize (4096);
    plugin = std::move (instance);
    controllerPoints = std::make_unique<ControllerPointsCall> (*plugin);
    return {};
}

void PluginHost::settle()
{
    jassert (plugin != nullptr);
    // Parameters set before the notes glide to their values one step per 32-sample sub-block,
    // as automation does, whatever the block size. The slowest glide (75 ms) is within 1e-5
    // of its value after about 1.8 time constants: 0.15 s of silence, in whole sub-blocks and
    // taken in blocks of the render's size, lets every glide arrive, so the settings hold from
    // the first note as a preset's do.
    const int subBlocks = std::max (2, (int) std::ceil (0.15 * sampleRate / (double) zarvo::kSubBlockSize));
    for (int left = subBlocks * zarvo::kSubBlockSize; left > 0; left -= blockSize)
    {
        blockBuffer.setSize (blockBuffer.getNumChannels(), std::min (left, blockSize), false, false, true);
        blockBuffer.clear();
        blockMidi.clear();
        plugin->processBlock (blockBuffer, blockMidi);
    }
    blockMidi.clear();
}

bool PluginHost::render (const juce::MidiBuffer& input, juce::int64 numSamples, const AudioSink& sink,
                         RenderReport& report)
{
    jassert (plugin != nullptr);
    report = {};

    for (juce::int64 start = 0; start < numSamples; start += blockSize)
    {
        const int n = (int) std::min ((juce::int64) blockSize, numSamples - start);
        blockBuffer.setSize (blockBuffer.getNumChannels(), n, false, false, true);
        blockBuffer.clear();

        // MidiBuffer positions are ints; renders are bounded well below that range.
        blockMidi.clear();
        blockMidi.addEvents (input, (int) start, n, (int) -start);

        const auto began = juce::Time::getHighResolutionTicks();
        processBlock();
        report.processingSeconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - began);
        report.numSamples += n;

        for (const auto metadata : blockMidi)
            report.sentMidi.push_back ({ start + metadata.samplePosition, metadata.getMessage() });

        if (sink != nullptr && ! sink (blockBuffer, n))
            return false;
    }
    return true;
}

void PluginHost::processBlock()
{
    if (! controllerPoints->isUsable() || ! controllerPoints->holdsMappedController (blockMidi))
    {
        plugin->processBlock (blockBuffer, blockMidi);
        return;
    }

    // JUCE's hosting sends the parameter values set on its side since its last call (a
    // setting made before the render) with its next one: an empty call of its own hands them
    // over first, so they land where they would have.
    juce::MidiBuffer noMidi;
    plugin->processBlock (emptyBuffer, noMidi);
    controllerPoints->process (blockBuffer, blockMidi);
}

juce::MemoryBlock PluginHost::getComponentState() const
{
    jassert (plugin != nullptr);
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);

    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* element = xml->getChildByName (componentStateTag))
            if (! component.fromBase64Encoding (element->getAllSubText()))
                component.reset();
    return component;
}

void PluginHost::setComponentState (const juce::MemoryBlock& state)
{
    jassert (plugin != nullptr);
    juce::XmlElement xml (hostStateTag);
    xml.createNewChildElement (componentStateTag)->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

} // namespace zarvo
