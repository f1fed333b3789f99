// The shared update files: each reader's defaults, the pending flag, the file list
// rules and the names that may be written into the app folder.

#include "common/ini_file.h"
#include "common/update_files.h"
#include "common/version.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::update_files {
namespace {

// Each test gets a fresh fixture and with it a fresh temporary folder, removed again when the
// fixture is destroyed. Cases can therefore all use the same names, such as version.inf, without
// seeing each other's files.
class UpdateFilesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no case goes on to write or
    // read below a folder that was never made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The path of a file holding content; no content means no file at all.
    QString file(const char *name, std::optional<QByteArray> content) const {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // Null and empty differ here: std::nullopt leaves the path without a file, while ""
        // creates a file of no bytes. The no_file and empty_file cases rely on that.
        if (content) {
            // WriteOnly empties a file that already exists, so a second call with the same name
            // replaces the content. The file is closed at the end of this block, so everything is
            // on disk before a reader gets the path.
            QFile out(path);
            // EXPECT and not ASSERT, because ASSERT returns without a value and this function has
            // to return a path.
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(*content);
        }
        return path;
    }

    QTemporaryDir dir;
};

// GoogleTest appends this text to the test's name. Labels must therefore be unique within their
// suite and made of letters, digits and underscores only.
template <typename Case> std::string label(const ::testing::TestParamInfo<Case> &tested) {
    return tested.param.label;
}

// ---- version.inf ---------------------------------------------------------------

// The client's default ver: its own version, which offers nothing.
const QString Built = QString::fromLatin1(ClientVersion);

// One content with two expected readings, because the two readers fall back differently. Where ver
// is missing, the client takes its own version and the updater takes "n/a".
struct ManifestCase {
    const char *label;
    std::optional<QByteArray> content;
    Manifest client;    // as the client reads it
    QString updaterVer; // as the updater reads it
};

class ManifestRead : public UpdateFilesTest, public ::testing::WithParamInterface<ManifestCase> {};

// The fields are compared one by one, so a failure names the field that differs. Both readers get
// the same path, which shows that a difference in ver comes from the reader and not from the file.
TEST_P(ManifestRead, EachReaderAppliesItsDefaults) {
    const ManifestCase &c = GetParam();
    const QString path = file("version.inf", c.content);
    const Manifest read = readManifestForClient(path);
    EXPECT_EQ(read.ver, c.client.ver);
    EXPECT_EQ(read.new1, c.client.new1);
    EXPECT_EQ(read.new2, c.client.new2);
    EXPECT_EQ(readVersionForUpdater(path), c.updaterVer);
}

// Only a missing key brings in a default: "ver=" is present and reads as an empty version for both
// readers. Section and key match in any case, yet the value keeps its own, so "[SETTING]" with
// "Ver=2.0 Beta" gives "2.0 Beta". Blanks after a value are dropped, and a bare \n ends a line as
// well as \r\n does. Text that is no ini at all, such as an HTML error page, reads like a missing
// file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestRead,
    ::testing::Values(
        ManifestCase{"no_file", std::nullopt, {Built, "n/a", "n/a"}, "n/a"},
        ManifestCase{"empty_file", "", {Built, "n/a", "n/a"}, "n/a"},
        ManifestCase{"error_page",
                     "<html><body><h1>500 Internal Server Error</h1></body></html>\n",
                     {Built, "n/a", "n/a"},
                     "n/a"},
        ManifestCase{"full",
                     "[Setting]\r\nver=1.8.4\r\nnew1=Nove zvuky\r\nnew2=New sounds\r\n",
                     {"1.8.4", "Nove zvuky", "New sounds"},
                     "1.8.4"},
        ManifestCase{"empty_ver_is_a_version", "[Setting]\r\nver=\r\n", {"", "n/a", "n/a"}, ""},
        ManifestCase{
            "blanks_after_ver", "[Setting]\r\nver=1.8.3   \r\n", {"1.8.3", "n/a", "n/a"}, "1.8.3"},
        ManifestCase{"names_in_other_case",
                     "[SETTING]\nVer=2.0 Beta\nNEW1=x\n",
                     {"2.0 Beta", "x", "n/a"},
                     "2.0 Beta"},
        ManifestCase{"other_section_only", "[Update]\r\nver=9\r\n", {Built, "n/a", "n/a"}, "n/a"}),
    label<ManifestCase>);

// ---- update.dat ----------------------------------------------------------------

struct PendingCase {
    const char *label;
    std::optional<QByteArray> content;
    bool pending;
};

class PendingRead : public UpdateFilesTest, public ::testing::WithParamInterface<PendingCase> {};

// The value is compared after the ini reader has taken off blanks and quotes, so " ready = true "
// and "\"true\"" count. The comparison itself is case-sensitive: TRUE and 1 mean not pending, as
// do a missing file and a key in another section.
TEST_P(PendingRead, OnlyExactlyTrueIsPending) {
    EXPECT_EQ(readUpdatePending(file("update.dat", GetParam().content)), GetParam().pending);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PendingRead,
    ::testing::Values(PendingCase{"no_file", std::nullopt, false},
                      PendingCase{"true", "[Setting]\r\nready=true\r\n", true},
                      PendingCase{"true_with_blanks", "[Setting]\r\n ready = true \r\n", true},
                      PendingCase{"true_quoted", "[Setting]\r\nready=\"true\"\r\n", true},
                      PendingCase{"capitals", "[Setting]\r\nready=TRUE\r\n", false},
                      PendingCase{"false", "[Setting]\r\nready=false\r\n", false},
                      PendingCase{"yes", "[Setting]\r\nready=1\r\n", false},
                      PendingCase{"wrong_section", "[Update]\r\nready=true\r\n", false}),
    label<PendingCase>);

TEST_F(UpdateFilesTest, PendingFlagIsWrittenAndRewrittenInPlace) {
    // Only the path is wanted here. No file exists yet, so the first write has to create it
    // together with its section header.
    const QString path = file("update.dat", std::nullopt);
    writeUpdatePending(path, true);
    EXPECT_TRUE(readUpdatePending(path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compared as raw bytes, since reading the flag back would not notice a changed line ending or
    // an extra line.
    EXPECT_EQ(written.readAll(), "[Setting]\r\nready=true\r\n");
    // The same QFile object is opened again below, and QFile refuses to open while it is already
    // open.
    written.close();

    // Replaces the file just written, at the same path, with one that has a comment line and a
    // second key around the flag.
    file("update.dat", "; kept\r\n[Setting]\r\nready=true\r\nother=1\r\n");
    writeUpdatePending(path, false);
    EXPECT_FALSE(readUpdatePending(path));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Only the value may change. The comment, the other key, the order of the lines and their \r\n
    // endings must come through a rewrite untouched.
    EXPECT_EQ(written.readAll(), "; kept\r\n[Setting]\r\nready=false\r\nother=1\r\n");
}

TEST_F(UpdateFilesTest, PendingFlagWriteFailureRaises) {
    // The folder "gone" is never created, so the file cannot be opened for writing. The caller
    // must learn of it by an exception, and the writer must not create the folder itself.
    EXPECT_THROW(writeUpdatePending(dir.filePath("gone/update.dat"), true), IniWriteError);
}

// ---- list.inf ------------------------------------------------------------------

TEST_F(UpdateFilesTest, MissingListIsVacantAndInconsistent) {
    const FileList list = readFileList(file("list.inf", std::nullopt));
    for (const QString &name : list.names)
        EXPECT_EQ(name, "N/A");
    // The marker's default is the word "false", so a list that is not there is rejected in the
    // same way as one that says ok=false.
    EXPECT_EQ(list.ok, "false");
    EXPECT_FALSE(list.consistent());
}

TEST_F(UpdateFilesTest, SlotsAreReadFromZeroToSeventeenWithGaps) {
    const FileList list = readFileList(file("list.inf", "[Setting]\r\n"
                                                        "file0=Vorbix.exe\r\n"
                                                        "file1=tada.wav\r\n"
                                                        "file3=n/a\r\n"
                                                        "file4=\r\n"
                                                        "file5=sounds/extra.wav\r\n"
                                                        "file6=N/A\r\n"
                                                        "file17=last.txt\r\n"
                                                        "file18=beyond.txt\r\n"
                                                        "ok=true\r\n"));
    // Slots 0 to 5. Slot 2 has no line and takes the default "N/A", while slots 3 and 4 keep
    // exactly what their lines say.
    const QStringList expected{"Vorbix.exe", "tada.wav", "N/A", "n/a", "", "sounds/extra.wav"};
    for (int slot = 0; slot < ListSlots; ++slot) {
        SCOPED_TRACE(slot);
        // The size check comes first, so expected is never indexed past its end. Beyond it only
        // slot 17 holds a name: slot 6 says N/A itself and slots 7 to 16 have no line.
        // "beyond.txt" from file18 must turn up in no slot.
        const QString want = slot < expected.size() ? expected[slot]
                             : slot == 17           ? QStringLiteral("last.txt")
                                                    : QStringLiteral("N/A");
        EXPECT_EQ(list.names[slot], want);
    }
    EXPECT_FALSE(isVacant(list.names[3])) << "lower-case n/a is a file name";
    EXPECT_FALSE(isVacant(list.names[4])) << "an empty value is a file name";
    EXPECT_TRUE(isVacant(list.names[2]));
}

struct MarkerCase {
    const char *label;
    QByteArray line; // empty: no marker line
    bool consistent;
};

class ListMarker : public UpdateFilesTest, public ::testing::WithParamInterface<MarkerCase> {};

// A missing marker is rejected because it reads as "false". Any other value passes, even "False"
// or an empty one, so the check looks for a stated "false" and not for a stated "true". Blanks
// around the word do not count: "ok = false " still rejects.
TEST_P(ListMarker, OnlyExactlyFalseRejects) {
    // The marker line goes after file0, inside [Setting], where the reader looks for it. An empty
    // line leaves a list that has a file but no marker.
    const FileList list =
        readFileList(file("list.inf", "[Setting]\r\nfile0=a.txt\r\n" + GetParam().line));
    EXPECT_EQ(list.consistent(), GetParam().consistent);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListMarker,
                         ::testing::Values(MarkerCase{"missing", "", false},
                                           MarkerCase{"false", "ok=false\r\n", false},
                                           MarkerCase{"false_blanks", "ok = false \r\n", false},
                                           MarkerCase{"capital_false", "ok=False\r\n", true},
                                           MarkerCase{"true", "ok=true\r\n", true},
                                           MarkerCase{"empty", "ok=\r\n", true},
                                           MarkerCase{"other_word", "ok=1\r\n", true}),
                         label<MarkerCase>);

// ---- listed names --------------------------------------------------------------

struct NameCase {
    const char *label;
    QString name;
    bool safe;
};

class ListedName : public ::testing::TestWithParam<NameCase> {};

// The check works on whole parts, with both '/' and '\\' as separators. "a..b.txt" and "..." pass
// because no part is exactly "..", while "a/.." fails although it would lead no further than the
// app folder itself. "C:Vorbix.exe" fails too: on Windows it is relative to the current folder of
// drive C.
TEST_P(ListedName, StaysInsideTheAppFolder) {
    EXPECT_EQ(isSafeName(GetParam().name), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListedName,
    ::testing::Values(
        NameCase{"plain", "tada.wav", true}, NameCase{"sub_folder", "sounds/extra.wav", true},
        NameCase{"dots_inside_a_name", "a..b.txt", true}, NameCase{"three_dots", "...", true},
        NameCase{"dot_part", "./readme.txt", true},
        NameCase{"lower_case_vacant_marker", "n/a", true}, NameCase{"empty", "", false},
        NameCase{"absolute", "/etc/passwd", false},
        NameCase{"backslash_absolute", "\\Windows\\win.ini", false},
        NameCase{"drive", "C:\\Vorbix.exe", false},
        NameCase{"drive_relative", "C:Vorbix.exe", false}, NameCase{"parent", "..", false},
        NameCase{"parent_first", "../x", false}, NameCase{"parent_inside", "a/../../x", false},
        NameCase{"parent_last", "a/..", false},
        NameCase{"parent_with_backslashes", "a\\..\\..\\x", false}),
    label<NameCase>);

// What both the publisher and the updater take: safe, not reserved, nothing that breaks
// a log line, within the lengths that every file system takes.
struct InstallableCase {
    const char *label;
    // Lengths are limited in bytes of UTF-8, not in characters. U+010D takes two bytes, so 127 of
    // them make 254 and pass, while 128 make 256 and fail against the limit of 255 for one part.
    QString name;
    bool installable;
};

// Folders of these lengths in letters of one byte, joined by '/'.
QString partsOf(std::initializer_list<int> lengths) {
    QStringList parts;
    for (const int length : lengths)
        parts << QString(length, QLatin1Char('p'));
    // Each '/' counts towards the whole length. {255, 255, 255, 254, 1} is 1020 letters and 4
    // separators, 1024 bytes in all. With 255 in fourth place it is 1025, where every part is
    // still within its own limit and only the total is too long.
    return parts.join('/');
}

class InstallableName : public ::testing::TestWithParam<InstallableCase> {};

// Stricter than isSafeName: "./readme.txt" is safe there, but "./tada.wav" is not installable
// here.
TEST_P(InstallableName, AgreedByPublisherAndUpdater) {
    EXPECT_EQ(isInstallableName(GetParam().name), GetParam().installable);
}

// Reserved names are refused at the top of the app folder in any letter case, yet
// "sounds/data.dat" is an ordinary file. Windows drops trailing dots and blanks, so "data.dat."
// would open data.dat. It can also reach a long name through its short form, which is why '~'
// followed by a digit is refused while "tada~new.wav" passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallableName,
    ::testing::Values(
        InstallableCase{"plain", "tada.wav", true},
        InstallableCase{"new_folders", "maps/de/dust.bsp", true},
        InstallableCase{"blank_inside", "my file.txt", true},
        InstallableCase{"settings_in_a_folder", "sounds/data.dat", true},
        InstallableCase{"site_ini", "site.ini", true},
        InstallableCase{"part_of_255_bytes", QString(255, 'a'), true},
        InstallableCase{"part_of_256_bytes", QString(256, 'a'), false},
        InstallableCase{"127_two_byte_letters", QString(127, QChar(0x10D)), true},
        InstallableCase{"128_two_byte_letters", QString(128, QChar(0x10D)), false},
        InstallableCase{"name_of_1024_bytes", partsOf({255, 255, 255, 254, 1}), true},
        InstallableCase{"name_of_1025_bytes", partsOf({255, 255, 255, 255, 1}), false},
        InstallableCase{"climbing", "../x", false}, InstallableCase{"absolute", "/x", false},
        InstallableCase{"settings", "data.dat", false},
        InstallableCase{"state_in_capitals", "UPDATE.DAT", false},
        InstallableCase{"serial_file", "release.dat", false},
        InstallableCase{"manifest", "release.manifest", false},
        InstallableCase{"the_list", "list.inf", false},
        InstallableCase{"vacant_marker", "N/A", false},
        InstallableCase{"staging_area", ".vorbix-staging/new0", false},
        InstallableCase{"staging_area_by_backslash", ".VORBIX-STAGING\\journal", false},
        InstallableCase{"staging_lock", ".vorbix-staging.lock", false},
        InstallableCase{"line_separator", QString::fromUtf8("a\u2028b"), false},
        InstallableCase{"paragraph_separator", QString::fromUtf8("a\u2029b"), false},
        InstallableCase{"carriage_return", "a\rb", false}, InstallableCase{"tab", "a\tb", false},
        InstallableCase{"next_line", QString::fromUtf8("a\u0085b"), false},
        InstallableCase{"right_to_left_override", QString::fromUtf8("a\u202Eb"), false},
        // Only the one canonical spelling: any other could name a reserved file.
        InstallableCase{"settings_after_a_dot_part", "./data.dat", false},
        InstallableCase{"serial_file_after_a_dot_part", "./release.dat", false},
        InstallableCase{"settings_after_a_backslash_dot_part", ".\\data.dat", false},
        InstallableCase{"settings_through_a_folder_and_back", "a/../data.dat", false},
        InstallableCase{"settings_in_mixed_case", "Data.DAT", false},
        InstallableCase{"settings_with_a_trailing_dot", "data.dat.", false},
        InstallableCase{"settings_with_a_trailing_blank", "data.dat ", false},
        InstallableCase{"settings_after_a_leading_slash_pair", "//data.dat", false},
        InstallableCase{"short_name", "RELEAS~1.MAN", false},
        InstallableCase{"short_name_of_a_folder", "VORBIX~1/journal", false},
        InstallableCase{"plain_name_after_a_dot_part", "./tada.wav", false},
        InstallableCase{"empty_part", "sounds//tada.wav", false},
        InstallableCase{"trailing_slash", "sounds/", false},
        InstallableCase{"folder_with_a_trailing_dot", "sounds./tada.wav", false},
        InstallableCase{"backslash_inside", "sounds\\tada.wav", false},
        InstallableCase{"dots_inside", "a..b.txt", true},
        InstallableCase{"tilde_without_a_digit", "tada~new.wav", true}),
    label<InstallableCase>);

TEST(PrintableName, ShowsWhatBreaksALineAsReplacementCharacters) {
    // Each such character becomes one U+FFFD, so \r followed by U+202E gives two. Left as it is,
    // U+2028 could make "ERROR: y" look like a log line of its own.
    EXPECT_EQ(printableName(QString::fromUtf8("x\u2028ERROR: y\u2029z\r\u202Ew")),
              QString::fromUtf8("x\uFFFDERROR: y\uFFFDz\uFFFD\uFFFDw"));
    // Accented letters, blanks, digits and '/' are harmless in a line and must come out unchanged.
    EXPECT_EQ(printableName(QString::fromUtf8("zvuky/\u010D\u00E1st 2.wav")),
              QString::fromUtf8("zvuky/\u010D\u00E1st 2.wav"));
}

TEST(ExecuteBits, ForEveryoneWhoMayReadOrNone) {
    using P = QFileDevice;
    // Mode 640: the owner reads and writes, the group reads, others have nothing. Turning
    // execution on gives 750, since others may not read and so get no execute bit.
    const P::Permissions rwr = P::ReadOwner | P::WriteOwner | P::ReadGroup;
    EXPECT_EQ(withExecuteBits(rwr, true), rwr | P::ExeOwner | P::ExeGroup);
    // Turning it off clears the execute bits wherever they are, here also the one for others, who
    // have no read bit.
    EXPECT_EQ(withExecuteBits(rwr | P::ExeOwner | P::ExeOther, false), rwr);
    // An owner who may write but not read gets no execute bit: the read bit alone decides.
    EXPECT_EQ(withExecuteBits(P::WriteOwner, true), P::WriteOwner);
}

TEST(Vacant, OnlyTheExactMarker) {
    EXPECT_TRUE(isVacant("N/A"));
    // Nothing is trimmed or folded here, so "N/A " with a blank is not the marker, and neither is
    // the empty string.
    for (const char *name : {"n/a", "N/a", "N/A ", " N/A", "", "NA"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isVacant(QString::fromLatin1(name)));
    }
}

} // namespace
} // namespace vorbix::update_files
