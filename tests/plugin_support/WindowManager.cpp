/*
 * Runs openbox as a child process when the command line carries the flag, and keeps the outcome in
 * two file-level variables. One is the child's process id, which the destructor uses to stop it;
 * the other is the reason real windows can't be tested, emptied once the screen is managed. The
 * remaining functions talk to the X display: one resizes a window over a short-lived connection of
 * its own, the other posts an event over the framework's connection.
 */
#include "plugin_support/WindowManager.h"

// The framework's own connection to the display, for wakeForQueuedDisplayEvents.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testplugin
{

namespace
{
constexpr const char* flag = "--with-window-manager";

pid_t managerPid = 0;
// Starts non-empty, so a run without the flag reports a reason although startOpenbox never ran.
std::string unavailable = std::string ("the tests of a real window run only with ") + flag
                          + " (ctest runs them as plugin_window, on a 1920 x 1080 virtual screen)";

// Tries each PATH entry in turn: "/usr/bin::/bin" checks /usr/bin, skips the empty entry, then
// checks /bin.
bool onPath (const char* program)
{
    const char* path = std::getenv ("PATH");
    std::string rest = path != nullptr ? path : "";
    while (! rest.empty())
    {
        const auto colon = rest.find (':');
        const auto dir = rest.substr (0, colon);
        if (! dir.empty() && access ((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        // npos + 1 wraps to 0, so without this case the last entry would be tried for ever.
        rest = colon == std::string::npos ? "" : rest.substr (colon + 1);
    }
    return false;
}

// A window manager announces itself on the root window.
bool managed (::Display* display)
{
    // True asks for an existing atom only: None means no client has used the name yet.
    const Atom check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, with a count of 0, so the count decides.
    const bool found = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW, &type,
                                           &format, &count, &after, &data) == Success
                       && count == 1;
    if (data != nullptr)
        XFree (data);
    return found;
}

bool startOpenbox()
{
    if (! onPath ("openbox"))
    {
        unavailable = "openbox is not installed (Debian package openbox): the tests of a real window need a window "
                      "manager on the virtual display";
        return false;
    }

    ::Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        unavailable = "no display to open windows on";
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "openbox";
    char noSession[] = "--sm-disable";
    char* args[] = { program, noSession, nullptr };
    const bool spawned = posix_spawnp (&managerPid, program, &actions, nullptr, args, environ) == 0;
    posix_spawn_file_actions_destroy (&actions);

    bool ready = false;
    // A successful spawn doesn't mean the screen is managed yet, so this polls up to 500 times, 10
    // ms apart: about 5 seconds.
    for (int i = 0; spawned && i < 500 && ! ready; ++i)
    {
        ready = managed (display);
        if (! ready)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    XCloseDisplay (display);

    if (! ready)
    {
        unavailable = "openbox did not start on the virtual display";
        return false;
    }
    unavailable.clear();
    return true;
}
} // namespace

WindowManager::WindowManager (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], flag) == 0)
            startOpenbox();
}

WindowManager::~WindowManager()
{
    if (managerPid > 0)
    {
        kill (managerPid, SIGTERM);
        // Reaps the child, so that it has ended before the destructor returns and leaves no
        // zombie.
        waitpid (managerPid, nullptr, 0);
        managerPid = 0;
    }
}

std::string realWindowUnavailable()
{
    return unavailable;
}

void resizeFromOutside (void* nativeWindow, int width, int height)
{
    if (::Display* display = XOpenDisplay (nullptr))
    {
        XResizeWindow (display, (::Window) nativeWindow, (unsigned) width, (unsigned) height);
        // Waits until the server has processed the resize, which would otherwise still sit in
        // Xlib's output buffer.
        XSync (display, False);
        XCloseDisplay (display);
    }
}

void wakeForQueuedDisplayEvents()
{
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windows != nullptr ? windows->getDisplay() : nullptr;
    if (display == nullptr || juce::ComponentPeer::getNumPeers() == 0)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // QueuedAlready counts what Xlib has already read, without touching the connection.
    if (XEventsQueued (display, QueuedAlready) == 0)
        return;

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = (::Window) juce::ComponentPeer::getPeer (0)->getNativeHandle();
    wake.xclient.message_type = XInternAtom (display, "VIRELUNE_TEST_WAKE", False);
    wake.xclient.format = 32;
    // With an empty event mask the server sends the event to the client that created the window,
    // here the framework itself.
    XSendEvent (display, wake.xclient.window, False, NoEventMask, &wake);
    XFlush (display);
}

} // namespace testplugin
