#pragma once

#include <QtPlugin>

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
    // A dormant page gives its document up, and with it its share of the renderer;
    // waking loads it again (or the address asked for meanwhile).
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

// The module's root object.
class WebEnginePlugin {
public:
    virtual ~WebEnginePlugin() = default;
    virtual std::unique_ptr<WebEngine> createEngine(Composition composition) = 0;
};

} // namespace vorbix

#define VorbixWebEnginePlugin_iid "org.tarnhold.Vorbix.WebEnginePlugin/1.0"
Q_DECLARE_INTERFACE(vorbix::WebEnginePlugin, VorbixWebEnginePlugin_iid)
