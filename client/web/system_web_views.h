#pragma once

#include "client/web/web_view.h"

#include <memory>

namespace vorbix {

// The client's web views on the system it runs on: the web engine module on Linux
// (web_engine_view.h), the system's browser control on Windows
// (browser_control_view_windows.h). Making a page's engine takes a while, so views
// only note what they are told to load until start().
class SystemWebViews : public WebViewFactory {
public:
    static std::unique_ptr<SystemWebViews> create();

    // Before the application object exists, and once it does.
    static void prepare();
    static void applicationCreated();

    // Brings up what the pages need and starts the loads that waited for it; later
    // calls do nothing. Without it the views stay empty and the client works on.
    virtual void start() = 0;
};

} // namespace vorbix
