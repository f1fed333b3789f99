// The watch of a start where pidfd_open is refused, as on a kernel before 5.3 or under
// a seccomp filter: this test process refuses it to itself (and to what it starts)
// for good, so it runs alone in its own program.

#include "common/launcher.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorbix {
namespace {

// pidfd_open fails with ENOSYS, as on a kernel that does not have it.
bool refusePidFdOpen() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

class WatchWithoutPidFd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(refusePidFdOpen());
        ASSERT_EQ(syscall(SYS_pidfd_open, getpid(), 0), -1);
        ASSERT_EQ(errno, ENOSYS);
    }

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A game that writes its process id down, then does what script says.
    QString game(const QByteArray &script) {
        const QString path = dir.filePath("games/game");
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho $$ > \"$1\"\n" + script);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        return path;
    }
    QString pidFile() const { return dir.filePath("pid"); }
    QString gamesProcess() const {
        QFile file(pidFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed())
                                              : QString();
    }

    // What the watch told, waiting at most a few seconds for it.
    std::optional<EarlyEnd> startAndWatch(const QString &path) {
        std::optional<EarlyEnd> told;
        QEventLoop loop;
        EXPECT_EQ(ProcessLauncher().LaunchExecutable(path, pidFile(),
                                                     [&](const EarlyEnd &end) {
                                                         told = end;
                                                         loop.quit();
                                                     }),
                  LaunchOutcome::Started);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return told;
    }

    QTemporaryDir dir;
};

// The end is told as with a pidfd, and the program is reaped by then: no zombie stays.
TEST_F(WatchWithoutPidFd, AnEndIsToldAndReaped) {
    struct Case {
        const char *label;
        const char *script;
        int status;
        int signal;
    };
    const Case cases[] = {
        {"status 3", "exit 3\n", 3, 0},
        {"after half a second", "sleep 0.5\nexit 3\n", 3, 0},
        {"killed by a signal", "kill -SEGV $$\n", 0, SIGSEGV},
        {"status 0", "exit 0\n", 0, 0},
    };
    for (const Case &c : cases) {
        QFile::remove(pidFile());
        const std::optional<EarlyEnd> told = startAndWatch(game(c.script));
        ASSERT_TRUE(told.has_value()) << c.label;
        EXPECT_EQ(told->exitStatus, c.status) << c.label;
        EXPECT_EQ(told->signal, c.signal) << c.label;
        const QString pid = gamesProcess();
        ASSERT_FALSE(pid.isEmpty()) << c.label;
        EXPECT_FALSE(QFileInfo::exists("/proc/" + pid + "/stat")) << c.label << ": a zombie";
    }
}

// Another child of the client that ended meanwhile is left for its own parent to reap.
TEST_F(WatchWithoutPidFd, OtherChildrenAreNotTaken) {
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0)
        _exit(5);

    ASSERT_TRUE(startAndWatch(game("sleep 0.3\nexit 3\n")).has_value());

    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
}

} // namespace
} // namespace vorbix
