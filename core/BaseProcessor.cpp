#include "core/BaseProcessor.h"

#include "core/JuceProcessorWrapper.h"
#include "core/StateSerializer.h"
#include "core/XmlChunk.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

BaseProcessor::BaseProcessor (JuceProcessorWrapper& w)
    : wrapper (w), undoStack (std::make_unique<UndoStack>()),
      groupRegistry (std::make_unique<ParameterGroupRegistry> (*this)),
      settings (std::make_unique<SettingsStore>()),
      midiMap (std::make_unique<MidiMap> (*this))
{
}

BaseProcessor::~BaseProcessor()
{
    // The history refers to parameters and blocks, so it goes first; the parameters go last,
    // with the ParameterManager base.
    settings.reset();
    midiMap.reset();
    undoStack.reset();
    groupRegistry.reset();
    dataBlocks.clear();
}

IParameterHost* BaseProcessor::getReachableHost() const
{
    // Not during the engine's own construction: the wrapper holds it only afterwards.
    return wrapper.getEngine() == this ? &wrapper : nullptr;
}

void BaseProcessor::addDataBlock (std::unique_ptr<DataBlock> block)
{
    if (block == nullptr)
        return;
    auto* b = block.get();
    dataBlocks.push_back (std::move (block));
    fillDefaultBlock (b);
    b->storeAsDefault();
}

void BaseProcessor::finishConstruction()
{
    sortParameters();
    std::sort (dataBlocks.begin(), dataBlocks.end(),
                      [] (const auto& a, const auto& b) { return a->getType() < b->getType(); });
    groupRegistry->build();

    for (int i = 0; i < getNumParameters(); ++i)
    {
        auto* parameter = getParameter (i);
        parameter->addListener (this);
        parameter->triggerAsyncUpdate();
    }
}

void BaseProcessor::unlockAll() noexcept
{
    for (int i = 0; i < getNumParameters(); ++i)
        getParameter (i)->setLocked (false);
    for (auto& block : dataBlocks)
        block->setLocked (false);
}

void BaseProcessor::setSampleRate (float rate)
{
    sampleRate = rate;
    updateSmoothing (rate, controlBlockSize);

    // A 25 ms time constant counted in steps of one sub-block.
    const float c = onePoleCoefficient (25.0f, controlBlockSize, rate);
    for (auto& smoother : controllerSmoothers)
        smoother.setCoefficient (c);

    activityDecayTime = std::max (activityDecayTime, 1e-6f);
    activityDecay = 1.0f / std::pow (10.0f, 1.0f / (activityDecayTime * rate));
}

void BaseProcessor::reset()
{
    wrapper.getMidiQueue().reset();
}

void BaseProcessor::advanceTick()
{
    // Only the parameters whose glides move change their reads in the new tick.
    advanceSmoothers();
}

void BaseProcessor::updateBlock (int numSamples)
{
    controllerSmoothers[pitchBendSmoother].process (pitchBendValue);
    controllerSmoothers[modWheelSmoother].process (getControllerValue (1));
    controllerSmoothers[breathSmoother].process (getControllerValue (2));
    controllerSmoothers[sustainSmoother].process (getControllerValue (64));
    controllerSmoothers[expressionSmoother].process (getControllerValue (11));

    const float activity = getMidiActivity();
    if (std::abs (activity) < 1e-12f)
        setMidiActivity (0.0f);
    else
        setMidiActivity (activity * std::pow (activityDecay, (float) numSamples));
}

void BaseProcessor::getState (juce::MemoryBlock& destination)
{
    juce::XmlElement element ("plugin");
    StateSerializer (*this, {}).writeXml (&element, true);
    writeExtraState (element);
    XmlChunk::write (element, destination);
}

void BaseProcessor::setState (const void* data, int size)
{
    // The engine's own attributes are read only from a chunk the serializer accepted: a
    // foreign or damaged chunk leaves everything as it was.
    if (size > 0)
        if (const auto element = XmlChunk::read (data, (size_t) size))
            if (StateSerializer (*this, {}).readXml (element.get(), true))
                readExtraState (*element);

    refreshHostDisplay();
}

bool BaseProcessor::loadPresetFile (const juce::File& file)
{
    if (! StateSerializer (*this, {}).loadFromFile (file, false))
        return false;
    refreshHostDisplay();
    requestReset(); // the panic, carried out by the audio thread before its next block
    return true;
}

bool BaseProcessor::savePresetFile (const juce::File& file)
{
    const bool saved = StateSerializer (*this, {}).saveToFile (file, false);
    if (saved)
        refreshHostDisplay();
    return saved;
}

bool BaseProcessor::loadInitialState()
{
    StateSerializer (*this, {}).resetToDefaults();
    refreshHostDisplay();
    return true;
}

void BaseProcessor::handleController (int controller, float value)
{
    if (controller < 0 || controller > 127)
        return;
    if (controller == 121) // reset all controllers
    {
        pitchBendValue = 0.0f;
        for (auto& v : controllerValues)
            v.store (0.0f, std::memory_order_relaxed);
    }
    controllerValues[(size_t) controller].store (value, std::memory_order_relaxed);
    midiMap->handleController (controller, value);
}

} // namespace zarvo

namespace zarvo
{

bool BaseProcessor::isKeyHeld() const noexcept
{
    return wrapper.getMidiQueue().getNumHeldKeys() > 0;
}

} // namespace zarvo
