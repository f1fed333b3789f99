// The release manifest's text form, the serial file, and the rules by which the
// updater holds a signed manifest against the release it came with.

#include "common/release_manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <gtest/gtest.h>

namespace vorbix::release_manifest {
namespace {

// Each digest is 64 hex digits for 32 bytes, in lower case, since the parser refuses upper case.
const QByteArray DigestA = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const QByteArray DigestB = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The hex must not decode to more bytes than a Digest holds, as std::copy checks no bounds.
signature::Digest digestOf(const QByteArray &hex) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    signature::Digest digest{};
    std::copy(bytes.begin(), bytes.end(), digest.begin());
    return digest;
}

// Slot lines 0 to 17: the given ones, "N/A" for the rest.
QByteArray slotLines(const std::map<int, QByteArray> &given) {
    QByteArray lines;
    // All 18 lines come out whatever is given, so a test can change a single slot and leave the
    // rest valid. A slot number outside 0 to 17 is passed over silently.
    for (int slot = 0; slot < 18; ++slot) {
        lines += "file" + QByteArray::number(slot) + '=' +
                 (given.contains(slot) ? given.at(slot) : QByteArray("N/A")) + '\n';
    }
    return lines;
}

// Stops where the optional expires line would go, so a test can add either that line or the slots.
const QByteArray Head = "Vorbix release manifest 1\nversion=1.8.4\nserial=7\n";
// Mode, size, digest and name, one space apart; x marks an executable and comes back as true in
// the FileEntry.
const QByteArray Program = "x 1234 " + DigestA + " Vorbix";
// The name is the rest of the line, spaces included, and a size of 0 is valid.
const QByteArray Readme = "- 0 " + DigestB + " docs/read me.txt";

TEST(ManifestText, ParsesEveryFieldOfAFullManifest) {
    const QByteArray text = "Vorbix release manifest 1\nversion=1.8.4 beta\nserial=42\n"
                            "expires=2027-01-31T12:30:05Z\n" +
                            slotLines({{0, Program}, {5, Readme}});
    const auto manifest = parse(text);
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->version, "1.8.4 beta");
    EXPECT_EQ(manifest->serial, 42u);
    ASSERT_TRUE(manifest->expires.has_value());
    // The Z at the end of the text means UTC, so the expected time is built in UTC as well.
    EXPECT_EQ(*manifest->expires,
              QDateTime(QDate(2027, 1, 31), QTime(12, 30, 5), QTimeZone::utc()));
    EXPECT_EQ(manifest->files[0], (FileEntry{"Vorbix", 1234, digestOf(DigestA), true}));
    EXPECT_EQ(manifest->files[5], (FileEntry{"docs/read me.txt", 0, digestOf(DigestB), false}));
    // A sample of the N/A slots: a vacant slot holds no entry at all, rather than an entry with an
    // empty name.
    for (int slot : {1, 2, 3, 4, 6, 17})
        EXPECT_FALSE(manifest->files[slot].has_value()) << slot;
    EXPECT_EQ(format(*manifest), text) << "the publisher writes exactly what the updater reads";
}

TEST(ManifestText, ExpiryIsOptional) {
    const auto manifest = parse(Head + slotLines({}));
    ASSERT_TRUE(manifest.has_value());
    EXPECT_FALSE(manifest->expires.has_value());
    EXPECT_EQ(format(*manifest), Head + slotLines({}));
}

struct BadText {
    const char *label;
    QByteArray text;
};

class ManifestTextRefused : public ::testing::TestWithParam<BadText> {};

// parse() gives nothing rather than a partial manifest, so a caller cannot act on the good lines
// of a bad text.
TEST_P(ManifestTextRefused, AnyDeviationRejectsTheWholeManifest) {
    EXPECT_FALSE(parse(GetParam().text).has_value());
}

// Good slot lines, so that a case with a changed header can fail by its header only.
const QByteArray Slots = slotLines({{0, Program}});

// The size in size_beyond_limit is 2^40 + 1, and serial_too_long has 19 digits. misnamed_slot
// replaces file1 with its equals sign, so file10 to file17 stay as they are. nul_byte passes the
// length 4, or the name would end before its zero. The bytes c0 af are a slash stretched to two
// bytes, which UTF-8 forbids; the literal is split before b because afb would be read as one
// escape. A file named N/A could not be told from a vacant slot in the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestTextRefused,
    ::testing::Values(
        BadText{"empty", ""},
        BadText{"other_header", "Vorbix release manifest 2\nversion=1\nserial=1\n" + Slots},
        BadText{"no_version", "Vorbix release manifest 1\nserial=1\n" + Slots},
        BadText{"empty_version", "Vorbix release manifest 1\nversion=\nserial=1\n" + Slots},
        BadText{"version_after_serial",
                "Vorbix release manifest 1\nserial=1\nversion=1.8.4\n" + Slots},
        BadText{"serial_zero", "Vorbix release manifest 1\nversion=1\nserial=0\n" + Slots},
        BadText{"serial_leading_zero", "Vorbix release manifest 1\nversion=1\nserial=07\n" + Slots},
        BadText{"serial_negative", "Vorbix release manifest 1\nversion=1\nserial=-7\n" + Slots},
        BadText{"serial_blank", "Vorbix release manifest 1\nversion=1\nserial= 7\n" + Slots},
        BadText{"serial_too_long",
                "Vorbix release manifest 1\nversion=1\nserial=1000000000000000000\n" + Slots},
        BadText{"expiry_without_zone", Head + "expires=2027-01-31T12:30:05\n" + Slots},
        BadText{"expiry_not_a_date", Head + "expires=2027-02-30T12:30:05Z\n" + Slots},
        BadText{"expiry_after_slots", Head + Slots + "expires=2027-01-31T12:30:05Z\n"},
        BadText{"seventeen_slots", Head + Slots.left(Slots.lastIndexOf("file17"))},
        BadText{"nineteen_slots", Head + Slots + "file18=N/A\n"},
        BadText{"misnamed_slot", Head + slotLines({{0, "N/A"}}).replace("file1=", "fileX=")},
        BadText{"last_line_unended", Head + Slots.chopped(1)},
        BadText{"extra_blank_line", Head + Slots + "\n"},
        BadText{"windows_line_breaks", QByteArray(Head + Slots).replace("\n", "\r\n")},
        BadText{"uppercase_digest", Head + slotLines({{0, "x 1 " + DigestA.toUpper() + " a"}})},
        BadText{"short_digest", Head + slotLines({{0, "x 1 " + DigestA.chopped(1) + " a"}})},
        BadText{"unknown_mode", Head + slotLines({{0, "r 1 " + DigestA + " a"}})},
        BadText{"size_with_sign", Head + slotLines({{0, "- +1 " + DigestA + " a"}})},
        BadText{"size_beyond_limit", Head + slotLines({{0, "- 1099511627777 " + DigestA + " a"}})},
        BadText{"no_name", Head + slotLines({{0, "- 1 " + DigestA + " "}})},
        BadText{"name_is_the_vacant_marker", Head + slotLines({{0, "- 1 " + DigestA + " N/A"}})},
        BadText{"lowercase_vacant_marker", Head + slotLines({{0, "n/a"}})},
        BadText{"nul_byte", Head + slotLines({{0, "- 1 " + DigestA + QByteArray(" a\0b", 4)}})},
        // Not UTF-8: the bytes would be read as other characters than were signed.
        BadText{"version_not_utf8",
                "Vorbix release manifest 1\nversion=1.8.5\xb2\nserial=1\n" + Slots},
        BadText{"name_not_utf8", Head + slotLines({{0, "- 1 " + DigestA + " tada\xe9.wav"}})},
        BadText{"overlong_utf8_slash", Head + slotLines({{0, "- 1 " + DigestA +
                                                                 " a\xc0\xaf"
                                                                 "b"}})}),
    [](const ::testing::TestParamInfo<BadText> &tested) { return tested.param.label; });

TEST(ManifestText, LargerThanItsLimitIsRefused) {
    // The name alone is as long as the limit, so the head and the other slots push the text beyond
    // it.
    const QByteArray longName(ManifestMaxBytes, 'a');
    EXPECT_FALSE(parse(Head + slotLines({{0, "- 1 " + DigestA + ' ' + longName}})).has_value());
}

// --- the serial file -----------------------------------------------------------------

TEST(InstalledSerial, AWrittenSerialReadsBack) {
    QTemporaryDir folder;
    const QString path = folder.filePath("release.dat");
    writeInstalledSerial(path, 12);
    EXPECT_EQ(recordedSerial(path), 12u);
    // The larger of the two serials counts: a recorded 12 against a built 3 gives 12, against a
    // built 20 it gives 20.
    EXPECT_EQ(installedSerial(path, 3), 12u);
    EXPECT_EQ(installedSerial(path, 20), 20u) << "never below the built serial";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, so the Windows line breaks are part of the format on every platform.
    EXPECT_EQ(file.readAll(), "[Setting]\r\nserial=12\r\n");
}

// Whatever damaged release.dat: it records nothing, counts as the built serial, and the
// next write puts a plain file in its place.
struct DamagedSerialCase {
    const char *label;
    std::function<void(const QString &path)> damage;
};

class DamagedSerial : public ::testing::TestWithParam<DamagedSerialCase> {};

// Each kind of damage must give no recorded serial, must fall back to the built one, and must not
// keep the next write from succeeding.
TEST_P(DamagedSerial, CountsAsTheBuiltSerialAndIsWrittenAnew) {
    QTemporaryDir folder;
    const QString path = folder.filePath("release.dat");
    GetParam().damage(path);
    // No value is not the same as 0: it lets a caller tell a damaged file from a recorded number.
    EXPECT_FALSE(recordedSerial(path).has_value());
    EXPECT_EQ(installedSerial(path, 7), 7u);
    EXPECT_EQ(installedSerial(path, 0), 0u);
    writeInstalledSerial(path, 9);
    // The write must replace a link and not follow it; otherwise the file elsewhere would change
    // and the link would stay in place.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[Setting]\r\nserial=9\r\n");
}

// Returns void because ASSERT_TRUE needs that. The QFile closes at the end of the function, so the
// bytes are written out before the serial is read.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSerial,
    ::testing::Values(DamagedSerialCase{"missing",
                                        [](const QString &) {
                                        }},
                      DamagedSerialCase{"empty",
                                        [](const QString &path) {
                                            writeBytes(path, "");
                                        }},
                      DamagedSerialCase{"words",
                                        [](const QString &path) {
                                            writeBytes(path, "[Setting]\nserial=twelve\n");
                                        }},
                      DamagedSerialCase{"negative",
                                        [](const QString &path) {
                                            writeBytes(path, "[Setting]\nserial=-1\n");
                                        }},
                      DamagedSerialCase{"leading_zero",
                                        [](const QString &path) {
                                            // Refused rather than read as 12, just as the manifest
                                            // refuses a serial with a leading zero.
                                            writeBytes(path, "[Setting]\nserial=012\n");
                                        }},
                      DamagedSerialCase{"no_key",
                                        [](const QString &path) {
                                            writeBytes(path, "[Setting]\n");
                                        }},
                      DamagedSerialCase{"folder",
                                        [](const QString &path) {
                                            // With a file inside, the folder cannot be taken away
                                            // as an empty one could; the write has to clear its
                                            // contents too.
                                            QDir().mkpath(path + "/inside");
                                            writeBytes(path + "/inside/x", "x");
                                        }},
                      DamagedSerialCase{"dangling_link",
                                        [](const QString &path) {
                                            // QFile::link makes the second path point to the
                                            // first, which does not exist. A plain existence check
                                            // follows the link and reports nothing there, although
                                            // the name is taken.
                                            QFile::link(path + ".gone", path);
                                        }},
                      // A link that leads to a good serial file counts as damaged too: the serial
                      // must be the app folder's own.
                      DamagedSerialCase{"link_to_a_serial",
                                        [](const QString &path) {
                                            writeBytes(path + ".elsewhere",
                                                       "[Setting]\r\nserial=99\r\n");
                                            QFile::link(path + ".elsewhere", path);
                                        }}),
    [](const auto &test) { return std::string(test.param.label); });

// --- the manifest against its release ---------------------------------------------------

struct ReleaseCase {
    const char *label;
    // The serial already in place. The manifest in the test has 7, so 8 here makes it the older
    // release.
    quint64 installed;
    std::optional<QString> version;   // of version.inf; nothing: no version.inf
    std::map<int, QString> listed;    // of list.inf; the rest "N/A"
    std::optional<Mismatch> expected; // nothing: accepted
};

class ManifestAgainstRelease : public ::testing::TestWithParam<ReleaseCase> {};

// One fixed manifest is held against a varying release: serial 7, Vorbix in slot 0, readme.txt in
// slot 3. A new row changes the release side only.
TEST_P(ManifestAgainstRelease, AcceptsOnlyWhatTheManifestBinds) {
    const ReleaseCase &c = GetParam();
    Manifest manifest;
    manifest.version = "1.8.4";
    manifest.serial = 7;
    manifest.expires = QDateTime(QDate(2027, 1, 31), QTime(0, 0), QTimeZone::utc());
    manifest.files[0] = FileEntry{"Vorbix", 10, digestOf(DigestA), true};
    manifest.files[3] = FileEntry{"readme.txt", 5, digestOf(DigestB), false};
    std::array<QString, 18> names;
    // Unlisted slots must say N/A like those of list.inf; left alone they would be empty strings.
    names.fill("N/A");
    for (const auto &[slot, name] : c.listed)
        names[slot] = name;
    // One second before the manifest expires, so the date decides none of the rows.
    const QDateTime now(QDate(2027, 1, 30), QTime(23, 59, 59), QTimeZone::utc());
    EXPECT_EQ(checkRelease(manifest, c.installed, now, c.version, names), c.expected);
}

// Installed serials 6 and 7 both pass against the manifest's 7, so the same release may be
// installed again, and 8 is refused. A missing version.inf skips the version check alone; the
// serial and the list still have to fit. The list must agree slot by slot in both directions:
// partial_list lacks readme.txt, while old.dll in slot 4 is one file too many. The right name in
// slot 4 instead of 3 is a mismatch, and so is vorbix for Vorbix.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestAgainstRelease,
    ::testing::Values(
        ReleaseCase{"fits", 6, "1.8.4", {{0, "Vorbix"}, {3, "readme.txt"}}, std::nullopt},
        ReleaseCase{
            "same_serial_again", 7, "1.8.4", {{0, "Vorbix"}, {3, "readme.txt"}}, std::nullopt},
        ReleaseCase{
            "older_serial", 8, "1.8.4", {{0, "Vorbix"}, {3, "readme.txt"}}, Mismatch::OlderSerial},
        ReleaseCase{"other_version",
                    0,
                    "1.8.5",
                    {{0, "Vorbix"}, {3, "readme.txt"}},
                    Mismatch::OtherVersion},
        ReleaseCase{"version_inf_without_ver",
                    0,
                    "n/a",
                    {{0, "Vorbix"}, {3, "readme.txt"}},
                    Mismatch::OtherVersion},
        ReleaseCase{"version_inf_missing",
                    6,
                    std::nullopt,
                    {{0, "Vorbix"}, {3, "readme.txt"}},
                    std::nullopt},
        ReleaseCase{"version_inf_missing_older_serial",
                    8,
                    std::nullopt,
                    {{0, "Vorbix"}, {3, "readme.txt"}},
                    Mismatch::OlderSerial},
        ReleaseCase{"version_inf_missing_other_list",
                    6,
                    std::nullopt,
                    {{0, "Vorbix"}},
                    Mismatch::OtherList},
        ReleaseCase{"partial_list", 0, "1.8.4", {{0, "Vorbix"}}, Mismatch::OtherList},
        ReleaseCase{"file_in_another_slot",
                    0,
                    "1.8.4",
                    {{0, "Vorbix"}, {4, "readme.txt"}},
                    Mismatch::OtherList},
        ReleaseCase{"file_of_another_release",
                    0,
                    "1.8.4",
                    {{0, "Vorbix"}, {3, "readme.txt"}, {4, "old.dll"}},
                    Mismatch::OtherList},
        ReleaseCase{"name_in_other_case",
                    0,
                    "1.8.4",
                    {{0, "vorbix"}, {3, "readme.txt"}},
                    Mismatch::OtherList}),
    [](const ::testing::TestParamInfo<ReleaseCase> &tested) { return tested.param.label; });

TEST(ManifestAgainstRelease, ExpiresAtItsSecond) {
    Manifest manifest;
    manifest.version = "1.8.4";
    manifest.serial = 1;
    manifest.expires = QDateTime(QDate(2027, 1, 31), QTime(0, 0), QTimeZone::utc());
    std::array<QString, 18> names;
    // The manifest lists no files, so a list of nothing but N/A fits it and only the time can
    // decide.
    names.fill("N/A");
    const QDateTime before(QDate(2027, 1, 30), QTime(23, 59, 59), QTimeZone::utc());
    const QDateTime at(QDate(2027, 1, 31), QTime(0, 0), QTimeZone::utc());
    // The same moment in another zone is the same moment.
    const QDateTime atInPrague(QDate(2027, 1, 31), QTime(1, 0), QTimeZone("Europe/Prague"));
    EXPECT_EQ(checkRelease(manifest, 0, before, "1.8.4", names), std::nullopt);
    // The moment of expiry already counts as expired; the last accepted second is the one before
    // it.
    EXPECT_EQ(checkRelease(manifest, 0, at, "1.8.4", names), Mismatch::Expired);
    // In January Prague is one hour ahead of UTC, so 1:00 there is 0:00 UTC. Comparing the clock
    // readings instead of the moments would be an hour off.
    EXPECT_EQ(checkRelease(manifest, 0, atInPrague, "1.8.4", names), Mismatch::Expired);
}

} // namespace
} // namespace vorbix::release_manifest
