// The Debian package's starter /usr/bin/vorbix, as the build makes it for the package, with
// a package folder of the second later release (serial 2) and a player's folder whose client
// is a real build of an older (the first, serial 1) or a newer release (the third, serial 3),
// its release.dat in each shape that a player's disk may leave it. The record never falls
// below what the player's own client was built as, a damaged one is written anew, and the
// client starts.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace vorbix::e2e {
namespace {

const QString OlderClient =
    VORBIX_RELEASES_DIR "/" VORBIX_LATER_VERSION_1 "/Vorbix"; // built as serial 1
const QString PackageClient = VORBIX_RELEASES_DIR "/" VORBIX_LATER_VERSION_2 "/Vorbix";
const QString NewerClient =
    VORBIX_RELEASES_DIR "/" VORBIX_LATER_VERSION_3 "/Vorbix"; // built as serial 3
const QByteArray PackageCue = "the package's cue";
const QByteArray PlayersCue = "the player's cue";

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// The build's programs are large: a hard link where the folders share a disk.
void placeProgram(const QString &from, const QString &to) {
    QDir().mkpath(QFileInfo(to).path());
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    }
}

QStringList hiddenFilesIn(const QString &folder) {
    return QDir(folder)
        .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
        .filter(QRegularExpression("^\\."));
}

struct Started {
    int exitCode = -1;
    QByteArray output;
};

class Starter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(placeProgram(PackageClient, package + "/Vorbix"));
        ASSERT_NO_FATAL_FAILURE(
            placeProgram(VORBIX_BUILD_DIR "/app/vorbix_update", package + "/vorbix_update"));
        writeFile(package + "/press.wav", PackageCue);
        writeFile(package + "/release.dat", "[Setting]\r\nserial=2\r\n");
    }

    // The player's folder as a release left it: its client, its cue, its settings.
    void layOutPlayersFolder(const QString &client) {
        ASSERT_NO_FATAL_FAILURE(placeProgram(client, players + "/Vorbix"));
        writeFile(players + "/press.wav", PlayersCue);
        writeFile(players + "/data.dat", "[Setting]\r\nfirst=false\r\n");
    }

    Started start(const QStringList &args) {
        QProcess starter;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.remove("XDG_DATA_HOME");
        environment.insert("VORBIX_PACKAGE_FOLDER", package);
        starter.setProcessEnvironment(environment);
        starter.setProcessChannelMode(QProcess::MergedChannels);
        starter.start(VORBIX_STARTER, args);
        if (!starter.waitForFinished(60000) || starter.exitStatus() != QProcess::NormalExit)
            return {};
        return {starter.exitCode(), starter.readAll()};
    }

    QTemporaryDir dir{VORBIX_BUILD_DIR "/tests/starter-XXXXXX"}; // on the build's disk
    QString package = dir.filePath("package");
    QString home = dir.filePath("home");
    QString players = home + "/.local/share/vorbix";
};

// How a release.dat may stand in the player's folder.
enum class Shape { Missing, Plain, Folder, LinkToNewer };

struct RecordCase {
    const char *label;
    QString playersClient;
    Shape shape;
    QByteArray content;  // of the plain file, or of the file the link leads to
    bool broughtUp;      // the package's files laid over the player's
    QByteArray version;  // what the started client says it is
    QByteArray recorded; // release.dat afterwards, a plain file
};

void PrintTo(const RecordCase &c, std::ostream *out) {
    *out << c.label;
}

class StarterRecord : public Starter, public ::testing::WithParamInterface<RecordCase> {
protected:
    void damage(const RecordCase &c) {
        const QString record = players + "/release.dat";
        switch (c.shape) {
        case Shape::Missing:
            break;
        case Shape::Plain:
            writeFile(record, c.content);
            break;
        case Shape::Folder:
            writeFile(record + "/inside", "a file in the way");
            break;
        case Shape::LinkToNewer:
            writeFile(dir.filePath("elsewhere.dat"), c.content);
            ASSERT_TRUE(QFile::link(dir.filePath("elsewhere.dat"), record));
            break;
        }
    }
};

TEST_P(StarterRecord, NeverLowersTheFolderAndStartsItsClient) {
    const RecordCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(layOutPlayersFolder(c.playersClient));
    ASSERT_NO_FATAL_FAILURE(damage(c));

    const Started started = start({"--version"});
    EXPECT_EQ(started.exitCode, 0) << started.output.toStdString();
    EXPECT_EQ(started.output, c.version + "\n");
    EXPECT_EQ(readFile(players + "/press.wav"), c.broughtUp ? PackageCue : PlayersCue);
    const QFileInfo record(players + "/release.dat");
    EXPECT_TRUE(record.isFile() && !record.isSymLink());
    EXPECT_EQ(readFile(players + "/release.dat"), c.recorded);
    EXPECT_EQ(readFile(players + "/data.dat"), "[Setting]\r\nfirst=false\r\n");
    EXPECT_EQ(hiddenFilesIn(players).join(' ').toStdString(), "") << "nothing left beside";
    if (c.shape == Shape::LinkToNewer) {
        EXPECT_EQ(readFile(dir.filePath("elsewhere.dat")), c.content) << "the link's file stays";
    }

    // The next start finds the folder as this one left it.
    EXPECT_EQ(start({"--version"}).output, c.version + "\n");
    EXPECT_EQ(readFile(players + "/release.dat"), c.recorded);
}

const QByteArray Serial1 = "[Setting]\r\nserial=1\r\n";
const QByteArray Serial2 = "[Setting]\r\nserial=2\r\n";
const QByteArray Serial3 = "[Setting]\r\nserial=3\r\n";

INSTANTIATE_TEST_SUITE_P(
    Shapes, StarterRecord,
    ::testing::Values(
        // A newer client than the package's: its build is the floor, the package stays out.
        RecordCase{"newer_client_record_missing", NewerClient, Shape::Missing, "", false,
                   VORBIX_LATER_VERSION_3, Serial3},
        RecordCase{"newer_client_record_empty", NewerClient, Shape::Plain, "", false,
                   VORBIX_LATER_VERSION_3, Serial3},
        RecordCase{"newer_client_record_malformed", NewerClient, Shape::Plain,
                   "[Setting]\r\nserial=3x\r\n", false, VORBIX_LATER_VERSION_3, Serial3},
        RecordCase{"newer_client_record_negative", NewerClient, Shape::Plain,
                   "[Setting]\r\nserial=-1\r\n", false, VORBIX_LATER_VERSION_3, Serial3},
        RecordCase{"newer_client_record_leading_zero", NewerClient, Shape::Plain,
                   "[Setting]\r\nserial=01\r\n", false, VORBIX_LATER_VERSION_3, Serial3},
        RecordCase{"newer_client_record_other_section", NewerClient, Shape::Plain,
                   "[Release]\r\nserial=1\r\n", false, VORBIX_LATER_VERSION_3, Serial3},
        RecordCase{"newer_client_record_lowered", NewerClient, Shape::Plain, Serial1, false,
                   VORBIX_LATER_VERSION_3, Serial3},
        RecordCase{"newer_client_record_a_folder", NewerClient, Shape::Folder, "", false,
                   VORBIX_LATER_VERSION_3, Serial3},
        RecordCase{"newer_client_record_a_link", NewerClient, Shape::LinkToNewer,
                   "[Setting]\r\nserial=9\r\n", false, VORBIX_LATER_VERSION_3, Serial3},
        RecordCase{"newer_client_record_intact", NewerClient, Shape::Plain, Serial3, false,
                   VORBIX_LATER_VERSION_3, Serial3},
        // An update recorded past the client's own build: the record stands.
        RecordCase{"older_client_record_higher", OlderClient, Shape::Plain,
                   "[Setting]\r\nserial=5\r\n", false, VORBIX_LATER_VERSION_1,
                   "[Setting]\r\nserial=5\r\n"},
        // An older client: the package's release comes in, whatever the record was.
        RecordCase{"older_client_record_intact", OlderClient, Shape::Plain, Serial1, true,
                   VORBIX_LATER_VERSION_2, Serial2},
        RecordCase{"older_client_record_missing", OlderClient, Shape::Missing, "", true,
                   VORBIX_LATER_VERSION_2, Serial2},
        RecordCase{"older_client_record_malformed", OlderClient, Shape::Plain, "serial=2\r\n", true,
                   VORBIX_LATER_VERSION_2, Serial2},
        RecordCase{"older_client_record_a_folder", OlderClient, Shape::Folder, "", true,
                   VORBIX_LATER_VERSION_2, Serial2},
        // The package's release already in, its record not yet written (a bring-up cut
        // short after the client): nothing is copied again, the record is written.
        RecordCase{"package_client_record_lowered", PackageClient, Shape::Plain, Serial1, false,
                   VORBIX_LATER_VERSION_2, Serial2}),
    [](const auto &test) { return std::string(test.param.label); });

// A player's folder without its client, its record ahead of the package: the package's
// release is laid out so that the player can start, and the record keeps its serial, so
// that no older release than the one recorded comes in through the updater.
TEST_F(Starter, AFolderWithoutItsClientIsLaidOutAndKeepsItsHigherRecord) {
    writeFile(players + "/release.dat", "[Setting]\r\nserial=5\r\n");
    const Started started = start({"--version"});
    EXPECT_EQ(started.exitCode, 0) << started.output.toStdString();
    EXPECT_EQ(started.output, VORBIX_LATER_VERSION_2 "\n");
    EXPECT_EQ(readFile(players + "/press.wav"), PackageCue);
    EXPECT_EQ(readFile(players + "/release.dat"), "[Setting]\r\nserial=5\r\n");
}

// The marker is read in pieces: one that straddles two pieces (64 KiB) counts whole. The
// client here is a script that says its version, the marker below its end.
TEST_F(Starter, ReadsTheBuiltSerialAcrossTheReadersPieces) {
    QByteArray client = "#!/bin/sh\necho 2.0\nexit 0\n";
    client += QByteArray(65536 - client.size() - 8, '#');
    client += QByteArray("VorbixBuiltSerial=") + "9" + '\0' + "\n";
    writeFile(players + "/Vorbix", client);
    QFile::setPermissions(players + "/Vorbix",
                          QFile::permissions(players + "/Vorbix") | QFileDevice::ExeOwner);
    const Started started = start({});
    EXPECT_EQ(started.output, "2.0\n");
    EXPECT_EQ(readFile(players + "/release.dat"), "[Setting]\r\nserial=9\r\n");
    EXPECT_EQ(readFile(players + "/press.wav"), "") << "no bring-up";
}

} // namespace
} // namespace vorbix::e2e
