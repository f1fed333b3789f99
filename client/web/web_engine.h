#pragma once

#include <QtPlugin>

#include <functional>
#include <memory>

class QByteArray;
class QString;
class QUrl;
class QWidget;

namespace vorbix {

// The web engine as the module in client/web/engine_module/ provides it. The client does
// not link the engine: its libraries are loaded only when the first pages are due.

// One page of the engine.
class EnginePage {
public:
    virtual ~EnginePage() = default;
    virtual void load(const QUrl &url) = 0;
    virtual void reload() = 0;
    // Shows the page in container (a widget with a layout); later calls do nothing.
    virtual void showIn(QWidget *container) = 0;
    // A dormant page runs nothing and keeps what the player left in it; one that holds
    // nothing of the player's also gives its share of the renderer up. Waking shows it
    // as it was, without asking the site, or loads the address asked for meanwhile.
    virtual void setDormant(bool dormant) = 0;
};

class WebEngine {
public:
    virtual ~WebEngine() = default;
    virtual std::unique_ptr<EnginePage> createPage(const QString &name) = 0;
    // The User-Agent that the pages send.
    virtual QByteArray userAgent() const = 0;
};

// How pages reach the screen: through OpenGL, or composed by the CPU where the only
// OpenGL would be a software rasteriser anyway.
enum class Composition { OpenGL, Software };

// Hands an address that a page would open outside the engine to the desktop: the
// engine calls it only right after the player's click or key in that page's view.
using OpenOutside = std::function<void(const QUrl &url)>;

// The module's root object.
class WebEnginePlugin {
public:
    virtual ~WebEnginePlugin() = default;
    virtual std::unique_ptr<WebEngine> createEngine(Composition composition,
                                                    OpenOutside openOutside) = 0;
};

} // namespace vorbix

#define VorbixWebEnginePlugin_iid "org.tarnhold.Vorbix.WebEnginePlugin/2.0"
Q_DECLARE_INTERFACE(vorbix::WebEnginePlugin, VorbixWebEnginePlugin_iid)
