#pragma once

#include <dlfcn.h>

#include <cstdlib>

namespace zarvo::test
{

/** Made by the test main before JUCE starts. Makes the window-manager atoms that JUCE uses only when they already exist, on an X
    connection kept open while this lives. A bare Xvfb has no window manager, and the first
    top-level window (a popup too) would otherwise die with BadAtom; Xvfb forgets its atoms
    when its last client leaves, hence the open connection. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr || (library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) == nullptr)
            return;
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto open = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        auto intern = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
        if (open == nullptr || intern == nullptr || (display = open (nullptr)) == nullptr)
            return;
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                                  "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                                  "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_DIALOG",
                                  "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_UTILITY",
                                  "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_ALLOWED_ACTIONS",
                                  "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN",
                                  "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_WM_STATE_SKIP_TASKBAR",
                                  "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL", "_NET_WM_STATE_MAXIMIZED_HORZ",
                                  "_NET_WM_STATE_MAXIMIZED_VERT" })
            intern (display, name, 0);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            if (auto close = reinterpret_cast<int (*) (void*)> (dlsym (library, "XCloseDisplay")))
                close (display);
        if (library != nullptr)
            dlclose (library);
    }

    bool isReady() const noexcept { return display != nullptr; }

private:
    void* library = nullptr;
    void* display = nullptr;
};

} // namespace zarvo::test
