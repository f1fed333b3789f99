// The web engine module: Qt WebEngine behind the interfaces of client/web_engine.h.
// Vorbix loads it at run time, so that its start does not wait for the engine's
// libraries.
#include "client/web/page_dialogs.h"
#include "client/web/player_gesture.h"
#include "client/web/web_engine.h"

#include <QEvent>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace vorbix {

namespace {

// A page of ours. It notes whether the player has used it (a click, a key, the wheel):
// such a page holds something of the player's, which a sleep must keep. A window it
// opens hands its address to the desktop only for the player's click or key.
class PlayerPage : public QWebEnginePage {
public:
    PlayerPage(QWebEngineProfile &profile, const OpenOutside &openOutside)
        : QWebEnginePage(&profile)
        , openOutside_(openOutside) {
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest &request) { handOver(request); });
        connect(this, &QWebEnginePage::loadStarted, this, [this] { programLoading_ = false; });
        connect(this, &QWebEnginePage::loadFinished, this, [this] { programLoading_ = false; });
    }

    bool used() const { return used_; }
    // A page the program loads holds nothing of the player's yet.
    void forgetUse() {
        used_ = false;
        dialogs_.pageLoaded();
    }
    // The program loads a page into it, or its page again: the page it holds cannot keep
    // the player there.
    void programLeaves() { programLoading_ = true; }

    // The view draws the page in a child widget that the engine may replace.
    void watchInput(QWidget *view) {
        view->installEventFilter(this);
        for (QObject *child : view->children())
            child->installEventFilter(this);
    }

protected:
    // No window a page opens is ever made: the engine closes it at once, and its address
    // comes with the request of newWindowRequested instead. A page made for it would live
    // on, scriptable by its opener, until it navigated, and die under the engine's feet.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

    // The alert's window comes, and the page goes on at once: it holds no other page.
    void javaScriptAlert(const QUrl &origin, const QString &text) override {
        if (!dialogs_.mayAlert(onScreen()))
            return;
        auto *box = dialog(QStringLiteral("Javascript Alert - "), origin, text, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    }

    // The engine also asks this before the page is left, where the page wants to keep
    // the player: the program's own loads always leave it.
    bool javaScriptConfirm(const QUrl &origin, const QString &text) override {
        if (programLoading_)
            return true;
        if (!dialogs_.mayAsk(onScreen()))
            return false;
        // The box goes with its window, should the window go while the box is open.
        const QPointer<QMessageBox> box = dialog(QStringLiteral("Javascript Confirm - "), origin,
                                                 text, QMessageBox::Ok | QMessageBox::Cancel);
        const bool confirmed = box->exec() == QMessageBox::Ok;
        delete box;
        return confirmed;
    }

    bool javaScriptPrompt(const QUrl &origin, const QString &text, const QString &offered,
                          QString *answer) override {
        if (!dialogs_.mayAsk(onScreen()))
            return false;
        const QPointer<QInputDialog> box = new QInputDialog(window());
        box->setWindowTitle(QStringLiteral("Javascript Prompt - ") + origin.toString());
        box->setWindowModality(Qt::WindowModal);
        box->setLabelText(text);
        box->setTextValue(offered);
        const bool answered = box->exec() == QDialog::Accepted && box;
        if (answered)
            *answer = box->textValue();
        delete box;
        return answered;
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::ChildAdded:
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
            gesture_.happened();
            dialogs_.playerActed();
            used_ = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
            used_ = true;
            break;
        default:
            break;
        }
        return QWebEnginePage::eventFilter(watched, event);
    }

private:
    // The window a dialog of the page comes over; none for a page without a view.
    QWidget *window() const {
        QWebEngineView *view = QWebEngineView::forPage(this);
        return view ? view->window() : nullptr;
    }
    bool onScreen() const { return window() && isVisible(); }

    // A dialog over the view's window; the page's text is shown as written.
    QMessageBox *dialog(const QString &kind, const QUrl &origin, const QString &text,
                        QMessageBox::StandardButtons buttons) const {
        auto *box = new QMessageBox(QMessageBox::Information, kind + origin.toString(), text,
                                    buttons, window());
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::WindowModal);
        return box;
    }

    // The address goes to the desktop's opener, which takes only web addresses.
    void handOver(const QWebEngineNewWindowRequest &request) {
        if (request.isUserInitiated() && gesture_.take())
            openOutside_(request.requestedUrl());
    }

    const OpenOutside &openOutside_;
    PlayerGesture gesture_;
    PageDialogs dialogs_;
    bool used_ = false;
    bool programLoading_ = false;
};

class QtEnginePage : public EnginePage {
public:
    QtEnginePage(QWebEngineProfile &profile, const OpenOutside &openOutside, const QString &name)
        : page_(profile, openOutside) {
        page_.setObjectName(name);
        QObject::connect(&page_, &QWebEnginePage::loadFinished,
                         [this](bool ok) { loadedOk_ = ok; });
        // Minimising a window shows its views once more on the way, which wakes
        // their pages: a sleeping page goes back to sleep.
        QObject::connect(&page_, &QWebEnginePage::visibleChanged, &page_, [this](bool visible) {
            if (dormant_ && visible)
                QMetaObject::invokeMethod(
                    &page_, [this] { sleep(); }, Qt::QueuedConnection);
        });
    }

    // The view goes first: it must not show a page that is gone.
    ~QtEnginePage() override { delete view_.data(); }

    // A page the program loads holds nothing of the player's yet.
    void load(const QUrl &url) override {
        wanted_ = url;
        page_.forgetUse();
        if (dormant_) {
            loadOnWake_ = true;
            return;
        }
        page_.programLeaves();
        page_.load(url);
    }

    void reload() override {
        // A dormant page is loaded on waking if it has to be.
        if (!dormant_) {
            page_.programLeaves();
            page_.triggerAction(QWebEnginePage::Reload);
        }
    }

    void showIn(QWidget *container) override {
        if (view_ || !container)
            return;
        view_ = new QWebEngineView(container);
        page_.watchInput(view_);
        view_->setPage(&page_);
        container->layout()->addWidget(view_);
    }

    void setDormant(bool dormant) override {
        if (dormant == dormant_)
            return;
        dormant_ = dormant;
        if (dormant)
            sleep();
        else
            wake();
    }

private:
    // A page the player has used is frozen: it keeps its document (the page reached by
    // links, its scroll position, what was typed) and its share of the renderer, and
    // runs nothing. Any other page is discarded, giving its renderer up; waking shows
    // it again from the engine's cache, as a page is shown on going back in history.
    // Only a page that is not visible may sleep.
    QWebEnginePage::LifecycleState sleepingState() const {
        return page_.used() ? QWebEnginePage::LifecycleState::Frozen
                            : QWebEnginePage::LifecycleState::Discarded;
    }

    void sleep() {
        if (!dormant_ || wanted_.isEmpty() || page_.lifecycleState() == sleepingState())
            return;
        page_.setVisible(false);
        page_.setLifecycleState(sleepingState());
    }

    // A page that had not loaded (it failed, or was still loading when it was
    // discarded) or that was given another address meanwhile loads that address.
    void wake() {
        page_.setLifecycleState(QWebEnginePage::LifecycleState::Active);
        page_.setVisible(view_ && view_->isVisible());
        if (!wanted_.isEmpty() && (loadOnWake_ || !loadedOk_)) {
            page_.programLeaves();
            page_.load(wanted_);
        }
        loadOnWake_ = false;
    }

    PlayerPage page_;
    QPointer<QWebEngineView> view_;
    QUrl wanted_;
    bool dormant_ = false;
    bool loadOnWake_ = false;
    bool loadedOk_ = false;
};

class QtWebEngine : public WebEngine {
public:
    explicit QtWebEngine(OpenOutside openOutside)
        : openOutside_(std::move(openOutside)) {
        // The engine would hand addresses of schemes it does not show itself (mailto,
        // smb, steam, ...) to the desktop: none of them leave it.
        profile_.settings()->setUnknownUrlSchemePolicy(
            QWebEngineSettings::DisallowUnknownUrlSchemes);
        // A script opens a window only for the player's click or key, and one at that: the
        // rest are refused before the engine makes anything for them, so a page calling
        // window.open in a loop costs next to nothing.
        profile_.settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    }

    std::unique_ptr<EnginePage> createPage(const QString &name) override {
        return std::make_unique<QtEnginePage>(profile_, openOutside_, name);
    }
    QByteArray userAgent() const override { return profile_.httpUserAgent().toUtf8(); }

private:
    OpenOutside openOutside_;
    // Off the record: nothing of the pages is written to disk.
    QWebEngineProfile profile_;
};

} // namespace

class QtWebEnginePlugin : public QObject, public WebEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VorbixWebEnginePlugin_iid)
    Q_INTERFACES(vorbix::WebEnginePlugin)

public:
    std::unique_ptr<WebEngine> createEngine(Composition composition,
                                            OpenOutside openOutside) override {
        // Before the first view: the views draw the pages through Qt Quick.
        if (composition == Composition::Software &&
            QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return std::make_unique<QtWebEngine>(std::move(openOutside));
    }
};

} // namespace vorbix

#include "qt_web_engine.moc"
