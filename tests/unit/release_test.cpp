// vorbix_release run as a real process: keys, a published update folder that the
// updater's readers and verifier accept, and clear refusals for every misuse.

#include "common/signature.h"
#include "common/site_config.h"
#include "common/update_files.h"
#include "tests/support/signed_release.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace vorbix {
namespace {

// An exit code of -1 stands for a run that crashed. The tool's own codes seen in these tests are
// 0, 1 and 2, so a crash cannot pass for a refusal.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks until the tool ends, for at most 30 seconds. An empty working folder lets the tool run in
// the test's own one. The wait is checked with EXPECT because ASSERT can only be used in a
// function that returns void.
ToolRun release(const QStringList &args, const QString &workingFolder = QString()) {
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(VORBIX_APP_DIR "/vorbix_release"), args);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Creates missing parent folders and replaces an existing file. The file is closed when the
// function returns, so a tool started next reads the full content. A failed ASSERT leaves this
// helper only; the calling test goes on.
void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
// Tests that need to know the difference ask QFileInfo::exists.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every test gets its own temporary folder and a newly made key. SetUp only names the folders
// "from" and "to": the first comes into being when a test writes into it, the second when the tool
// publishes. A failed ASSERT in SetUp keeps the test body from running.
class Release : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        keyFile = dir.filePath("release.key");
        from = dir.filePath("from");
        to = dir.filePath("to");
        const ToolRun made = release({"keygen", keyFile});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        // Kept without the line end, so it can be compared with parsed keys and put into site.ini
        // lines, where the tests add their own line feed.
        publicKey = made.out.trimmed();
    }

    // Each option is followed by exactly one value, which tests rely on when they take out
    // "--version" by removing two entries. Values with a blank, such as "New sounds", are single
    // arguments, as no shell splits them.
    QStringList publishArgs(const QString &version = "1.8.4") const {
        return {"publish", "--key",      keyFile,  "--version", version, "--new1", "Nove zvuky",
                "--new2",  "New sounds", "--from", from,        "--to",  to};
    }
    // The release folder's client says the version, as a release build's does.
    QStringList publishArgsOf(const QByteArray &version) const {
        // The client has to be there before the tool runs, because publish compares --version with
        // what the client says. Using one version for both keeps that check out of the way of
        // tests about something else.
        test::writeFakeClient(from, version);
        return publishArgs(QString::fromLatin1(version));
    }

    QTemporaryDir dir;
    QString keyFile, from, to;
    QByteArray publicKey;
};

TEST_F(Release, KeygenWritesAPrivateSecretAndPrintsItsPublicKey) {
    EXPECT_EQ(publicKey.size(), 64);
    EXPECT_TRUE(signature::parsePublicKey(QString::fromLatin1(publicKey)).has_value());
    // Qt reports the rights of the owner and those of the current user separately. Both pairs are
    // expected, and nothing for group or others, which is mode 0600.
    EXPECT_EQ(QFileInfo(keyFile).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser);

    const QByteArray secret = readFile(keyFile);
    const ToolRun shown = release({"pubkey", keyFile});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out.trimmed(), publicKey);
    EXPECT_FALSE(shown.out.contains(secret.trimmed()));

    // The second keygen on the same path must fail before it opens the file for writing; comparing
    // the exit code alone would not show a key that was emptied first.
    const ToolRun again = release({"keygen", keyFile});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_EQ(readFile(keyFile), secret) << "an existing key must never be overwritten";
}

// The public key goes into site.ini in place; every other line stays as it was.
TEST_F(Release, PubkeyWritesTheTrustedKeyIntoSiteIni) {
    const QString siteIni = dir.filePath("site.ini");
    writeFile(siteIni, "; demo site\n[Site]\nSiteBase=http://127.0.0.1:8080\n"
                       "UpdatePublicKey=\nCsHostA=cs1.example\n");
    const ToolRun written = release({"pubkey", keyFile, "--site-ini", siteIni});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_EQ(written.out.trimmed(), publicKey);
    EXPECT_EQ(readFile(siteIni), "; demo site\n[Site]\nSiteBase=http://127.0.0.1:8080\n"
                                 "UpdatePublicKey=" +
                                     publicKey + "\nCsHostA=cs1.example\n");

    // Only the folder is made here, not the file: pubkey has to create a site.ini that does not
    // exist yet. The result is read through SiteConfig, so the test follows the key to where a
    // program reads it.
    const QString fresh = dir.filePath("fresh/site.ini");
    QDir().mkpath(dir.filePath("fresh"));
    ASSERT_EQ(release({"pubkey", keyFile, "--site-ini", fresh}).exitCode, 0);
    EXPECT_EQ(SiteConfig::load(fresh).updatePublicKey, QString::fromLatin1(publicKey));
}

TEST_F(Release, PublishedFolderIsWhatTheUpdaterReadsAndVerifies) {
    // The files are listed out of order on purpose of the slots checked below: publish sorts names
    // by character code, so the capital V of "Vorbix" comes before the lower-case names. The
    // script echoes 1.8.4, the version that publishArgs() gives by default.
    const std::vector<std::pair<QString, QByteArray>> files{
        {"readme.txt", "Vorbix 1.8.4\n"},
        {"tada.wav", QByteArray(70000, '\x7f')},
        {"sounds/extra.wav", QByteArray("RIFF....WAVE")},
        {"Vorbix", QByteArray("#!/bin/sh\necho 1.8.4\n")},
        {"site.ini", QByteArray("[Site]\nUpdatePublicKey=00\n")}};
    for (const auto &[name, content] : files)
        writeFile(from + "/" + name, content);
    // A newly written file has no execute bit, and publish refuses a client without one, so this
    // must come before the run.
    QFile::setPermissions(from + "/Vorbix", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const ToolRun published = release(publishArgs());
    ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
    EXPECT_EQ(published.out, "published 1.8.4 (serial 1): 5 files into " + to.toUtf8() + "\n");

    const auto manifest = update_files::readManifestForClient(to + "/version.inf");
    EXPECT_EQ(manifest.ver, "1.8.4");
    EXPECT_EQ(manifest.new1, "Nove zvuky");
    EXPECT_EQ(manifest.new2, "New sounds");

    const auto list = update_files::readFileList(to + "/list.inf");
    EXPECT_TRUE(list.consistent());
    EXPECT_EQ(list.ok, "true");
    // The position in this list is the slot number, in list.inf as well as in the fileN lines of
    // the manifest. Slots behind the last name hold the marker "N/A".
    const QStringList expectedSlots{"Vorbix", "readme.txt", "site.ini", "sounds/extra.wav",
                                    "tada.wav"};
    for (int slot = 0; slot < update_files::ListSlots; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(list.names[slot], slot < expectedSlots.size() ? expectedSlots[slot] : "N/A");
    }
    for (const auto &[name, content] : files)
        EXPECT_EQ(readFile(to + "/" + name), content) << name.toStdString();
    EXPECT_TRUE(QFileInfo(to + "/Vorbix").isExecutable()) << "the mode of its source";
    EXPECT_FALSE(QFileInfo(to + "/readme.txt").isExecutable());

    // The manifest, line by line, and its signature over exactly those bytes.
    const QByteArray text = readFile(to + "/release.manifest");
    // The digests as sha256sum gives them for the files' bytes.
    QByteArray expected =
        "Vorbix release manifest 1\nversion=1.8.4\nserial=1\n"
        "file0=x 21 61cdff83210c77177cfea50f452306440c4583daea4cfdd07c8a83d6d703ad4c Vorbix\n"
        "file1=- 13 91e63f934d0323199b88627d02d5a7b41553b88cdb3e6b04f114fac5bdb49bca readme.txt\n"
        "file2=- 26 5791027b9dcd291e2d659276827b1052738fd9f0ea43208e217bb3bdafc0f500 site.ini\n"
        "file3=- 12 b589c9f03d18442efa847e499d7995c122a5fd9fa0c6859fcc0370210cdf9e37 "
        "sounds/extra.wav\n"
        "file4=- 70000 8e5523942813037b1d900c0377ccd96815d602bb9c064bad54285ea7668cc7cd tada.wav\n";
    // The five files take file0 to file4, and the thirteen lines from file5 to file17 are vacant,
    // so the manifest has 18 file lines however few files there are. A used line holds "x" or "-"
    // for the execute bit, then size, digest and name: the script's 10 + 11 bytes give the 21 of
    // file0.
    for (int slot = 5; slot < 18; ++slot)
        expected += "file" + QByteArray::number(slot) + "=N/A\n";
    EXPECT_EQ(text, expected);
    const auto signatureBytes = signature::parseSignature(readFile(to + "/release.manifest.sig"));
    ASSERT_TRUE(signatureBytes.has_value());
    // The signature covers the whole text that was read back, so one changed byte anywhere in the
    // manifest, vacant lines included, would make this fail.
    EXPECT_TRUE(signature::verify(text, *signatureBytes,
                                  *signature::parsePublicKey(QString::fromLatin1(publicKey))));
}

// The version is the release's client's and the serial the one the release build carries
// (release.dat, as an install lays it out); a --version or --serial that differs is
// refused, and so is a release folder without a client. What an install writes for its
// own app folder stays out, so that an installed app folder is a release folder as it is.
TEST_F(Release, VersionComesFromTheClientOfTheReleaseFolder) {
    test::writeFakeClient(from, "2.0.1");
    writeFile(from + "/release.dat", "[Setting]\r\nserial=3\r\n");
    writeFile(from + "/install.manifest", "share/vorbix/Vorbix\n");
    QStringList withoutVersion = publishArgs();
    // Takes out the option together with its value. Left in, the default 1.8.4 would contradict
    // the client's 2.0.1 and the run would be refused.
    withoutVersion.remove(withoutVersion.indexOf("--version"), 2);

    const ToolRun published = release(withoutVersion);
    ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
    // Files left out are named one by one and do not count: three files lie in the folder, one is
    // published. Serial 3 comes from release.dat; without it a first release gets serial 1.
    EXPECT_EQ(published.out, "left out install.manifest: the install's own record\n"
                             "left out release.dat: the install's own record\n"
                             "published 2.0.1 (serial 3): 1 files into " +
                                 to.toUtf8() + "\n");
    EXPECT_EQ(update_files::readManifestForClient(to + "/version.inf").ver, "2.0.1");
    EXPECT_TRUE(readFile(to + "/release.manifest")
                    .startsWith("Vorbix release manifest 1\n"
                                "version=2.0.1\nserial=3\n"));
    const auto list = update_files::readFileList(to + "/list.inf");
    EXPECT_EQ(list.names[0], "Vorbix");
    EXPECT_EQ(list.names[1], "N/A");
    EXPECT_FALSE(QFileInfo::exists(to + "/release.dat"));

    // The manifest of the good run is the reference for both refusals below. Comparing it once at
    // the end is enough, as neither of them may touch the update folder.
    const QByteArray before = readFile(to + "/release.manifest");
    const ToolRun differs = release(publishArgs()); // --version 1.8.4
    EXPECT_EQ(differs.exitCode, 2);
    EXPECT_EQ(differs.err, "vorbix_release: --version 1.8.4 differs from Vorbix --version of the "
                           "release folder, 2.0.1; the version is project(VERSION) in "
                           "CMakeLists.txt\n");
    // With no --version given and no client left, nothing tells the version, so the tool has to
    // stop and cannot fall back to the one published before.
    ASSERT_TRUE(QFile::remove(from + "/Vorbix"));
    const ToolRun noClient = release(withoutVersion);
    EXPECT_EQ(noClient.exitCode, 2);
    EXPECT_EQ(noClient.err, "vorbix_release: the release folder holds no Vorbix: publish the "
                            "whole app folder of the release build (docs/releasing.md)\n");
    EXPECT_EQ(readFile(to + "/release.manifest"), before);
}

#ifdef VORBIX_PROGRAMS_DIR
// A Windows app folder, published on Linux: the version is what Vorbix.exe's version
// resource says (the program is read, never run), the serial is release.dat's, and no
// file needs an execute bit. The programs are mingw-w64's builds of
// tests/support/programs, whose ProductVersion is their FILEVERSION's text.
TEST_F(Release, WindowsReleaseFolderTakesItsVersionFromTheProgramsResource) {
    const QString programs = QStringLiteral(VORBIX_PROGRAMS_DIR "/");
    QDir().mkpath(from);
    ASSERT_TRUE(QFile::copy(programs + "version64.exe", from + "/Vorbix.exe"));
    ASSERT_TRUE(QFile::copy(programs + "version13.exe", from + "/vorbix_update.exe"));
    writeFile(from + "/Qt6Core.dll", "MZ a library");
    writeFile(from + "/release.dat", "[Setting]\r\nserial=4\r\n");
    // QFile::copy takes the permissions of the source along, so a program built with execute bits
    // would keep them. They are taken away here to show that the .exe names are published without.
    for (const char *name : {"/Vorbix.exe", "/vorbix_update.exe"})
        QFile::setPermissions(from + name, QFile::ReadOwner | QFile::WriteOwner);
    QStringList withoutVersion = publishArgs();
    withoutVersion.remove(withoutVersion.indexOf("--version"), 2);

    const ToolRun published = release(withoutVersion);
    ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
    EXPECT_EQ(published.out, "left out release.dat: the install's own record\n"
                             "published 2,5,7,11 (serial 4): 3 files into " +
                                 to.toUtf8() + "\n");
    EXPECT_EQ(update_files::readManifestForClient(to + "/version.inf").ver, "2,5,7,11");
    const QList<QByteArray> lines = readFile(to + "/release.manifest").split('\n');
    // The lines up to index 5 are read below without a further check, so a short manifest must end
    // the test here.
    ASSERT_GT(lines.size(), 5);
    EXPECT_EQ(lines[1], "version=2,5,7,11");
    EXPECT_EQ(lines[2], "serial=4");
    // File lines start at index 3, behind header, version and serial. The order is by character
    // code again: Q, then V, then the lower-case v. "MZ a library" is 12 bytes long.
    EXPECT_TRUE(lines[3].startsWith("file0=- 12 ") && lines[3].endsWith(" Qt6Core.dll"));
    EXPECT_TRUE(lines[4].startsWith("file1=- ") && lines[4].endsWith(" Vorbix.exe"));
    EXPECT_TRUE(lines[5].startsWith("file2=- ") && lines[5].endsWith(" vorbix_update.exe"));

    // verify takes the key from a site.ini, as a player's updater has it, and not from the secret
    // key file.
    writeFile(dir.filePath("site.ini"), "[Site]\nUpdatePublicKey=" + publicKey + "\n");
    const ToolRun verified = release({"verify", to, "--site-ini", dir.filePath("site.ini")});
    EXPECT_EQ(verified.exitCode, 0) << verified.err.toStdString();
    EXPECT_EQ(verified.out, "verified 2,5,7,11 (serial 4): 3 files signed with the key of " +
                                dir.filePath("site.ini").toUtf8() + "\n");

    const QByteArray before = readFile(to + "/release.manifest");
    // The serial is raised above the published 4, so that the refusal that follows can only be
    // about the version.
    writeFile(from + "/release.dat", "[Setting]\r\nserial=5\r\n");
    const ToolRun differs = release(publishArgs()); // --version 1.8.4
    EXPECT_EQ(differs.exitCode, 2);
    EXPECT_EQ(differs.err,
              "vorbix_release: --version 1.8.4 differs from the version resource of Vorbix.exe "
              "of the release folder, 2,5,7,11; the version is project(VERSION) in "
              "CMakeLists.txt\n");

    // QFile::copy does not overwrite an existing file, so the old program has to go first.
    ASSERT_TRUE(QFile::remove(from + "/Vorbix.exe"));
    ASSERT_TRUE(QFile::copy(programs + "unversioned.exe", from + "/Vorbix.exe"));
    const ToolRun unversioned = release(withoutVersion);
    // Here the code is 1: the command line is in order, but the program in the folder cannot give
    // a version.
    EXPECT_EQ(unversioned.exitCode, 1);
    EXPECT_EQ(unversioned.err, "vorbix_release: " + from.toUtf8() +
                                   "/Vorbix.exe carries no version resource with a "
                                   "ProductVersion\n");

    // Puts a Vorbix beside the Vorbix.exe that is still there. Each of them could name a version,
    // so the tool refuses to choose.
    test::writeFakeClient(from, "2.0.1");
    const ToolRun both = release(withoutVersion);
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_EQ(both.err, "vorbix_release: the release folder holds both Vorbix and Vorbix.exe: "
                        "publish the app folder of one system\n");
    EXPECT_EQ(readFile(to + "/release.manifest"), before);
}
#endif

// Folders given relative to where the tool runs, as the release steps give them.
TEST_F(Release, RelativeFoldersAreTheWorkingFolders) {
    test::writeFakeClient(from, "1.8.4");
    writeFile(from + "/sounds/tada.wav", "tada");

    // Both paths are resolved against the working folder passed at the end: "from" is the
    // fixture's release folder and "site/update" is made below the same root. The message repeats
    // the path as it was given, not the absolute one.
    const ToolRun published = release({"publish", "--key", keyFile, "--new1", "a", "--new2", "b",
                                       "--from", "from", "--to", "site/update"},
                                      dir.path());
    ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
    EXPECT_EQ(published.out, "published 1.8.4 (serial 1): 2 files into site/update\n");
    const auto list = update_files::readFileList(dir.filePath("site/update/list.inf"));
    EXPECT_EQ(list.names[0], "Vorbix");
    EXPECT_EQ(list.names[1], "sounds/tada.wav");
    EXPECT_EQ(readFile(dir.filePath("site/update/sounds/tada.wav")), "tada");
    // A relative source path must not become part of the target names, which would put the files
    // under site/update/from.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("site/update/from")));
}

// verify: the published folder as a player's updater checks it, then what a player of
// each earlier release downloads; a folder that is not as signed fails with the reason.
TEST_F(Release, VerifyChecksThePublishedFolderAndTellsWhatEachPlayerDownloads) {
    const QString siteIni = dir.filePath("site.ini");
    ASSERT_EQ(release({"pubkey", keyFile, "--site-ini", siteIni}).exitCode, 0);
    writeFile(from + "/readme.txt", "one");
    writeFile(from + "/tada.wav", "tada");
    ASSERT_EQ(release(publishArgsOf("1.8.4")).exitCode, 0);
    // readme.txt changes with each release, new.txt comes with the third, and tada.wav stays the
    // same throughout, so a player of either earlier release has no need to download it.
    writeFile(from + "/readme.txt", "two");
    ASSERT_EQ(release(publishArgsOf("1.8.5")).exitCode, 0);
    writeFile(from + "/readme.txt", "three!");
    writeFile(from + "/new.txt", "new");
    ASSERT_EQ(release(publishArgsOf("1.8.6")).exitCode, 0);

    const ToolRun verified = release({"verify", to, "--site-ini", siteIni});
    EXPECT_EQ(verified.exitCode, 0) << verified.err.toStdString();
    // The 27 bytes are new.txt with 3, readme.txt with 6 and the client's patch with 18; two such
    // patches make the 36 bytes checked. The six bytes of readme.txt are sent whole, without a
    // patch. Serials 1 and 2 differ in readme.txt, but both need the same set.
    EXPECT_EQ(verified.out, "verified 1.8.6 (serial 3): 4 files signed with the key of " +
                                siteIni.toUtf8() +
                                "\n"
                                "checked 2 patches from earlier releases, 36 bytes\n"
                                "a player of serial 1 (1.8.4) downloads 3 files, 27 bytes: "
                                "Vorbix (patch), new.txt, readme.txt\n"
                                "a player of serial 2 (1.8.5) downloads 3 files, 27 bytes: "
                                "Vorbix (patch), new.txt, readme.txt\n")
        << verified.out.toStdString();

    // make brings the folder into the state to be tested just before the run, not when the table
    // is built, because the entries work on the same update folder one after the other.
    struct Fault {
        const char *label;
        std::function<void()> make;
        QString siteIni; // the players' key
        QByteArray error;
    };
    const QString otherIni = dir.filePath("other.ini");
    writeFile(otherIni, "[Site]\nUpdatePublicKey=" + QByteArray(64, '0') + "\n");
    // The order matters: the second entry first puts the right bytes of tada.wav back, so that its
    // failure comes from the key alone. Swapped, the changed file would be left in place after the
    // loop and the key would be tested on the wrong state.
    const std::vector<Fault> faults{
        {"a file changed after publishing", [&] { writeFile(to + "/tada.wav", "TADA"); }, siteIni,
         "vorbix_release: tada.wav is not the file the manifest lists\n"},
        {"another key", [&] { writeFile(to + "/tada.wav", "tada"); }, otherIni,
         "vorbix_release: release.manifest is not signed with the UpdatePublicKey of " +
             otherIni.toUtf8() + "\n"}};
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.label);
        fault.make();
        const ToolRun failed = release({"verify", to, "--site-ini", fault.siteIni});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.err, fault.error);
    }
}

// A cue of the release, with one line of it that a release changes.
QByteArray cue(const QByteArray &line) {
    // The line replaces as many bytes as it is long, so the size stays 200000 for any line that
    // fits. That is the size the manifest line of tada.wav is compared with.
    QByteArray bytes(200000, 'c');
    bytes.replace(100000, line.size(), line);
    return bytes;
}

// zstd's own command line gives the result from the base and a published patch.
QByteArray unpatched(const QString &folder, const QByteArray &base, const QString &patch) {
    // Decoding with the command line and not with release_patch::apply shows that a published
    // patch is an ordinary zstd patch, not just one that our own code can read. The zstd program
    // must be on the path.
    QFile baseFile(folder + "/base");
    baseFile.open(QIODevice::WriteOnly);
    baseFile.write(base);
    // Closing flushes the base to disk; zstd opens it by name right after.
    baseFile.close();
    QProcess zstd;
    // -c sends the result to standard output, where the caller compares it, and -q keeps messages
    // out of the way. A failed decode shows as output that differs from the expected bytes.
    zstd.start("zstd", {"-q", "-d", "-c", "--patch-from=" + baseFile.fileName(), patch});
    EXPECT_TRUE(zstd.waitForFinished(30000));
    return zstd.readAllStandardOutput();
}

// The release folder's client of that version, large enough that the patch from another
// version's client is always smaller than it: listed like any changed file's.
QByteArray writeLargeClient(const QString &folder, const QByteArray &version) {
    test::writeFakeClient(folder, version);
    QFile client(folder + "/Vorbix");
    // Appending keeps the script that answers for the version, and the added line is a shell
    // comment, so the client still runs as before.
    EXPECT_TRUE(client.open(QIODevice::Append));
    // Adds 1003 bytes: two in front, 1000 times x and the line feed. They are the same in every
    // version, so a patch can take them from the base.
    client.write("# " + QByteArray(1000, 'x') + "\n");
    // Must be closed before the file is read back, or the bytes returned, and the digests that
    // tests make from them, could lack the added line.
    client.close();
    return readFile(folder + "/Vorbix");
}

// Each changed file gets a patch from the same file of every earlier release whose bytes
// were kept, in a list signed beside the manifest and bound to it; verify applies each
// patch to its base and tells what a player of each earlier release downloads.
TEST_F(Release, PublishMakesPatchesFromEarlierReleasesThatVerifyChecks) {
    const QString siteIni = dir.filePath("site.ini");
    ASSERT_EQ(release({"pubkey", keyFile, "--site-ini", siteIni}).exitCode, 0);
    const QByteArray versions[] = {"1.8.4", "1.8.5", "1.8.6"};
    const QByteArray cues[] = {cue("cue17=sounds/one.wav"), cue("cue17=sounds/two.wav"),
                               cue("cue17=sounds/three.wav")};
    // Builds the name from the bytes themselves, so the test finds a patch without asking the tool
    // where it put it. Base comes first, then result.
    const auto patchName = [](const QByteArray &base, const QByteArray &result) {
        return "release-history/patches/" + signature::toHex(signature::sha256(base)) + '-' +
               signature::toHex(signature::sha256(result)) + ".zst";
    };
    // QFileInfo gives size 0 for a file that is not there. A size therefore has to be taken while
    // the patch still exists.
    const auto sizeOf = [this, &patchName](const QByteArray &base, const QByteArray &result) {
        return QFileInfo(to + '/' + patchName(base, result)).size();
    };
    QByteArray made[3], clients[3];
    // The third release removes the patches that lead to the second, so their size is read inside
    // the loop, after run 2 and before run 3. Read later, it would be 0.
    qint64 firstPatchesSize = -1; // of the patches from serial 1 to serial 2, once made
    for (int serial = 1; serial <= 3; ++serial) {
        clients[serial - 1] = writeLargeClient(from, versions[serial - 1]);
        writeFile(from + "/tada.wav", cues[serial - 1]);
        const ToolRun published = release(publishArgs(QString::fromLatin1(versions[serial - 1])));
        ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
        made[serial - 1] = published.out;
        if (serial == 2)
            firstPatchesSize = sizeOf(cues[0], cues[1]) + sizeOf(clients[0], clients[1]);
    }
    const QString fromFirst = to + '/' + patchName(cues[0], cues[2]);
    const QString fromSecond = to + '/' + patchName(cues[1], cues[2]);
    // Each sum is what one player downloads: the cue's patch and the client's patch from that
    // player's release. Two earlier releases with two changed files each make the 4 patches
    // reported.
    const qint64 fromFirstSize = sizeOf(cues[0], cues[2]) + sizeOf(clients[0], clients[2]);
    const qint64 fromSecondSize = sizeOf(cues[1], cues[2]) + sizeOf(clients[1], clients[2]);
    EXPECT_EQ(made[0], "published 1.8.4 (serial 1): 2 files into " + to.toUtf8() + "\n")
        << "nothing to patch from";
    EXPECT_EQ(made[1], "published 1.8.5 (serial 2): 2 files into " + to.toUtf8() +
                           "\nmade 2 patches from earlier releases, " +
                           QByteArray::number(firstPatchesSize) + " bytes\n");
    EXPECT_FALSE(QFileInfo::exists(to + '/' + patchName(cues[0], cues[1])))
        << "a patch that the last list does not name goes";
    EXPECT_FALSE(QFileInfo::exists(to + '/' + patchName(clients[0], clients[1])));
    EXPECT_EQ(made[2], "published 1.8.6 (serial 3): 2 files into " + to.toUtf8() +
                           "\nmade 4 patches from earlier releases, " +
                           QByteArray::number(fromFirstSize + fromSecondSize) + " bytes\n");
    // Both earlier cues lead straight to the third one. A player of serial 1 does not need to pass
    // through serial 2.
    EXPECT_EQ(unpatched(dir.path(), cues[0], fromFirst), cues[2]);
    EXPECT_EQ(unpatched(dir.path(), cues[1], fromSecond), cues[2]);
    EXPECT_EQ(unpatched(dir.path(), clients[0], to + '/' + patchName(clients[0], clients[2])),
              clients[2]);

    // Updaters from before patches read the manifest strictly: it holds exactly the lines
    // they know, the patches nothing.
    const QList<QByteArray> manifestLines = readFile(to + "/release.manifest").split('\n');
    // Three head lines, 18 file lines and the empty piece behind the final line feed make 22. The
    // files start at index 3, so index 4 is file1.
    ASSERT_EQ(manifestLines.size(), 22);
    EXPECT_EQ(manifestLines.mid(0, 3),
              (QList<QByteArray>{"Vorbix release manifest 1", "version=1.8.6", "serial=3"}));
    EXPECT_EQ(manifestLines[4],
              "file1=- 200000 " + signature::toHex(signature::sha256(cues[2])) + " tada.wav");
    EXPECT_EQ(manifestLines[5], "file2=N/A");
    EXPECT_EQ(manifestLines[21], "");

    // The list, signed with the release's key, names the manifest's exact bytes.
    const QByteArray list = readFile(to + "/release-history/3.patches");
    // The digest binds the list to this one manifest: a list signed for another release would
    // carry a different one, although its signature is valid for the same key.
    EXPECT_TRUE(list.startsWith(
        "Vorbix release patches 1\nserial=3\nmanifest=" +
        signature::toHex(signature::sha256(readFile(to + "/release.manifest"))) + "\n"));
    const auto listSignature =
        signature::parseSignature(readFile(to + "/release-history/3.patches.sig"));
    ASSERT_TRUE(listSignature);
    EXPECT_TRUE(signature::verify(list, *listSignature,
                                  *signature::parsePublicKey(QString::fromLatin1(publicKey))));

    const ToolRun verified = release({"verify", to, "--site-ini", siteIni});
    EXPECT_EQ(verified.exitCode, 0) << verified.err.toStdString();
    EXPECT_EQ(verified.out,
              "verified 1.8.6 (serial 3): 2 files signed with the key of " + siteIni.toUtf8() +
                  "\nchecked 4 patches from earlier releases, " +
                  QByteArray::number(fromFirstSize + fromSecondSize) +
                  " bytes\n"
                  "a player of serial 1 (1.8.4) downloads 2 files, " +
                  QByteArray::number(fromFirstSize) + " bytes: Vorbix (patch), tada.wav (patch)\n" +
                  "a player of serial 2 (1.8.5) downloads 2 files, " +
                  QByteArray::number(fromSecondSize) + " bytes: Vorbix (patch), tada.wav (patch)\n")
        << verified.out.toStdString();

    struct Fault {
        const char *label;
        QString file;
        QByteArray bytes; // empty: the file is removed
        QByteArray error;
    };
    // Kept files are named by the digest of their content alone, so a file that stays the same
    // over several releases is stored once.
    const QString kept =
        to + "/release-history/files/" + signature::toHex(signature::sha256(cues[0]));
    // Each entry breaks a different link: the patch against the digest in the list, the base that
    // the patch is applied to, and the list against its signature. The third one is reported as a
    // matter of the signature, although the appended text is also no valid line.
    const std::vector<Fault> faults{
        {"a patch changed", fromFirst, "not a patch",
         "vorbix_release: " + patchName(cues[0], cues[2]) +
             " is not the patch that the list names\n"},
        {"a base gone",
         kept,
         {},
         "vorbix_release: " + patchName(cues[0], cues[2]) + ": its base is not kept in " +
             to.toUtf8() + "/release-history/files\n"},
        {"the list changed", to + "/release-history/3.patches", list + "patch=1",
         "vorbix_release: release-history/3.patches is not signed with the key of the manifest\n"}};
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.label);
        // The bytes are saved and written back at the end of the round, so that each fault stands
        // alone. Otherwise the changed patch would still be found when the missing base is tested.
        const QByteArray before = readFile(fault.file);
        if (fault.bytes.isEmpty())
            QFile::remove(fault.file);
        else
            writeFile(fault.file, fault.bytes);
        const ToolRun failed = release({"verify", to, "--site-ini", siteIni});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.err, fault.error);
        writeFile(fault.file, before);
    }
}

// Patches come from the last five releases before the new one; the update folder keeps the
// files they start from and those the next release patches from, and nothing older.
TEST_F(Release, PatchesComeFromTheLastFiveReleases) {
    const QString siteIni = dir.filePath("site.ini");
    ASSERT_EQ(release({"pubkey", keyFile, "--site-ini", siteIni}).exitCode, 0);
    std::vector<QByteArray> cues, clients;
    for (int serial = 1; serial <= 7; ++serial) {
        const QByteArray version = "1.8." + QByteArray::number(serial);
        // Stored from index 0, so serial N is at index N - 1 and the last release, 7, at index 6.
        clients.push_back(writeLargeClient(from, version));
        cues.push_back(cue("cue17=sounds/" + QByteArray::number(serial) + ".wav"));
        writeFile(from + "/tada.wav", cues.back());
        ASSERT_EQ(release(publishArgs(QString::fromLatin1(version))).exitCode, 0);
    }
    const auto hexOf = [](const QByteArray &bytes) {
        return QString::fromLatin1(signature::toHex(signature::sha256(bytes)));
    };
    QStringList patches;
    // The five releases before serial 7 are 2 to 6. With two changed files each, that makes ten
    // patches, all leading to serial 7.
    for (int serial = 2; serial <= 6; ++serial)
        patches << hexOf(cues[serial - 1]) + '-' + hexOf(cues[6]) + ".zst"
                << hexOf(clients[serial - 1]) + '-' + hexOf(clients[6]) + ".zst";
    // The folder listing comes sorted by name, while the names built here are in the order of the
    // serials.
    patches.sort();
    EXPECT_EQ(QDir(to + "/release-history/patches").entryList(QDir::Files), patches);
    QStringList kept;
    // Patches to serial 7 start from 2 to 6, and those to serial 8 will start from 3 to 7.
    // Together that is 2 to 7, twelve files; the files of serial 1 are gone.
    for (int serial = 2; serial <= 7; ++serial)
        kept << hexOf(cues[serial - 1]) << hexOf(clients[serial - 1]);
    kept.sort();
    EXPECT_EQ(QDir(to + "/release-history/files").entryList(QDir::Files), kept);

    const ToolRun verified = release({"verify", to, "--site-ini", siteIni});
    EXPECT_EQ(verified.exitCode, 0) << verified.err.toStdString();
    // Without a patch both files are sent whole: 200000 bytes of the cue and 1024 of the client,
    // of which writeLargeClient appended 1003.
    EXPECT_TRUE(verified.out.contains("\na player of serial 1 (1.8.1) downloads 2 files, 201024 "
                                      "bytes: Vorbix, tada.wav\n"))
        << "no patch from a release six back: " << verified.out.toStdString();
    EXPECT_TRUE(verified.out.contains("\na player of serial 2 (1.8.2) downloads 2 files, "))
        << verified.out.toStdString();
    // The text runs on into the line of serial 3, which ties the two patch marks to the player of
    // serial 2, the oldest release that still has patches.
    EXPECT_TRUE(
        verified.out.contains(" bytes: Vorbix (patch), tada.wav (patch)\na player of serial 3 "))
        << verified.out.toStdString();
}

TEST_F(Release, HelpPrintsTheUsage) {
    // Asking for help is a success: the usage goes to standard output with code 0. A run without
    // any command is a misuse and ends with 2.
    const ToolRun help = release({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("usage: vorbix_release keygen <secret-key-file> | "))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("publish --key <secret-key-file>"));
    EXPECT_TRUE(help.err.isEmpty());
}

// Without --serial each release takes the published serial + 1; a given one must be
// higher; an expiry goes into the manifest as given.
TEST_F(Release, SerialOnlyGrows) {
    // Reads the file anew at each call, so it shows the state after the last run. The serial is
    // the third line; value() gives an empty string if there is none, so a missing manifest fails
    // the comparison and does not crash.
    const auto serialLine = [this] {
        return readFile(to + "/release.manifest").split('\n').value(2);
    };
    ASSERT_EQ(release(publishArgsOf("1.8.4")).exitCode, 0);
    EXPECT_EQ(serialLine(), "serial=1");
    ASSERT_EQ(release(publishArgsOf("1.8.5")).exitCode, 0);
    EXPECT_EQ(serialLine(), "serial=2");
    // Gaps are allowed: the serial goes from 2 to 40, and the next one counts on from there.
    ASSERT_EQ(release(publishArgsOf("1.8.6") << "--serial"
                                             << "40"
                                             << "--expires"
                                             << "2099-12-31T23:00:00Z")
                  .exitCode,
              0);
    EXPECT_EQ(serialLine(), "serial=40");
    // The expiry has its own line right behind the serial. In a manifest without one, the file
    // lines begin at this place.
    EXPECT_EQ(readFile(to + "/release.manifest").split('\n').value(3),
              "expires=2099-12-31T23:00:00Z");

    const QByteArray before = readFile(to + "/release.manifest");
    // The first four are not higher than 40. The last two would be, read as 41, and are refused
    // for their form: text after the digits and a leading zero.
    for (const char *serial : {"40", "39", "0", "-41", "41x", "041"}) {
        // The version is a new one in each run, so the refusal has to come from the serial, as the
        // message is checked to say.
        const ToolRun refused = release(publishArgsOf("1.8.7") << "--serial" << serial);
        EXPECT_EQ(refused.exitCode, 2) << serial;
        EXPECT_TRUE(refused.err.contains("--serial")) << refused.err.toStdString();
    }
    EXPECT_EQ(readFile(to + "/release.manifest"), before);
    // Shows that the refused runs left no trace: the same version 1.8.7 is still free, and the
    // next serial is 41.
    ASSERT_EQ(release(publishArgsOf("1.8.7")).exitCode, 0);
    EXPECT_EQ(serialLine(), "serial=41");
}

// A player's client offers a release only when its version differs from its own: a release
// with the version of any earlier one (the version bump forgotten, or an older version
// built again) would never reach that one's players. publish refuses it, and verify says
// so of an update folder that holds one.
TEST_F(Release, AVersionIsPublishedOnce) {
    const QString siteIni = dir.filePath("site.ini");
    ASSERT_EQ(release({"pubkey", keyFile, "--site-ini", siteIni}).exitCode, 0);
    ASSERT_EQ(release(publishArgsOf("1.8.4")).exitCode, 0);
    ASSERT_EQ(release(publishArgsOf("1.8.5")).exitCode, 0);
    const QByteArray published = readFile(to + "/release.manifest");

    // Both the release just published and one further back are tried. A check against the current
    // manifest alone would let 1.8.4 through, so publish has to look into the history too.
    for (const QByteArray &version : {QByteArray("1.8.5"), QByteArray("1.8.4")}) {
        const ToolRun again = release(publishArgsOf(version));
        EXPECT_EQ(again.exitCode, 2);
        EXPECT_EQ(again.out, "");
        // The message must name the serial that first carried the version: 1 for 1.8.4 and 2 for
        // 1.8.5.
        const QByteArray serial = version == "1.8.4" ? "1" : "2";
        EXPECT_EQ(again.err, "vorbix_release: version " + version +
                                 " was published already, as serial " + serial +
                                 ": the players of that release would never be offered this "
                                 "one; raise project(VERSION) in CMakeLists.txt and build "
                                 "again\n");
        EXPECT_EQ(readFile(to + "/release.manifest"), published);
    }

    // Such a folder, as an earlier tool left it: release 3 of version 1.8.4 over release 1.
    const QString kept = to + "/release-history/1.manifest";
    // The history is made to say 1.8.6 for serial 1, so that publish finds 1.8.4 unused and
    // accepts it as serial 3. The argument is read in full before writeFile opens the same file
    // for writing.
    writeFile(kept, readFile(kept).replace("version=1.8.4", "version=1.8.6"));
    ASSERT_EQ(release(publishArgsOf("1.8.4")).exitCode, 0);
    // Puts the old version back, which restores the record's exact bytes. What is left for verify
    // to object to is the version that serials 1 and 3 share.
    writeFile(kept, readFile(kept).replace("version=1.8.6", "version=1.8.4"));
    const ToolRun verified = release({"verify", to, "--site-ini", siteIni});
    EXPECT_EQ(verified.exitCode, 1);
    // Nothing may be printed as verified before the history has been checked as well.
    EXPECT_EQ(verified.out, "");
    EXPECT_EQ(verified.err, "vorbix_release: version 1.8.4 was published already, as serial 1: "
                            "the players of that release would never be offered this one; "
                            "raise project(VERSION) in CMakeLists.txt and build again\n");
}

// The label ends the name of the generated test, so it must be unique and consist of letters,
// digits and underscores.
struct MisuseCase {
    const char *label;
    // Arguments; "%dir", "%key", "%from" and "%to" stand for the fixture's paths.
    QStringList args;
    // Files placed in the release folder first.
    QStringList releaseFiles;
};

// Release is already a test fixture, so only the parameter interface is added. TestWithParam would
// bring in ::testing::Test a second time.
class ReleaseMisuse : public Release, public ::testing::WithParamInterface<MisuseCase> {};

// The paths are placeholders because the cases are built before any fixture exists, and each test
// has a temporary folder of its own.
QStringList standardPublish() {
    return {"publish", "--key", "%key",   "--version", "1.8.4", "--new1", "a",
            "--new2",  "b",     "--from", "%from",     "--to",  "%to"};
}

// Sets the value behind the option named by what. The option has to be in the list with a value
// after it, as each one in standardPublish() is.
QStringList replaced(QStringList args, const QString &what, const QString &with) {
    const auto at = args.indexOf(what);
    args[at + 1] = with;
    return args;
}

// Removes the option and its value. As in replaced(), the option must be in the list; the copy
// taken by value leaves the caller's list alone.
QStringList without(QStringList args, const QString &option) {
    const auto at = args.indexOf(option);
    args.remove(at, 2);
    return args;
}

TEST_P(ReleaseMisuse, ExitsTwoWithOneLineAndWritesNothing) {
    const MisuseCase &c = GetParam();
    // Made even when a case has no release files, so that a missing folder is tested only where a
    // case names one, as "%to/none" does.
    QDir().mkpath(from);
    for (const QString &name : c.releaseFiles)
        writeFile(from + "/" + name, "x");
    writeFile(dir.filePath("not-a-key"), "hello\n");
    QStringList args = c.args;
    // The placeholders are replaced inside the arguments too, so "%to/none.key" becomes a path
    // below the update folder.
    args.replaceInStrings("%dir", dir.path());
    args.replaceInStrings("%key", keyFile);
    args.replaceInStrings("%from", from);
    args.replaceInStrings("%to", to);

    // Read from the key file so that the error text can be searched for it. A message that quoted
    // the key would put the secret into build logs.
    const QByteArray secret = readFile(keyFile).trimmed();
    const ToolRun run = release(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith("vorbix_release: ")) << run.err.toStdString();
    // One line feed together with the prefix at the start means exactly one message, without a
    // usage text or a second error behind it.
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(secret));
    // list.inf and release.manifest are what makes a folder an update folder for the updater's
    // readers, so their absence shows that the refusal came before publishing.
    EXPECT_FALSE(QFileInfo::exists(to + "/list.inf"));
    EXPECT_FALSE(QFileInfo::exists(to + "/release.manifest"));
}

// One more than the 18 file lines that a manifest has.
QStringList nineteenFiles() {
    QStringList names;
    for (int i = 0; i < 19; ++i)
        names << QStringLiteral("file%1.txt").arg(i);
    return names;
}

// Five folders of 250 characters: 1254 bytes with the separators.
QString longName() {
    QStringList parts;
    for (const char letter : {'a', 'b', 'c', 'd', 'e'})
        parts << QString(250, QLatin1Char(letter));
    return parts.join('/');
}

// The name "N/A" is made by a file A in a folder N: its path relative to the release folder reads
// just like the marker of a vacant slot. The files written for a case hold a single x and no
// execute bit, which is what the two cases about programs that are not executable need.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReleaseMisuse,
    ::testing::Values(
        MisuseCase{"no_command", {}, {}}, MisuseCase{"unknown_command", {"sign", "%key"}, {}},
        MisuseCase{"keygen_without_file", {"keygen"}, {}},
        MisuseCase{"keygen_two_files", {"keygen", "%to/a", "%to/b"}, {}},
        MisuseCase{"pubkey_missing_file", {"pubkey", "%to/none.key"}, {}},
        MisuseCase{"pubkey_not_a_key", {"pubkey", "%dir/not-a-key"}, {}},
        MisuseCase{"pubkey_site_ini_without_file", {"pubkey", "%key", "--site-ini"}, {}},
        MisuseCase{"pubkey_unknown_option", {"pubkey", "%key", "--into", "%to/site.ini"}, {}},
        MisuseCase{"publish_missing_option", without(standardPublish(), "--to"), {}},
        MisuseCase{"publish_unknown_option",
                   standardPublish() << "--force"
                                     << "yes",
                   {}},
        MisuseCase{"publish_option_without_value", standardPublish() << "--new1", {}},
        MisuseCase{"publish_option_twice",
                   standardPublish() << "--new1"
                                     << "c",
                   {}},
        MisuseCase{"publish_empty_version", replaced(standardPublish(), "--version", ""), {}},
        MisuseCase{
            "publish_version_two_lines", replaced(standardPublish(), "--version", "1\n2"), {}},
        MisuseCase{"publish_missing_release_folder",
                   replaced(standardPublish(), "--from", "%to/none"),
                   {}},
        MisuseCase{
            "publish_bad_key", replaced(standardPublish(), "--key", "%dir/not-a-key"), {"a.txt"}},
        MisuseCase{
            "publish_into_its_own_folder", replaced(standardPublish(), "--to", "%from"), {"a.txt"}},
        MisuseCase{"publish_nineteen_files", standardPublish(), nineteenFiles()},
        MisuseCase{"publish_without_client", standardPublish(), {"readme.txt"}},
        MisuseCase{"publish_blank_in_name", standardPublish(), {"my file.txt"}},
        MisuseCase{"publish_name_of_the_list", standardPublish(), {"list.inf"}},
        MisuseCase{"publish_vacant_marker_name", standardPublish(), {"N/A"}},
        // The player's files and the update machinery's own, in any letter case.
        MisuseCase{"publish_settings", standardPublish(), {"data.dat"}},
        MisuseCase{"publish_settings_in_capitals", standardPublish(), {"DATA.DAT"}},
        MisuseCase{"publish_language", standardPublish(), {"Lng.dat"}},
        MisuseCase{"publish_update_state", standardPublish(), {"update.dat"}},
        MisuseCase{"publish_version_file", standardPublish(), {"Version.inf"}},
        MisuseCase{"publish_online_counter", standardPublish(), {"online.inf"}},
        MisuseCase{"publish_access_counter", standardPublish(), {"STATISTIC.INF"}},
        MisuseCase{"publish_manifest", standardPublish(), {"release.manifest"}},
        MisuseCase{"publish_manifest_signature", standardPublish(), {"Release.Manifest.Sig"}},
        MisuseCase{"publish_into_the_staging_area", standardPublish(), {".vorbix-staging/new0"}},
        MisuseCase{"publish_staging_lock", standardPublish(), {".Vorbix-Staging.lock"}},
        // The update folder's own history, in any letter case (a site on Windows).
        MisuseCase{"publish_into_the_history", standardPublish(), {"release-history/1.manifest"}},
        MisuseCase{"publish_into_the_history_in_capitals",
                   standardPublish(),
                   {"Release-History/1.manifest"}},
        MisuseCase{"publish_trailing_dot", standardPublish(), {"readme.txt."}},
        // Each part fits a file system, the whole does not fit the updater's names.
        MisuseCase{"publish_name_of_1254_bytes", standardPublish(), {longName()}},
        MisuseCase{
            "publish_line_separator", standardPublish(), {QString::fromUtf8("a\u2028b.txt")}},
        MisuseCase{
            "publish_paragraph_separator", standardPublish(), {QString::fromUtf8("a\u2029b.txt")}},
        MisuseCase{"publish_tab", standardPublish(), {"a\tb.txt"}},
        // A plain copy of our own programs, without the execute bit.
        MisuseCase{"publish_client_not_executable", standardPublish(), {"Vorbix"}},
        MisuseCase{"publish_updater_not_executable", standardPublish(), {"vorbix_update"}},
        MisuseCase{"publish_expired",
                   standardPublish() << "--expires"
                                     << "2020-01-01T00:00:00Z",
                   {"a.txt"}},
        MisuseCase{"publish_expiry_without_zone",
                   standardPublish() << "--expires"
                                     << "2099-01-01T00:00:00",
                   {"a.txt"}}),
    [](const ::testing::TestParamInfo<MisuseCase> &tested) { return tested.param.label; });

} // namespace
} // namespace vorbix
