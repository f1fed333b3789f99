#include "ui/held_input.h"

#include "common/download.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace vorbix {

namespace {

// While a download waits, keyboard and mouse are held back from the widgets and reach them,
// in order, once it has ended; a control marked PassesHeldInput gets its input at once.
// Anything else goes on: painting, timers, and a close from the window manager, which a
// window obeys at once (the client's main window quits, which ends every loop and so the
// download). Qt's own hold (ExcludeUserInputEvents) would keep that close back as well.
class HeldInput : public QObject {
public:
    HeldInput() { QCoreApplication::instance()->installEventFilter(this); }
    ~HeldInput() override {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto &[widget, event] : held_)
            if (widget)
                QCoreApplication::postEvent(widget, event.release());
    }
    HeldInput(const HeldInput &) = delete;
    HeldInput &operator=(const HeldInput &) = delete;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override {
        if (!receiver->isWidgetType() || receiver->property(PassesHeldInput).toBool())
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride) {
            event->accept(); // no shortcut fires: its key goes to the held keys instead
            return true;
        }
        if (isDragAndDrop(type)) {
            event->ignore(); // a drop cannot wait: its data belongs to the drag
            return true;
        }
        if (!isHeldInput(type))
            return false;
        hold(receiver, *event);
        event->accept(); // taken: it goes to no parent either
        return true;
    }

private:
    static constexpr std::size_t MaxHeldEvents = 1000;

    // Only the last of a run of moves over one widget matters: the pointer's way there
    // would crowd out the clicks.
    void hold(QObject *receiver, const QEvent &event) {
        const bool move = event.type() == QEvent::MouseMove;
        if (move && !held_.empty() && held_.back().first == receiver &&
            held_.back().second->type() == QEvent::MouseMove)
            held_.back().second.reset(event.clone());
        else if (held_.size() < MaxHeldEvents)
            held_.push_back({receiver, std::unique_ptr<QEvent>(event.clone())});
    }

    static bool isDragAndDrop(QEvent::Type type) {
        return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave ||
               type == QEvent::Drop;
    }

    static bool isHeldInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
        }
    }

    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

} // namespace

void holdInputDuringDownloads() {
    setInputHoldDuringDownloads([] { return std::make_unique<HeldInput>(); });
}

} // namespace vorbix
