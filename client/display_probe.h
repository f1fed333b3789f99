#pragma once

namespace vorbix {

// True when the program will show its windows on an X display that renders nothing
// directly (no DRI2 or DRI3): Xvfb, VNC and RDP servers, virtual machines without 3D.
// OpenGL there is a software rasteriser. False where that is not known, for another
// platform or a display that cannot be reached. Asks the X server itself, so it works
// before the application object exists.
bool displayHasOnlySoftwareOpenGL();

} // namespace vorbix
