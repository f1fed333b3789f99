#pragma once

#include "client/client_app.h"
#include "client/joining/launch_failure.h"
#include "client/startup/startup_steps.h"
#include "client/windows/main_window.h"
#include "common/app_folder.h"
#include "tests/gui/support/recording_services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QByteArray &bytes, std::ostream *out) {
    *out << '"' << QString::fromUtf8(bytes).replace("\r", "\\r").replace("\n", "\\n").toStdString()
         << '"';
}
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *out) {
    *out << '{' << list.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString()
         << '}';
}

namespace vorbix::testing {

// A client on recording seams in a temporary app folder, all windows created (and
// so wired), none shown.
class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        AppFolder::set(folder_.path() + QLatin1Char('/'));
        client_ = std::make_unique<Client>(clientServices());
        client_->createWindows();
        // The start-up chain runs only where a test runs it: otherwise any event
        // loop of a test would start it behind the test's back.
        client_->windows().main->Timer6->stop();
    }
    void TearDown() override { client_.reset(); }
    // The site configuration of the client; tests with a server give its address.
    virtual SiteConfig site() { return RecordingServices::testSite(); }
    // The seams of the client; a test may put a real one in place of a recorder.
    virtual ClientServices clientServices() { return services_.services(site()); }

    Client &client() { return *client_; }
    ClientWindows &windows() { return client_->windows(); }
    TForm1 &main() { return *client_->windows().main; }
    QString appFile(const QString &name) const { return AppFolder::file(name); }
    QString folder() const { return folder_.path(); }

    void writeAppFile(const QString &name, const QByteArray &bytes) const {
        QFile file(appFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readAppFile(const QString &name) const {
        QFile file(appFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool appFileExists(const QString &name) const { return QFile::exists(appFile(name)); }

    // A person's click in the middle of a control of the main window.
    void clickMain(const QString &name) {
        QWidget *control = main().control<QWidget>(name);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    RecordingWebView *recorded(WebView *view) const {
        return static_cast<RecordingWebView *>(view);
    }

    RecordingServices services_;

private:
    QTemporaryDir folder_;
    std::unique_ptr<Client> client_;
};

// The message window that tells why a program did not start, while it is shown.
inline QMessageBox *shownLaunchFailure() {
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == LaunchFailureWindowName && window->isVisible())
            return qobject_cast<QMessageBox *>(window);
    return nullptr;
}

// Runs inside once a modal window other than the present one is up, from within
// that window's own event loop; gives up after about ten seconds.
inline void whenModalShown(const std::function<void(QWidget *)> &inside) {
    QWidget *before = QApplication::activeModalWidget();
    auto *poll = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, before, inside, ticks] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool shown = modal && modal != before && modal->isVisible();
        if (!shown && ++*ticks < 2000)
            return;
        poll->stop();
        poll->deleteLater();
        if (shown)
            inside(modal);
    });
    poll->start(5);
}

// Runs the application's own loop, as the client's main() does after the first show,
// until the program ends; false when it has not ended within ten seconds.
inline bool runUntilTheProgramEnds() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    return QApplication::exec() == 0;
}

// Calls act once, from whatever loop is running, as soon as ready() holds; gives up
// after about ten seconds.
inline void once(const std::function<bool()> &ready, const std::function<void()> &act) {
    auto *poll = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, ready, act, ticks] {
        const bool due = ready();
        if (!due && ++*ticks < 2000)
            return;
        poll->stop();
        poll->deleteLater();
        if (due)
            act();
    });
    poll->start(5);
}

// For its lifetime, hands every modal window that comes up to handle (by
// default: close it) and notes its objectName. handle must not block.
class ModalHandler {
public:
    explicit ModalHandler(std::function<void(QWidget *)> handle = [](QWidget *w) { w->close(); })
        : handle_(std::move(handle)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { check(); });
        poll_.start(5);
    }
    QStringList seen;

private:
    void check() {
        open_.removeIf([](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || open_.contains(modal))
            return;
        open_ << modal;
        seen << modal->objectName();
        handle_(modal);
    }

    std::function<void(QWidget *)> handle_;
    QList<QPointer<QWidget>> open_;
    QTimer poll_;
};

} // namespace vorbix::testing
