// Putting a release's files in place on Windows, where a file that another program holds
// open cannot be replaced, and a running program's file can be moved but not removed:
// every file of the app folder ends as it was or as the release has it, never between.

#include "common/update_install.h"
#include "tests/support/signed_release.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <map>

namespace vorbix::update_install {
namespace {

const QByteArray ReadmeV3 = "Vorbix 1.8.3\r\n";
const QByteArray ReadmeV4 = "Vorbix 1.8.4\r\n";
const QByteArray CueV4 = QByteArray(64 * 1024, 'c');

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every file below a folder with its bytes, hidden ones included.
std::map<QString, QByteArray> filesBelow(const QString &folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = bytesOf(path);
    }
    return files;
}

// An app folder with 1.8.3 in it, in a folder whose name no single code page holds, and
// the release 1.8.4 of the game stand-in, the readme and a cue, staged.
class WindowsInstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        app = root.filePath(QString::fromUtf8("Hry – Игры/Vorbix")) + '/';
        ASSERT_TRUE(QDir().mkpath(app));
        ASSERT_TRUE(QFile::copy(VORBIX_ENDING, app + "game.exe"));
        writeFile(app + "readme.txt", ReadmeV3);
        writeFile(app + "release.dat", "[Setting]\r\nserial=5\r\n");
        newGame = bytesOf(VORBIX_ENDING) + "1.8.4"; // runs as well: bytes after the image
    }

    // The release's three files, staged as an update run leaves them.
    std::optional<int> install(Staging &staging) {
        const test::PublishedRelease release{.files = {{0, {"game.exe", newGame, true}},
                                                       {1, {"readme.txt", ReadmeV4}},
                                                       {2, {"tada.wav", CueV4}}}};
        const QByteArray text = test::manifestText(release);
        const QByteArray signature = signature::toHex(key.sign(text));
        std::vector<StagedFile> staged;
        for (const auto &[slot, file] : release.files) {
            writeFile(staging.fileOf(slot), file.bytes);
            staged.push_back({slot, QString::fromUtf8(file.name)});
        }
        return staging.install({text, signature}, 6, staged);
    }

    QTemporaryDir root;
    QString app; // with its trailing separator
    QByteArray newGame;
    signature::SigningKey key = signature::SigningKey::generate();
};

TEST_F(WindowsInstall, AllFilesComeInAFolderOfAnyScript) {
    {
        Staging staging(app);
        ASSERT_EQ(staging.open(), std::nullopt);
        EXPECT_EQ(install(staging), std::nullopt);
    }
    EXPECT_EQ(filesBelow(app),
              (std::map<QString, QByteArray>{{"game.exe", newGame},
                                             {"readme.txt", ReadmeV4},
                                             {"release.dat", "[Setting]\r\nserial=6\r\n"},
                                             {"tada.wav", CueV4}}));
}

// Qt, like most programs, opens a file without sharing it for deletion: the readme that
// a player has open stays, and so does every other file, as it was.
TEST_F(WindowsInstall, AFileHeldOpenTakesTheOthersBack) {
    const auto before = filesBelow(app);
    QFile held(app + "readme.txt");
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    {
        Staging staging(app);
        ASSERT_EQ(staging.open(), std::nullopt);
        EXPECT_EQ(install(staging), 1);
    }
    held.close();
    auto expected = before;
    expected["release.dat"] = "[Setting]\r\nserial=6\r\n"; // recorded before any file moves
    EXPECT_EQ(filesBelow(app), expected);
}

// A running program's file can be moved aside, not removed: the release comes whole,
// and the old program, still running, waits in the staging area until the next start
// clears it.
TEST_F(WindowsInstall, ARunningProgramIsReplacedAndItsOldFileClearedLater) {
    QProcess running;
    running.start(app + "game.exe", {"3000", "0"});
    ASSERT_TRUE(running.waitForStarted());
    {
        Staging staging(app);
        ASSERT_EQ(staging.open(), std::nullopt);
        EXPECT_EQ(install(staging), std::nullopt);
    }
    EXPECT_EQ(bytesOf(app + "game.exe"), newGame);
    EXPECT_EQ(bytesOf(app + "readme.txt"), ReadmeV4);
    ASSERT_TRUE(running.waitForFinished(10000));
    EXPECT_EQ(running.exitCode(), 0) << "the old program ran to its end";

    completeInterruptedUpdate(app);
    EXPECT_FALSE(QFileInfo::exists(app + update_files::StagingArea));
    EXPECT_EQ(filesBelow(app).size(), 4u);
}

} // namespace
} // namespace vorbix::update_install
