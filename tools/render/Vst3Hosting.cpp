// JUCE's VST3 hosting, for the render host and the integration tests alone.
//
// The JUCE library the plug-in links (zarvo_juce) is built without plug-in hosting. The hosting
// half is one source of JUCE's audio_processors module, written to be compiled inside that
// module's own source after a few of its definitions; this file compiles it the same way.

#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#if ! JUCE_PLUGINHOST_VST3
 #error "zarvo_host is built with JUCE_PLUGINHOST_VST3=1"
#endif

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/utsname.h>
#undef KeyPress

namespace juce
{

// Runs a call on the message thread and waits for it (the hosting code's helper from the
// module's own source).
template <typename Callback>
void callOnMessageThread (Callback&& callback)
{
    if (MessageManager::getInstance()->existsAndIsLockedByCurrentThread())
    {
        callback();
        return;
    }

    WaitableEvent done;
    MessageManager::callAsync ([&callback, &done]
                               {
                                   callback();
                                   done.signal();
                               });
    done.wait();
}

} // namespace juce

#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include <juce_audio_processors/format_types/juce_VST3PluginFormat.cpp>
