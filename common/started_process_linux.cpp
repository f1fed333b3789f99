#include "common/started_process.h"

#include <QFile>
#include <QObject>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vorbix {

namespace {

// Enough for Wine to name its cause; the rest still goes on to our standard error.
constexpr qsizetype KeptOutput = 16 * 1024;

// A NULL-terminated array of C strings that owns its bytes.
class CStrings {
public:
    explicit CStrings(const QStringList &strings) {
        for (const QString &string : strings)
            bytes_.push_back(QFile::encodeName(string));
        for (QByteArray &string : bytes_)
            pointers_.push_back(string.data());
        pointers_.push_back(nullptr);
    }
    char **get() { return pointers_.data(); }

private:
    std::vector<QByteArray> bytes_;
    std::vector<char *> pointers_;
};

class Pipe {
public:
    Pipe() {
        if (pipe2(ends_, O_CLOEXEC) != 0)
            ends_[0] = ends_[1] = -1;
    }
    ~Pipe() {
        closeEnd(ends_[0]);
        closeEnd(ends_[1]);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    bool valid() const { return ends_[0] >= 0; }
    int writeEnd() const { return ends_[1]; }
    void closeWriteEnd() { closeEnd(ends_[1]); }
    int takeReadEnd() { return std::exchange(ends_[0], -1); }

private:
    static void closeEnd(int &fd) {
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    }
    int ends_[2];
};

// Linux 5.3 and later: the program's end is a readable file descriptor.
int openPidFd(pid_t pid) {
    return int(syscall(SYS_pidfd_open, pid, 0));
}

// Watches one started program: tells an end within the window, passes Wine's
// output on to our own standard error, reaps the program, then deletes itself.
class StartWatch : public QObject {
public:
    StartWatch(pid_t pid, int outputFd, EarlyEnd end, EarlyEndHandler onEarlyEnd)
        : pid_(pid)
        , end_(std::move(end))
        , onEarlyEnd_(std::move(onEarlyEnd)) {
        const int pidFd = openPidFd(pid);
        if (pidFd >= 0) {
            exitNotifier_ = new QSocketNotifier(pidFd, QSocketNotifier::Read, this);
            connect(exitNotifier_, &QSocketNotifier::activated, this, &StartWatch::programEnded);
        }
        if (outputFd >= 0) {
            fcntl(outputFd, F_SETFL, fcntl(outputFd, F_GETFL) | O_NONBLOCK);
            outputNotifier_ = new QSocketNotifier(outputFd, QSocketNotifier::Read, this);
            connect(outputNotifier_, &QSocketNotifier::activated, this, &StartWatch::passOutput);
        }
        QTimer::singleShot(EarlyEndWindow, this, [this] {
            watching_ = false;
            end_.wineOutput.clear();
        });
        deleteWhenDone();
    }

private:
    void programEnded() {
        siginfo_t info{};
        if (waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG) != 0 || info.si_pid == 0)
            return;
        finish(exitNotifier_);
        // What Wine wrote before it ended is in the pipe already.
        passOutput();
        if (info.si_code == CLD_EXITED)
            end_.exitStatus = info.si_status;
        else
            end_.signal = info.si_status;
        if (watching_ && onEarlyEnd_)
            onEarlyEnd_(end_);
        watching_ = false;
        deleteWhenDone();
    }

    void passOutput() {
        if (!outputNotifier_)
            return;
        const int fd = int(outputNotifier_->socket());
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            if (got <= 0)
                continue;
            keep(buffer, got);
            [[maybe_unused]] const ssize_t passed = ::write(STDERR_FILENO, buffer, size_t(got));
        }
        if (got == 0 || errno != EAGAIN) {
            finish(outputNotifier_);
            deleteWhenDone();
        }
    }

    void keep(const char *bytes, ssize_t count) {
        if (watching_)
            end_.wineOutput.append(bytes,
                                   qMin<qsizetype>(count, KeptOutput - end_.wineOutput.size()));
    }

    void finish(QSocketNotifier *&notifier) {
        notifier->setEnabled(false);
        ::close(int(notifier->socket()));
        notifier->deleteLater();
        notifier = nullptr;
    }

    void deleteWhenDone() {
        if (!exitNotifier_ && !outputNotifier_)
            deleteLater();
    }

    pid_t pid_;
    EarlyEnd end_;
    EarlyEndHandler onEarlyEnd_;
    QSocketNotifier *exitNotifier_ = nullptr;
    QSocketNotifier *outputNotifier_ = nullptr;
    bool watching_ = true;
};

QStringList environmentFor(const LaunchPlan &plan) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!plan.winePrefix.isEmpty())
        environment.insert(QStringLiteral("WINEPREFIX"), plan.winePrefix);
    for (const auto &[name, value] : plan.environment)
        environment.insert(name, value);
    return environment.toStringList();
}

} // namespace

bool startProgram(const LaunchPlan &plan, EarlyEndHandler onEarlyEnd) {
    Pipe output;
    const bool capture = plan.throughWine && output.valid();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folder = QFile::encodeName(plan.workingFolder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    if (capture)
        posix_spawn_file_actions_adddup2(&actions, output.writeEnd(), STDERR_FILENO);

    // A session of its own, as a program started from the desktop has, and the
    // signals as a new program expects them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    CStrings arguments(QStringList{plan.program} + plan.arguments);
    CStrings environment(environmentFor(plan));
    const QByteArray program = QFile::encodeName(plan.program);
    pid_t pid = 0;
    const int failure = posix_spawn(&pid, program.constData(), &actions, &attributes,
                                    arguments.get(), environment.get());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0)
        return false;

    output.closeWriteEnd();
    EarlyEnd end;
    end.throughWine = plan.throughWine;
    end.throughSteam = plan.throughSteam;
    end.bitness = plan.bitness;
    new StartWatch(pid, capture ? output.takeReadEnd() : -1, std::move(end), std::move(onEarlyEnd));
    return true;
}

} // namespace vorbix
