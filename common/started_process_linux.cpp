#include "common/started_process.h"

#include <QFile>
#include <QObject>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vorbix {

namespace {

// Enough for Wine to name its cause; the rest still goes on to our standard error.
constexpr qsizetype KeptOutput = 16 * 1024;
// Read a turn, so that a Wine that floods its output leaves the event loop its turns.
constexpr std::size_t OutputPerTurn = 64 * 1024;
// Held for a standard error that is slow to take it; whatever comes beyond is dropped.
constexpr std::size_t PendingOutput = 256 * 1024;
// Beyond the relayed output, a pipe-full is dropped at most every pause.
constexpr int DrainedPipeSize = 1024 * 1024;
constexpr std::chrono::milliseconds DrainPause{10};

// A NULL-terminated array of C strings that owns its bytes.
class CStrings {
public:
    explicit CStrings(const QStringList &strings) {
        for (const QString &string : strings)
            bytes_.push_back(QFile::encodeName(string));
        // The pointers are taken once bytes_ has stopped growing. They point into it, so the
        // object must outlive the posix_spawn call.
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
        // Close-on-exec keeps both ends out of started programs; a stray copy of the write end
        // would hold the pipe open. The duplicate made on standard error does not carry the flag
        // and stays open in the program.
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
    // The caller now owns the descriptor; the -1 left behind keeps the destructor from closing it.
    int takeReadEnd() { return std::exchange(ends_[0], -1); }

private:
    static void closeEnd(int &fd) {
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    }
    int ends_[2];
};

// Passes Wine's output on to our standard error from a thread of its own, so that a
// standard error nobody reads holds that thread and never the client; what does not
// fit while it waits is dropped. Our standard error itself stays as it is (blocking).
class OutputPasser {
public:
    // Never destroyed: its thread may be blocked in a write until the process ends.
    static OutputPasser &instance() {
        static auto *passer = new OutputPasser;
        return *passer;
    }

    // Returns how many of the bytes it took.
    std::size_t pass(const char *bytes, std::size_t count) {
        const std::lock_guard lock(mutex_);
        const std::size_t taken = std::min(count, PendingOutput - pending_.size());
        pending_.append(bytes, taken);
        wake_.notify_one();
        return taken;
    }

private:
    OutputPasser() {
        std::thread([this] { run(); }).detach();
    }

    [[noreturn]] void run() {
        // A reader that went away costs this write, not the client.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        std::string writing;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !pending_.empty(); });
                writing.swap(pending_);
            }
            writeToStandardError(writing);
            writing.clear();
        }
    }

    static void writeToStandardError(const std::string &bytes) {
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t wrote =
                ::write(STDERR_FILENO, bytes.data() + written, bytes.size() - written);
            if (wrote > 0)
                written += std::size_t(wrote);
            else if (wrote == 0 || errno != EINTR)
                return;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
};

// Where pidfd_open is refused (a kernel before 5.3, a seccomp filter): a pipe whose
// far end a thread closes once the program has ended. The thread waits for this one
// program only and leaves it unreaped (WNOWAIT), so the watch reaps it as with a pidfd
// and no other child of the client is ever taken.
int openExitPipe(pid_t pid) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    try {
        std::thread([pid, farEnd = ends[1]] {
            siginfo_t info{};
            while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
            }
            ::close(farEnd);
        }).detach();
    } catch (const std::system_error &) {
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    return ends[0];
}

// A descriptor that becomes readable when the program has ended: its pidfd (Linux 5.3
// and later) or else an exit pipe.
int openExitFd(pid_t pid) {
    const int pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    return pidFd >= 0 ? pidFd : openExitPipe(pid);
}

bool readableNow(int fd) {
    pollfd polled{fd, POLLIN, 0};
    return poll(&polled, 1, 0) > 0;
}

// Drops what the pipe holds, up to a pipe-full, without copying it where the kernel
// can: the bytes dropped, 0 at its end, or -1 and errno.
ssize_t dropFromPipe(int fd) {
    static const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        const ssize_t moved =
            splice(fd, nullptr, null, nullptr, DrainedPipeSize, SPLICE_F_NONBLOCK);
        if (moved >= 0 || errno != EINVAL)
            return moved;
    }
    static char buffer[OutputPerTurn];
    return ::read(fd, buffer, sizeof buffer);
}

// Watches one started program: tells an end within the window, passes Wine's
// output on to our own standard error, reaps the program, then deletes itself.
class StartWatch : public QObject {
public:
    StartWatch(pid_t pid, EarlyEndClock::time_point started, int outputFd, EarlyEnd end,
               EarlyEndHandler onEarlyEnd)
        : pid_(pid)
        , end_(std::move(end))
        , onEarlyEnd_(std::move(onEarlyEnd)) {
        const int exitFd = openExitFd(pid);
        if (exitFd >= 0) {
            exitNotifier_ = new QSocketNotifier(exitFd, QSocketNotifier::Read, this);
            connect(exitNotifier_, &QSocketNotifier::activated, this, &StartWatch::programEnded);
        }
        if (outputFd >= 0) {
            fcntl(outputFd, F_SETFL, fcntl(outputFd, F_GETFL) | O_NONBLOCK);
            outputNotifier_ = new QSocketNotifier(outputFd, QSocketNotifier::Read, this);
            connect(outputNotifier_, &QSocketNotifier::activated, this, &StartWatch::passOutput);
        }
        whenEarlyEndWindowPasses(this, started, [this] { windowPassed(); });
        deleteWhenDone();
    }

private:
    void windowPassed() {
        // An end just before the deadline may still wait for its turn in the event loop.
        if (exitNotifier_ && readableNow(int(exitNotifier_->socket())))
            programEnded();
        watching_ = false;
        end_.wineOutput.clear();
    }

    void programEnded() {
        siginfo_t info{};
        const int waited = waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG);
        if (waited == 0 && info.si_pid == 0)
            return;
        finish(exitNotifier_);
        if (waited != 0) {
            // Reaped elsewhere (SIGCHLD ignored, say): nothing is left to tell.
            deleteWhenDone();
            return;
        }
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
        if (relayed_ < std::size_t(RelayedWineOutput))
            relayOutput();
        else
            dropOutput();
    }

    // One read a turn: the notifier comes again while more is there.
    void relayOutput() {
        char buffer[OutputPerTurn];
        ssize_t got;
        do
            got = ::read(int(outputNotifier_->socket()), buffer, sizeof buffer);
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            if (got == 0 || errno != EAGAIN)
                outputEnded();
            return;
        }
        keep(buffer, got);
        const std::size_t offered =
            std::min(std::size_t(got), std::size_t(RelayedWineOutput) - relayed_);
        dropped_ += std::size_t(got) - OutputPasser::instance().pass(buffer, offered);
        relayed_ += offered;
        lastRelayed_ = buffer[offered - 1];
        if (relayed_ == std::size_t(RelayedWineOutput))
            fcntl(int(outputNotifier_->socket()), F_SETPIPE_SZ, DrainedPipeSize);
    }

    // A pipe-full, then a pause: a Wine that writes faster waits meanwhile.
    void dropOutput() {
        ssize_t dropped;
        do
            dropped = dropFromPipe(int(outputNotifier_->socket()));
        while (dropped < 0 && errno == EINTR);
        if (dropped == 0 || (dropped < 0 && errno != EAGAIN)) {
            outputEnded();
            return;
        }
        dropped_ += std::size_t(std::max<ssize_t>(dropped, 0));
        outputNotifier_->setEnabled(false);
        QTimer::singleShot(DrainPause, this, [this] {
            if (outputNotifier_)
                outputNotifier_->setEnabled(true);
        });
    }

    void outputEnded() {
        if (dropped_ > 0) {
            const std::string line = std::string(lastRelayed_ == '\n' ? "" : "\n") +
                                     "Vorbix: " + std::to_string(dropped_) +
                                     " more bytes of Wine's output were dropped\n";
            OutputPasser::instance().pass(line.data(), line.size());
        }
        finish(outputNotifier_);
        deleteWhenDone();
    }

    void keep(const char *bytes, ssize_t count) {
        // Keeps the start of the output and drops the rest: with 14000 bytes held, a read of 4096
        // adds 16384 - 14000 = 2384, and later reads add 0.
        if (watching_)
            end_.wineOutput.append(bytes,
                                   qMin<qsizetype>(count, KeptOutput - end_.wineOutput.size()));
    }

    // The notifier is disabled before its descriptor is closed, so it does not watch a number the
    // system may hand out again. It may be the sender of the running signal, hence deleteLater.
    // The reference clears the member itself, which passOutput and deleteWhenDone test.
    void finish(QSocketNotifier *&notifier) {
        notifier->setEnabled(false);
        ::close(int(notifier->socket()));
        notifier->deleteLater();
        notifier = nullptr;
    }

    void deleteWhenDone() {
        // Both must be gone: child processes that inherited the pipe can write on after the
        // program has ended. Deletion is deferred because the slots of this object call this.
        if (!exitNotifier_ && !outputNotifier_)
            deleteLater();
    }

    pid_t pid_;
    EarlyEnd end_;
    EarlyEndHandler onEarlyEnd_;
    QSocketNotifier *exitNotifier_ = nullptr;
    QSocketNotifier *outputNotifier_ = nullptr;
    bool watching_ = true;
    std::size_t relayed_ = 0; // offered to our standard error
    std::size_t dropped_ = 0;
    char lastRelayed_ = '\n';
};

QStringList environmentFor(const LaunchPlan &plan) {
    QProcessEnvironment environment = startEnvironment();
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
    // Nothing of ours beyond the standard three: the web engine's shared memory and
    // sockets held by a game would keep its helpers alive after the client.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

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
    const EarlyEndClock::time_point started = EarlyEndClock::now();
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
    new StartWatch(pid, started, capture ? output.takeReadEnd() : -1, std::move(end),
                   std::move(onEarlyEnd));
    return true;
}

} // namespace vorbix
