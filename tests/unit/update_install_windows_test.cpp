// Putting a release's files in place on Windows, where a file that another program holds
// open cannot be replaced, and a running program's file, or a library it loaded, can be
// moved but not removed: every file of the app folder ends as it was or as the release
// has it, never between, and what was moved aside goes once it is let go.

#include "common/file_rules.h"
#include "common/update_install.h"
#include "tests/support/file_tree.h"
#include "tests/support/signed_release.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <windows.h>

#include <gtest/gtest.h>
#include <map>

// Failures show names as text and files by their size and first bytes.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray &bytes, std::ostream *out) {
    *out << bytes.size() << " bytes " << bytes.left(16).toHex().toStdString();
}

namespace vorbix::update_install {
namespace {

using testing::filesBelow;

const QByteArray ReadmeV3 = "Vorbix 1.8.3\r\n";
const QByteArray ReadmeV4 = "Vorbix 1.8.4\r\n";
const QByteArray CueV4 = QByteArray(64 * 1024, 'c');
const QByteArray SerialV4 = "[Setting]\r\nserial=6\r\n";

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

// A library of the app folder loaded into this process, as a program loads its DLLs.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const QString &path)
        : module_(LoadLibraryW(
              reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()))) {}
    ~LoadedLibrary() { unload(); }
    LoadedLibrary(const LoadedLibrary &) = delete;
    LoadedLibrary &operator=(const LoadedLibrary &) = delete;

    bool loaded() const { return module_ != nullptr; }
    // What the loaded code answers: the old file's, whatever now lies under its name.
    int answer() const {
        using Answer = int (*)();
        const auto function = reinterpret_cast<Answer>(
            reinterpret_cast<void *>(GetProcAddress(module_, "vorbix_library_answer")));
        return function ? function() : -1;
    }
    void unload() {
        if (module_)
            FreeLibrary(module_);
        module_ = nullptr;
    }

private:
    HMODULE module_;
};

// An app folder with 1.8.3 in it, in a folder whose name no single code page holds, and
// the release 1.8.4 of the game stand-in, the readme, a cue and a library.
class WindowsInstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        app = root.filePath(QString::fromUtf8("Hry – Игры/Vorbix")) + '/';
        ASSERT_TRUE(QDir().mkpath(app));
        ASSERT_TRUE(QFile::copy(VORBIX_ENDING, app + "game.exe"));
        ASSERT_TRUE(QFile::copy(VORBIX_TEST_LIBRARY, app + "helper.dll"));
        writeFile(app + "readme.txt", ReadmeV3);
        writeFile(app + "release.dat", "[Setting]\r\nserial=5\r\n");
        oldGame = bytesOf(app + "game.exe");
        oldLibrary = bytesOf(app + "helper.dll");
        // Both run and load as well: bytes after the image are no part of it.
        newGame = oldGame + "1.8.4";
        newLibrary = oldLibrary + "1.8.4";
    }

    test::PublishedRelease release() const {
        return {.files = {{0, {"game.exe", newGame, true}},
                          {1, {"readme.txt", ReadmeV4}},
                          {2, {"tada.wav", CueV4}},
                          {3, {"helper.dll", newLibrary}}}};
    }

    // The release's files, staged as an update run leaves them, put in place.
    std::optional<int> install(Staging &staging) {
        const QByteArray text = test::manifestText(release());
        const QByteArray signature = signature::toHex(key.sign(text));
        std::vector<StagedFile> staged;
        for (const auto &[slot, file] : release().files) {
            writeFile(staging.fileOf(slot), file.bytes);
            staged.push_back({slot, QString::fromUtf8(file.name)});
        }
        return staging.install({text, signature}, 6, staged);
    }

    // The app folder as the release has it, with what waits there besides.
    std::map<QString, QByteArray> installed(std::map<QString, QByteArray> besides = {}) const {
        besides.insert({{"game.exe", newGame},
                        {"helper.dll", newLibrary},
                        {"readme.txt", ReadmeV4},
                        {"release.dat", SerialV4},
                        {"tada.wav", CueV4}});
        return besides;
    }

    void startGame(QProcess &game, int milliseconds) {
        game.start(app + "game.exe", {QString::number(milliseconds), "0"});
        ASSERT_TRUE(game.waitForStarted());
    }

    QTemporaryDir root;
    QString app; // with its trailing separator
    QByteArray oldGame, newGame, oldLibrary, newLibrary;
    signature::SigningKey key = signature::SigningKey::generate();
};

TEST_F(WindowsInstall, AllFilesComeInAFolderOfAnyScript) {
    {
        Staging staging(app);
        ASSERT_EQ(staging.open(), std::nullopt);
        EXPECT_EQ(install(staging), std::nullopt);
    }
    EXPECT_EQ(filesBelow(app), installed());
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
    expected["release.dat"] = SerialV4; // recorded before any file moves
    EXPECT_EQ(filesBelow(app), expected);
}

// A running program's file and a loaded library can be moved aside, not removed: the
// release comes whole, the old program runs on, the old library's code still answers,
// and their old files wait aside, never in the way of the next run, until a start after
// they are let go removes them.
TEST_F(WindowsInstall, RunningProgramAndLoadedLibraryAreReplacedTheirOldFilesRemovedLater) {
    QProcess running;
    startGame(running, 8000);
    LoadedLibrary library(app + "helper.dll");
    ASSERT_TRUE(library.loaded());
    {
        Staging staging(app);
        ASSERT_EQ(staging.open(), std::nullopt);
        EXPECT_EQ(install(staging), std::nullopt);
    }
    ASSERT_EQ(running.state(), QProcess::Running) << "the program ended before its update";
    const auto aside = installed(
        {{".vorbix-staging.old/old0.1", oldGame}, {".vorbix-staging.old/old3.1", oldLibrary}});
    EXPECT_EQ(filesBelow(app), aside);
    EXPECT_EQ(library.answer(), 42);

    // The next run and the next start while both are held: neither fails nor waits.
    {
        Staging staging(app);
        EXPECT_EQ(staging.open(), std::nullopt);
    }
    completeInterruptedUpdate(app);
    EXPECT_EQ(filesBelow(app), aside);

    ASSERT_TRUE(running.waitForFinished(30000));
    EXPECT_EQ(running.exitCode(), 0) << "the old program ran to its end";
    library.unload();
    completeInterruptedUpdate(app);
    EXPECT_EQ(filesBelow(app), installed());
    EXPECT_FALSE(QFileInfo::exists(app + RetiredFolder));
}

// What refuses a release before anything is fetched: only a file that cannot be moved.
TEST_F(WindowsInstall, OnlyAFileOpenedWithoutDeleteSharingIsHeldAgainstMoving) {
    QProcess running;
    startGame(running, 120000);
    LoadedLibrary library(app + "helper.dll");
    ASSERT_TRUE(library.loaded());
    const auto openedWith = [](const QString &path, DWORD sharing) {
        return CreateFileW(
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
            sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    writeFile(app + "shared.txt", "open, and free to move");
    const HANDLE readOnly = openedWith(app + "readme.txt", FILE_SHARE_READ);
    const HANDLE shared =
        openedWith(app + "shared.txt", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);
    const std::pair<const char *, bool> cases[] = {
        {"game.exe", false},   // running
        {"helper.dll", false}, // loaded
        {"readme.txt", true},  // opened without delete sharing
        {"shared.txt", false}, // opened with it
        {"release.dat", false}, {"missing.txt", false},
    };
    for (const auto &[name, held] : cases)
        EXPECT_EQ(file_rules::isHeldAgainstMoving(app + name), held) << name;
    CloseHandle(readOnly);
    CloseHandle(shared);
    EXPECT_FALSE(file_rules::isHeldAgainstMoving(app + "readme.txt")) << "once it is closed";
    running.kill();
    running.waitForFinished(30000);
}

// --- a run ended for good while it puts files in place, then the next start ------------

struct KilledCase {
    const char *name;
    int placedBeforeTheEnd;
    bool readmeHeldAtTheNextStart; // then the run cannot be completed
};

class KilledInstall : public WindowsInstall, public ::testing::WithParamInterface<KilledCase> {
protected:
    // The release as the child reads it: the signed manifest and the files by name.
    QString writeRelease() {
        const QString folder = root.filePath("release") + '/';
        const QByteArray text = test::manifestText(release());
        writeFile(folder + "release.manifest", text);
        writeFile(folder + "release.manifest.sig", signature::toHex(key.sign(text)) + '\n');
        for (const auto &[slot, file] : release().files)
            writeFile(folder + QString::fromUtf8(file.name), file.bytes);
        // The app folder trusts the key, as its site.ini says.
        writeFile(app + "site.ini",
                  "[Site]\r\nUpdatePublicKey=" + signature::toHex(key.publicKey()) + "\r\n");
        return folder;
    }
};

// The program runs from the file being replaced the whole time. The next start
// completes the run, the old program's file aside; or, when the readme is held against
// it, puts every file back, the running program's included.
TEST_P(KilledInstall, NextStartCompletesOrUndoesItWhileTheProgramRuns) {
    const KilledCase &c = GetParam();
    const QString folder = writeRelease();
    const auto before = filesBelow(app);
    QProcess running;
    startGame(running, 120000);

    QProcess child;
    child.start(VORBIX_UPDATE_INSTALL_CHILD, {app, folder, QString::number(c.placedBeforeTheEnd)});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 9) << "the run was not ended while placing files";
    ASSERT_TRUE(QFileInfo::exists(app + ".vorbix-staging/journal"));

    QFile held(app + "readme.txt");
    if (c.readmeHeldAtTheNextStart) {
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    }
    completeInterruptedUpdate(app);
    held.close();
    ASSERT_EQ(running.state(), QProcess::Running) << "the program ended before the next start";

    auto undone = before;
    undone["release.dat"] = SerialV4;
    EXPECT_EQ(filesBelow(app), c.readmeHeldAtTheNextStart
                                   ? undone
                                   : installed({{"site.ini", before.at("site.ini")},
                                                {".vorbix-staging.old/old0.1", oldGame}}));

    running.kill();
    ASSERT_TRUE(running.waitForFinished(30000));
    completeInterruptedUpdate(app);
    EXPECT_FALSE(QFileInfo::exists(app + RetiredFolder));
    EXPECT_FALSE(QFileInfo::exists(app + ".vorbix-staging"));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KilledInstall,
    ::testing::Values(KilledCase{"AfterTheRunningProgramsFile", 1, false},
                      KilledCase{"AfterThreeFiles", 3, false},
                      KilledCase{"AfterTheRunningProgramsFileWithTheReadmeHeld", 1, true}),
    [](const ::testing::TestParamInfo<KilledCase> &tested) {
        return std::string(tested.param.name);
    });

} // namespace
} // namespace vorbix::update_install
