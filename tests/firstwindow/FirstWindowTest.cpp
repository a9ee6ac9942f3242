// The first window of a process, in a program of its own: opening it builds JUCE's desktop
// and window system, and nothing of that may start a child process. A fork of a host's
// process stalls it while the page tables are copied, and the copy-on-write faults that
// follow reach its audio threads.

#include "core/JuceProcessorWrapper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <pthread.h>

namespace
{
std::atomic<int> forks { 0 };
} // namespace

TEST (FirstWindow, OpensWithoutStartingAProcess)
{
    ASSERT_EQ (pthread_atfork ([] { ++forks; }, nullptr, nullptr), 0);

    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_TRUE (snapshot.isValid());
    editor.reset();

    EXPECT_EQ (forks.load(), 0);
}
