#pragma once

namespace testhost
{

// The virtual display of the tests runs no window manager, and a window manager is
// what normally creates the window-protocol atoms of the display. The framework reads
// them without creating them and sets them on every new window, which a bare display
// rejects: creating them once, before the framework opens the display, lets windows
// open there as on a desktop.
void prepareBareDisplay();

} // namespace testhost
