#pragma once

// What the updater's widget tests share: recording seams, a temporary app folder,
// and a hand that answers the modal windows the updater opens.

#include "common/app_folder.h"
#include "common/cue_player.h"
#include "common/launcher.h"
#include "common/site_config.h"
#include "ui/message_window.h"
#include "updater/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace vorbix::testing {

struct Launch {
    QString path;
    QString parameters;
    bool operator==(const Launch &) const = default;
};

class RecordingLauncher : public Launcher {
public:
    LaunchOutcome LaunchExecutable(const QString &path, const QString &parameters,
                                   EarlyEndHandler = {}) override {
        launches.push_back({path, parameters});
        return outcome;
    }
    std::vector<Launch> launches;
    LaunchOutcome outcome = LaunchOutcome::Started; // what every launch answers
};

class RecordingBeeper : public Beeper {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

// The close that a window manager's close button or Alt+F4 delivers: a close event
// to the native window, which reaches the widget as a spontaneous one.
inline void closeLikeTheWindowManager(QWidget *window) {
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}

// Presses a button of the next modal window as soon as it is up. Bounded: gives up
// after about five seconds, so a window that never comes fails the test instead of
// hanging it.
class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(QString button)
        : button_(std::move(button)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }

    // The objectNames of the windows answered, in order.
    QStringList answered;

private:
    void poll() {
        auto *window = qobject_cast<MessageWindow *>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            answered << window->objectName();
            timer_.stop();
            QPushButton *button = window->button(button_);
            if (button)
                button->click();
            else
                window->done(0);
        } else if (++polls_ > 500) {
            timer_.stop();
        }
    }

    QString button_;
    QTimer timer_;
    int polls_ = 0;
};

class UpdaterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        AppFolder::set(folder_.path() + QLatin1Char('/'));
    }

    // The site under test; the updater is made on first use, so set it up first.
    SiteConfig site = SiteConfig::defaults();

    // The updater with its start-up check held back: tests run checkTimer() themselves,
    // so the check never fires by itself while a test waits for something else.
    TForm1 &updater() {
        if (!updater_) {
            updater_ = std::make_unique<TForm1>(UpdaterServices{site, launcher, beeper});
            updater_->findChild<QTimer *>(QStringLiteral("check"))->stop();
        }
        return *updater_;
    }
    template <typename T> T *control(const QString &name) {
        T *found = updater().findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    QString appFile(const QString &name) const { return AppFolder::file(name); }
    void writeAppFile(const QString &name, const QByteArray &bytes) const {
        QDir().mkpath(QFileInfo(appFile(name)).path());
        QFile file(appFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }
    QByteArray readAppFile(const QString &name) const {
        QFile file(appFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool appFileExists(const QString &name) const { return QFile::exists(appFile(name)); }
    // Every file under the app folder with its bytes, by relative name.
    std::map<QString, QByteArray> appFolderFiles() const {
        std::map<QString, QByteArray> files;
        const QDir root(AppFolder::path());
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            files[root.relativeFilePath(path)] = file.readAll();
        }
        return files;
    }

    RecordingLauncher launcher;
    RecordingBeeper beeper;

private:
    QTemporaryDir folder_;
    std::unique_ptr<TForm1> updater_;
};

} // namespace vorbix::testing
