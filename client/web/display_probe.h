#pragma once

namespace vorbix {

// True when the program will show its windows on an X display that renders nothing
// directly (no DRI2 or DRI3): Xvfb, VNC and RDP servers, virtual machines without 3D.
// OpenGL there is a software rasteriser. False where that is not known, for another
// platform or a display that cannot be reached. Asks the X server itself, so it works
// before the application object exists.
bool displayHasOnlySoftwareOpenGL();

// The question's connection stays open until this is called, once the application
// object has connected: an X server whose last client leaves resets itself (Xvfb
// without a window manager does), and the application would wait for that.
void closeDisplayProbe();

} // namespace vorbix
