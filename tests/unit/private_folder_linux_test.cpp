// Where the client's lock and socket live: the desktop's runtime folder when it is the
// user's alone, else a folder in the user's cache that no other user can make first or
// replace. Another user is played by chown where the test runs as root.
#include "client/desktop/local_peer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorbix {
namespace {

constexpr uid_t OtherUser = 65534; // nobody

class PrivateFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
            saved.emplace_back(name, qgetenv(name));
        ASSERT_TRUE(makeFolder(home, 0700));
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_CACHE_HOME");
    }
    void TearDown() override {
        for (const auto &[name, value] : saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    static bool makeFolder(const QString &path, mode_t mode) {
        const QByteArray name = QFile::encodeName(path);
        return mkdir(name.constData(), 0700) == 0 && chmod(name.constData(), mode) == 0;
    }
    static bool giveToOtherUser(const QString &path) {
        return lchown(QFile::encodeName(path).constData(), OtherUser, OtherUser) == 0;
    }
    // The file's type and mode bits: 040700 is a folder of mode 0700.
    static mode_t modeOf(const QString &path) {
        struct stat info {};
        return lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
    }

    // What privateFolder() gives, or "refused: " and why.
    static QString answer() {
        QString refusal;
        const std::optional<QString> folder = privateFolder(refusal);
        return folder ? *folder : QStringLiteral("refused: ") + refusal;
    }

    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    const QString ours = home + "/.cache/vorbix";
    std::vector<std::pair<const char *, QByteArray>> saved;
};

struct RuntimeCase {
    const char *what;
    const char *folder;     // XDG_RUNTIME_DIR, in the test's folder; empty: none given
    mode_t mode;            // of that folder
    const char *link;       // the name given instead, a link to the folder
    bool theDesktops;       // its folder is the one taken
    bool othersOwn = false; // another user owns the folder
    mode_t above = 0700;    // the mode of the folder that holds it
};

TEST_F(PrivateFolder, TheDesktopsRuntimeFolderIsTakenOnlyWhenItIsTheUsersAlone) {
    const RuntimeCase cases[] = {
        {"a 0700 folder of the user's", "run/user", 0700, "", true},
        {"none given", "", 0, "", false},
        {"one that others may enter", "run/user", 0755, "", false},
        {"another user's 0700 folder", "run/user", 0700, "", false, true},
        {"a link to a 0700 folder of the user's", "run/user", 0700, "run/link", false},
        {"one inside a folder others may write to", "run/user", 0700, "", false, false, 0777},
        {"one inside a sticky folder others may write to", "run/user", 0700, "", true, false,
         01777},
    };
    for (const RuntimeCase &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersOwn && getuid() != 0)
            continue; // another user's folder needs root to be made
        const QString above = dir.filePath("run");
        QDir(above).removeRecursively();
        qunsetenv("XDG_RUNTIME_DIR");
        if (*c.folder) {
            const QString folder = dir.filePath(c.folder);
            ASSERT_TRUE(makeFolder(above, c.above) && makeFolder(folder, c.mode));
            ASSERT_TRUE(!c.othersOwn || giveToOtherUser(folder));
            ASSERT_TRUE(!*c.link || QFile::link(folder, dir.filePath(c.link)));
            qputenv("XDG_RUNTIME_DIR",
                    QFile::encodeName(dir.filePath(*c.link ? c.link : c.folder)));
        }
        EXPECT_EQ(answer(), c.theDesktops ? dir.filePath(c.folder) : ours);
    }
}

TEST_F(PrivateFolder, OurOwnIsMadeForThisUserAloneInTheCache) {
    EXPECT_EQ(answer(), ours);
    EXPECT_EQ(modeOf(ours), 040700u);
    EXPECT_EQ(modeOf(home + "/.cache"), 040700u);
    EXPECT_EQ(answer(), ours) << "the second start did not take the folder the first made";

    const QString cache = dir.filePath("cache");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    EXPECT_EQ(answer(), cache + "/vorbix");
    EXPECT_EQ(modeOf(cache + "/vorbix"), 040700u);
}

struct SquatCase {
    const char *what;
    std::function<bool(const QString &ours, const QString &scratch)> layOut;
    bool asRoot = false;
};

// Only the user (or root) can make anything in the home, so these are leftovers or a
// home opened to others: a folder that is not the user's alone is never used.
TEST_F(PrivateFolder, AFolderThatIsNotTheUsersAloneIsRefused) {
    const SquatCase cases[] = {
        {"another user's 0700 folder",
         [](const QString &o, const QString &) {
             return makeFolder(o, 0700) && giveToOtherUser(o);
         },
         true},
        {"a 0777 folder",
         [](const QString &o, const QString &) {
             return makeFolder(o, 0777);
         }},
        {"a link to a 0700 folder of the user's",
         [](const QString &o, const QString &s) {
             return makeFolder(s + "/real", 0700) && QFile::link(s + "/real", o);
         }},
        {"a plain file",
         [](const QString &o, const QString &) {
             QFile file(o);
             return file.open(QIODevice::WriteOnly);
         }},
        {"a cache that links into a folder others may write to",
         [this](const QString &, const QString &s) {
             return makeFolder(s + "/open", 0777) && QDir(home).removeRecursively() &&
                    makeFolder(home, 0700) && QFile::link(s + "/open", home + "/.cache");
         }},
        {"a home that others may write to",
         [this](const QString &, const QString &) {
             return chmod(QFile::encodeName(home).constData(), 0777) == 0;
         }},
    };
    for (const SquatCase &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asRoot && getuid() != 0)
            continue; // another user's folder needs root to be made
        QTemporaryDir scratch;
        QDir(home).removeRecursively();
        ASSERT_TRUE(makeFolder(home, 0700) && makeFolder(home + "/.cache", 0700));
        ASSERT_TRUE(c.layOut(ours, scratch.path()));
        EXPECT_EQ(answer(), "refused: " + ours + " is not a folder of this user's alone");
    }
}

} // namespace
} // namespace vorbix
