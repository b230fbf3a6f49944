#pragma once

#include <string>

// Real windows on the virtual display. The framework sets window-manager properties on
// every window it opens and learns their names once, when it first opens the display,
// so a bare virtual display rejects its windows: the tests that need a real window run
// in a process that starts a window manager (openbox) before the framework starts.
namespace testplugin
{

// Starts openbox on the display when the command line asks for it with
// --with-window-manager, and waits until it manages the screen; stops it again at the
// end. Construct before the framework.
class WindowManager
{
public:
    WindowManager (int argc, char** argv);
    ~WindowManager();
    WindowManager (const WindowManager&) = delete;
    WindowManager& operator= (const WindowManager&) = delete;
};

// Why no real window can be tested in this process, or empty when one can.
std::string realWindowUnavailable();

// Resizes a window of the display from outside, as a host or the window manager does:
// the framework learns of it from the display's events.
void resizeFromOutside (void* nativeWindow, int width, int height);

// The framework reads the display's events when its connection becomes readable. An
// event that one of its own round trips (a paint, a geometry query) has already read
// off the connection then waits in Xlib's queue until the display sends something
// else, which an idle test never makes it do. When such events wait, this sends the
// framework's first window an event it ignores, so its loop wakes and takes them.
void wakeForQueuedDisplayEvents();

} // namespace testplugin
