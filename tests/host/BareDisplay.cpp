#include "BareDisplay.h"

#include <X11/Xlib.h>

namespace testhost
{

namespace
{
// Held open for the life of the process: a bare virtual display resets, forgetting
// its atoms, when its last client leaves, and the framework may not have connected yet.
::Display* connection = nullptr;
} // namespace

void prepareBareDisplay()
{
    if (connection == nullptr)
        connection = XOpenDisplay (nullptr);
    if (connection == nullptr)
        return;

    const char* const names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE" };
    for (const char* name : names)
        XInternAtom (connection, name, False);
    XSync (connection, False);
}

} // namespace testhost
