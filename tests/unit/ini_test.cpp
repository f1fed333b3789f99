// Private-profile files: what reads return, the exact bytes that writes leave, and
// failures that leave the file as it was.

#include "tests/unit/ini_test.h"

#include "common/ini_file.h"
#include "common/windows1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>

namespace vorbix {
namespace {

using namespace ini_test;

// ---- the windows-1250 code page -----------------------------------------------------

TEST(Windows1250, EveryByteIsOneCharacterAndEncodesBack) {
    // Bytes go in by rising value, so the index of a character in the decoded text is the number
    // of its byte.
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const QString text = windows1250::decode(all);
    // Stops the test on a wrong length, since the lookups below index up to 0xFF.
    ASSERT_EQ(text.size(), 256);
    // The lower half reads as ASCII: 0x41 to 0x43 are A to C.
    EXPECT_EQ(text.mid(0x41, 3), "ABC");
    // The corners of the upper half, and the five bytes the code page leaves out.
    const std::pair<int, char16_t> corners[] = {
        {0x80, u'€'},      {0x8A, u'Š'},      {0x9E, u'ž'},      {0xA0, u'\u00A0'},
        {0xA1, u'ˇ'},      {0xC8, u'Č'},      {0xD8, u'Ř'},      {0xF9, u'ů'},
        {0xFF, u'˙'},      {0x81, u'\u0081'}, {0x83, u'\u0083'}, {0x88, u'\u0088'},
        {0x90, u'\u0090'}, {0x98, u'\u0098'}};
    for (const auto &[byte, character] : corners)
        EXPECT_EQ(text.at(byte).unicode(), character) << std::hex << byte;
    // encode returns an optional, so a single character without a byte would fail this as well as
    // a wrong byte would.
    EXPECT_EQ(windows1250::encode(text), all);
}

TEST(Windows1250, CharactersOutsideHaveNoBytes) {
    EXPECT_EQ(windows1250::encode(QString::fromUtf8("Příliš žluťoučký kůň")),
              QByteArray("P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2"));
    // à (U+00E0) is a Western letter: its byte there is ŕ.
    for (const char *outside : {"Ж", "a\u00E0", "日", "\U0001F600"})
        EXPECT_EQ(windows1250::encode(QString::fromUtf8(outside)), std::nullopt) << outside;
}

// ---- reads ---------------------------------------------------------------------

struct ReadCase {
    // Becomes part of the gtest name through the generator at the end of the list, so it must be
    // unique in the list and made of letters, digits and underscores.
    const char *label;
    // Raw bytes of the file, in whatever encoding the case is about; section and key below are
    // UTF-8 and get decoded before the call.
    QByteArray content;
    const char *section;
    const char *key;
    QString defaultValue;
    // Equals defaultValue where the key must not be found, except where the default itself gets
    // trimmed or cut.
    QString expected;
};

// IniTest is a plain fixture that TEST_F uses too, so the parameter comes in through
// WithParamInterface and not through TestWithParam.
class IniRead : public IniTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniRead, ReturnsTheValueOrTheDefault) {
    const ReadCase &c = GetParam();
    writeBytes(pathOf("data.dat"), c.content);
    // Both sides are compared as UTF-8 std::string, which gtest prints as text when they differ.
    EXPECT_EQ(IniFile(pathOf("data.dat"))
                  .read(QString::fromUtf8(c.section), QString::fromUtf8(c.key), c.defaultValue)
                  .toStdString(),
              c.expected.toStdString());
}

// No case stores this word as a value, so getting it back proves that the key was not found. That
// is how an empty value, which reads as "", stays apart from a missing one.
const QString Dflt = QStringLiteral("default");

// Lengths count UTF-16 units and the limit is 2047. Quotes go first: a quoted value of 2047
// letters is 2049 units long with its quotes and still survives whole. 2046 letters and an emoji
// of two units make 2048; cutting at 2047 would halve the emoji, so 2046 remain. A section name
// found twice is searched only at its first place, even if the key stands in the second. Literals
// such as "\xC8" "e\x9A" are split because a hex escape would swallow a following e as one more
// digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"plain", "[Setting]\r\nver=1.8.4\r\n", "Setting", "ver", Dflt, "1.8.4"},
        ReadCase{"names_ignore_case", "[sETTING]\r\nVeR=1\r\n", "Setting", "ver", Dflt, "1"},
        ReadCase{"values_keep_case", "[Setting]\r\nready=TRUE\r\n", "Setting", "ready", Dflt,
                 "TRUE"},
        ReadCase{"blanks_around_names_and_value", "  [ Setting ]  \r\n\t ver \t=  1.8.3 \t\r\n",
                 " Setting ", "ver ", Dflt, "1.8.3"},
        ReadCase{"empty_value_is_not_missing", "[Setting]\r\nver=\r\n", "Setting", "ver", Dflt, ""},
        ReadCase{"blank_value_is_empty", "[Setting]\r\nver=   \r\n", "Setting", "ver", Dflt, ""},
        ReadCase{"equals_inside_value", "[S]\r\nurl=a=b=c\r\n", "S", "url", Dflt, "a=b=c"},
        ReadCase{"missing_section", "[Other]\r\nver=1\r\n", "Setting", "ver", Dflt, Dflt},
        ReadCase{"missing_key", "[Setting]\r\nver=1\r\n", "Setting", "new1", Dflt, Dflt},
        ReadCase{"key_of_another_section", "[Setting]\r\n[Sounds]\r\nenabled=0\r\n", "Setting",
                 "enabled", Dflt, Dflt},
        ReadCase{"key_before_any_section", "ver=1\r\n[Setting]\r\n", "Setting", "ver", Dflt, Dflt},
        ReadCase{"empty_file", "", "Setting", "ver", Dflt, Dflt},
        ReadCase{"double_quotes_dropped", "[S]\r\nk=\" spaced out \"\r\n", "S", "k", Dflt,
                 " spaced out "},
        ReadCase{"single_quotes_dropped", "[S]\r\nk='x'\r\n", "S", "k", Dflt, "x"},
        ReadCase{"empty_quotes", "[S]\r\nk=\"\"\r\n", "S", "k", Dflt, ""},
        ReadCase{"mismatched_quotes_kept", "[S]\r\nk=\"x'\r\n", "S", "k", Dflt, "\"x'"},
        ReadCase{"lone_quote_kept", "[S]\r\nk=\"\r\n", "S", "k", Dflt, "\""},
        ReadCase{"only_outer_pair_dropped", "[S]\r\nk=\"a\" \"b\"\r\n", "S", "k", Dflt, "a\" \"b"},
        ReadCase{"inner_quotes_kept", "[S]\r\nk=say \"hi\"\r\n", "S", "k", Dflt, "say \"hi\""},
        ReadCase{"comment_is_no_key", "[S]\r\n;k=1\r\n  ; k=2\r\n", "S", "k", Dflt, Dflt},
        ReadCase{"comment_before_key", "[S]\r\n; about k\r\nk=1\r\n", "S", "k", Dflt, "1"},
        ReadCase{"line_without_equals_is_no_key", "[S]\r\nk\r\n", "S", "k", Dflt, Dflt},
        ReadCase{"first_duplicate_key_wins", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", Dflt, "1"},
        ReadCase{"first_duplicate_section_wins", "[S]\r\na=1\r\n[T]\r\n[s]\r\nk=2\r\n", "S", "k",
                 Dflt, Dflt},
        ReadCase{"text_after_header", "[S] ; main\r\nk=1\r\n", "S", "k", Dflt, "1"},
        ReadCase{"unclosed_header_is_no_section", "[S\r\nk=1\r\n", "S", "k", Dflt, Dflt},
        ReadCase{"lf_endings", "[S]\nk=1\nj=2\n", "S", "j", Dflt, "2"},
        ReadCase{"cr_endings", "[S]\rk=1\rj=2\r", "S", "j", Dflt, "2"},
        ReadCase{"no_final_line_break", "[S]\r\nk=last", "S", "k", Dflt, "last"},
        ReadCase{"utf8_byte_order_mark", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k", Dflt, "1"},
        ReadCase{"non_ascii_path", "[Setting]\r\ncsloc=C:\\Hry\\Čeština\\hl.exe\r\n", "Setting",
                 "csloc", Dflt, QString::fromUtf8("C:\\Hry\\Čeština\\hl.exe")},
        ReadCase{"non_ascii_names_ignore_case", "[NASTAVENÍ]\r\nCESTA=x\r\n", "nastavení", "cesta",
                 Dflt, "x"},
        ReadCase{"ctrl_z_after_value", "[Setting]\r\nver=1.8.3\x1A", "Setting", "ver", Dflt,
                 "1.8.3"},
        ReadCase{"ctrl_z_around_names_and_value",
                 "\x1A[\x1ASetting\x1A]\r\n\x1Aver\x1A=\x1A"
                 "1.8.3\x1A\x1A\r\n\x1A",
                 "Setting", "ver", Dflt, "1.8.3"},
        ReadCase{"ctrl_z_inside_value_kept",
                 "[S]\r\nk=a\x1A"
                 "b\r\n",
                 "S", "k", Dflt,
                 "a\x1A"
                 "b"},
        // Written by a Czech Windows: windows-1250 (C8 e 9A t i n a is "Čeština").
        ReadCase{"windows_1250_value",
                 "[Setting]\r\ncsloc=C:\\Hry\\\xC8"
                 "e\x9Atina\\hl.exe\r\n",
                 "Setting", "csloc", Dflt, QString::fromUtf8("C:\\Hry\\Čeština\\hl.exe")},
        ReadCase{"windows_1250_names_ignore_case", "[Nastaven\xED]\r\nCESTA_\xC8=x\r\n",
                 "NASTAVENÍ", "cesta_č", Dflt, "x"},
        ReadCase{"windows_1250_whole_upper_half",
                 "[S]\r\nk=\x80\x8A\x8C\x8D\x8E\x8F\x9A\x9C\x9D\x9E\x9F\xA3\xA5\xB9\xBC\xBE\xC8"
                 "\xCC\xD8\xD9\xE8\xEC\xF8\xF9\xFD\xFF\r\n",
                 "S", "k", Dflt, QString::fromUtf8("€ŠŚŤŽŹšśťžźŁĄąĽľČĚŘŮčěřůý˙")},
        // The five bytes the code page leaves out stand for the controls of their number.
        ReadCase{"windows_1250_undefined_bytes", "[S]\r\nk=x\x81\x83\x88\x90\x98\r\n", "S", "k",
                 Dflt, QString::fromUtf16(u"x\u0081\u0083\u0088\u0090\u0098")},
        // Each line on its own: a UTF-8 line among windows-1250 lines stays UTF-8.
        ReadCase{"utf8_line_in_windows_1250_file", "[S]\r\na=\xC8\r\nb=\xC4\x8C\r\n", "S", "b",
                 Dflt, QString::fromUtf8("Č")},
        ReadCase{"windows_1250_line_in_utf8_file", "[S]\r\nb=\xC4\x8C\r\na=\xC8\r\n", "S", "a",
                 Dflt, QString::fromUtf8("Č")},
        // Bytes that are well-formed UTF-8 read as UTF-8 ("á", not "Ăˇ").
        ReadCase{"utf8_wins_where_both_read", "[S]\r\nk=\xC3\xA1\r\n", "S", "k", Dflt,
                 QString::fromUtf8("á")},
        // Overlong forms, surrogates and cut sequences are no UTF-8.
        ReadCase{"overlong_utf8_is_windows_1250", "[S]\r\nk=\xC0\xAF\r\n", "S", "k", Dflt,
                 QString::fromUtf8("ŔŻ")},
        ReadCase{"surrogate_in_utf8_is_windows_1250", "[S]\r\nk=\xED\xA0\x80\r\n", "S", "k", Dflt,
                 QString::fromUtf8("í\u00a0€")},
        ReadCase{"cut_utf8_sequence_is_windows_1250", "[S]\r\nk=\xC4\r\n", "S", "k", Dflt,
                 QString::fromUtf8("Ä")},
        ReadCase{"default_loses_trailing_blanks", "", "S", "k", "cesta  \t", "cesta"},
        ReadCase{"default_keeps_leading_blanks", "", "S", "k", "  cesta", "  cesta"},
        ReadCase{"value_of_2047_kept", "[S]\r\nk=" + QByteArray(2047, 'v') + "\r\n", "S", "k", Dflt,
                 QString(2047, 'v')},
        ReadCase{"value_cut_to_2047", "[S]\r\nk=" + QByteArray(5000, 'v') + "\r\n", "S", "k", Dflt,
                 QString(2047, 'v')},
        ReadCase{"quotes_dropped_before_cut", "[S]\r\nk=\"" + QByteArray(2047, 'v') + "\"\r\n", "S",
                 "k", Dflt, QString(2047, 'v')},
        ReadCase{"cut_never_splits_a_character",
                 "[S]\r\nk=" + QByteArray(2046, 'v') + "\xF0\x9F\x98\x80" + "\r\n", "S", "k", Dflt,
                 QString(2046, 'v')},
        ReadCase{"default_cut_to_2047", "", "S", "k", QString(3000, 'd'), QString(2047, 'd')},
        ReadCase{"html_error_page",
                 "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>\n"
                 "<body><h1>Not Found</h1><a href=\"/\">ver=2</a></body></html>\n",
                 "Setting", "ver", "1.8.3", "1.8.3"},
        ReadCase{"ten_megabyte_line_then_key",
                 QByteArray(10 << 20, 'x') + "\r\n[Setting]\r\nver=2\r\n", "Setting", "ver", Dflt,
                 "2"},
        ReadCase{"ten_megabyte_line_alone", QByteArray(10 << 20, '['), "Setting", "ver", Dflt,
                 Dflt},
        ReadCase{"ten_megabytes_without_equals", QByteArray(10 << 20, '\n') + "[Setting]\nver",
                 "Setting", "ver", Dflt, Dflt}),
    [](const ::testing::TestParamInfo<ReadCase> &tested) { return tested.param.label; });

TEST_F(IniTest, BinaryJunkReadsAsDefaults) {
    QByteArray junk(1 << 20, '\0');
    // The fixed seed yields the same bytes in each run, so a failure can be repeated.
    QRandomGenerator random(1234);
    for (char &byte : junk)
        byte = static_cast<char>(random.bounded(256));
    writeBytes(pathOf("version.inf"), junk);
    // One MiB of random bytes, zeros and line breaks among them, must neither throw nor turn up a
    // value.
    EXPECT_EQ(IniFile(pathOf("version.inf")).read("Setting", "ver", "1.8.3"), "1.8.3");
}

TEST_F(IniTest, UnreadablePlacesReadAsDefaults) {
    // Puts a folder where a file is expected, for the third path of the loop.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // In turn: no file, no parent folder, a folder in place of the file, and an empty path.
    // Reading reports none of them as an error, unlike writing, which throws IniWriteError.
    for (const QString &path :
         {pathOf("missing.dat"), pathOf("no/such/folder/data.dat"), pathOf("folder"), QString()}) {
        // Adds the path to the failure message, since the expectation in the loop is the same for
        // all four.
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(IniFile(path).read("Setting", "csloc", "cesta"), "cesta");
    }
}

// ---- writes --------------------------------------------------------------------

struct WriteCase {
    // Serves as the test name, so it has to be unique here and may hold only letters, digits and
    // underscores.
    const char *label;
    // An empty array differs from nullopt: it creates a file of zero bytes, while nullopt makes
    // the write create the file.
    std::optional<QByteArray> before; // nothing: no file
    const char *section;
    const char *key;
    QString value;
    // The complete file, not just the line that changes, so a byte altered anywhere else fails the
    // case.
    QByteArray after;
    // Can differ from value, because reading trims blanks and writing turns line breaks into
    // blanks: " v " is stored as given and reads back as "v".
    QString readBack; // what reading the key returns afterwards
};

class IniWrite : public IniTest, public ::testing::WithParamInterface<WriteCase> {};

// Each case makes one write and then checks three things: the bytes on disk, the value a read
// returns, and the content of the folder.
TEST_P(IniWrite, ChangesOnlyWhatItMust) {
    const WriteCase &c = GetParam();
    const QString path = pathOf("data.dat");
    // Without this step the folder is empty and the write starts from no file.
    if (c.before)
        writeBytes(path, *c.before);
    const IniFile file(path);
    const QString section = QString::fromUtf8(c.section);
    const QString key = QString::fromUtf8(c.key);

    file.write(section, key, c.value);

    // If the write left no file, the text "<no file>" appears in the mismatch instead of an empty
    // optional being dereferenced.
    EXPECT_EQ(shown(readBytes(path).value_or("<no file>")), shown(c.after));
    // The default "<missing>" occurs in no case, so a key that can't be found again is not
    // mistaken for an empty value.
    EXPECT_EQ(file.read(section, key, "<missing>").toStdString(), c.readBack.toStdString());
    // Hidden entries are listed too, so a temporary copy with a leading dot would also be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"data.dat"})
        << "nothing may be left beside the file";
}

// Lines that a write adds end in CR LF even in an LF file, while existing lines keep their
// endings. A new key goes right behind the last key of its section, ahead of blank lines and
// comments. On an existing line the text behind the equals sign is replaced up to the line break:
// "  X = old  " with "new" becomes "  X = new", so blanks behind the old value go and the one
// before it stays. A value with blanks of its own replaces that one too: "  new" gives "  X =
// new". A CR LF inside a value counts as one break and leaves one blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"new_file", std::nullopt, "Setting", "ver", "1.8.3", "[Setting]\r\nver=1.8.3\r\n",
                  "1.8.3"},
        WriteCase{"empty_file", "", "Setting", "ver", "1", "[Setting]\r\nver=1\r\n", "1"},
        // A new section follows the last line, with no blank line before it.
        WriteCase{"new_section_after_line_break", "[A]\r\nx=1\r\n", "B", "y", "2",
                  "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "2"},
        WriteCase{"new_section_without_final_line_break", "[A]\r\nx=1", "B", "y", "2",
                  "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "2"},
        WriteCase{"new_section_after_empty_line", "[A]\r\nx=1\r\n\r\n", "B", "y", "2",
                  "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "2"},
        WriteCase{"new_section_after_lf_file", "[A]\nx=1\n", "B", "y", "2",
                  "[A]\nx=1\n[B]\r\ny=2\r\n", "2"},
        WriteCase{"new_section_after_comment", "[A]\r\nx=1\r\n; end", "B", "y", "2",
                  "[A]\r\nx=1\r\n; end\r\n[B]\r\ny=2\r\n", "2"},
        WriteCase{"new_section_names_trimmed", std::nullopt, " Sounds ", " enabled ", "0",
                  "[Sounds]\r\nenabled=0\r\n", "0"},
        WriteCase{"new_key_after_last_key_before_blank_lines", "[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n",
                  "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n", "2"},
        WriteCase{"new_key_in_section_without_keys", "[A]\r\n[B]\r\nz=3\r\n", "A", "y", "2",
                  "[A]\r\ny=2\r\n[B]\r\nz=3\r\n", "2"},
        WriteCase{"new_key_after_unterminated_last_line", "[A]\r\nx=1", "A", "y", "2",
                  "[A]\r\nx=1\r\ny=2\r\n", "2"},
        WriteCase{"new_key_after_unterminated_header", "[A]", "A", "y", "2", "[A]\r\ny=2\r\n", "2"},
        WriteCase{"new_key_before_trailing_comment", "[A]\r\nx=1\r\n; the end\r\n", "A", "y", "2",
                  "[A]\r\nx=1\r\ny=2\r\n; the end\r\n", "2"},
        WriteCase{"new_key_in_cr_file", "[A]\rx=1\r", "A", "y", "2", "[A]\rx=1\ry=2\r\n", "2"},
        WriteCase{"new_key_goes_to_first_duplicate_section", "[A]\r\nx=1\r\n[A]\r\nz=3\r\n", "a",
                  "y", "2", "[A]\r\nx=1\r\ny=2\r\n[A]\r\nz=3\r\n", "2"},
        WriteCase{"existing_key_keeps_lf", "[A]\nx=1\ny=2\n", "A", "x", "9", "[A]\nx=9\ny=2\n",
                  "9"},
        WriteCase{"existing_key_keeps_crlf_and_last_line", "[A]\r\nx=1", "A", "x", "9",
                  "[A]\r\nx=9", "9"},
        WriteCase{"existing_key_keeps_spelling_and_indent", "[a]\r\n  X = old  \r\n", "A", "x",
                  "new", "[a]\r\n  X = new\r\n", "new"},
        WriteCase{"existing_empty_value", "[A]\r\nx=\r\n", "A", "x", "5", "[A]\r\nx=5\r\n", "5"},
        WriteCase{"existing_quoted_value", "[A]\r\nx=\"old\"\r\n", "A", "x", "new",
                  "[A]\r\nx=new\r\n", "new"},
        WriteCase{"first_duplicate_key_only", "[A]\r\nx=1\r\nx=2\r\n", "A", "x", "9",
                  "[A]\r\nx=9\r\nx=2\r\n", "9"},
        WriteCase{"same_value_same_bytes", "[A]\r\nx=1\r\n", "A", "x", "1", "[A]\r\nx=1\r\n", "1"},
        WriteCase{"same_value_quoted", "[A]\r\nx=\"1\" \r\n", "A", "x", "1", "[A]\r\nx=\"1\" \r\n",
                  "1"},
        WriteCase{"same_value_before_ctrl_z", "[A]\r\nver=1.8.3\x1A", "A", "ver", "1.8.3",
                  "[A]\r\nver=1.8.3\x1A", "1.8.3"},
        WriteCase{"same_value_in_windows_1250", "[A]\r\nx=\xC8\r\n", "A", "x", "Č",
                  "[A]\r\nx=\xC8\r\n", "Č"},
        WriteCase{"ctrl_z_after_old_value_goes_with_it", "[A]\r\nver=1.8.3\x1A", "A", "ver",
                  "1.8.4", "[A]\r\nver=1.8.4", "1.8.4"},
        WriteCase{"empty_value", "[A]\r\nx=1\r\n", "A", "x", "", "[A]\r\nx=\r\n", ""},
        WriteCase{"value_blanks_written_as_given", std::nullopt, "A", "x", " v ",
                  "[A]\r\nx= v \r\n", "v"},
        WriteCase{"leading_blanks_replace_those_after_equals", "[a]\r\n  X = old\r\n", "A", "x",
                  "  new", "[a]\r\n  X =  new\r\n", "new"},
        WriteCase{"blanks_around_value_already_held", "[A]\r\nx=  v \r\n", "A", "x", "  v ",
                  "[A]\r\nx=  v \r\n", "v"},
        WriteCase{"comment_lookalike_not_rewritten", "[A]\r\n;x=1\r\n", "A", "x", "2",
                  "[A]\r\nx=2\r\n;x=1\r\n", "2"},
        WriteCase{"every_other_byte_kept",
                  "\xEF\xBB\xBF; Vorbix\n[Setting]\r\ncsloc=C:\\Hry\\Čeština\\hl.exe\r\n"
                  "garbage line\n\tcodloc = cesta \r\n[Sounds]\nenabled=1",
                  "setting", "CODLOC", "D:\\cod\\CoDMP.exe",
                  "\xEF\xBB\xBF; Vorbix\n[Setting]\r\ncsloc=C:\\Hry\\Čeština\\hl.exe\r\n"
                  "garbage line\n\tcodloc = D:\\cod\\CoDMP.exe\r\n[Sounds]\nenabled=1",
                  "D:\\cod\\CoDMP.exe"},
        WriteCase{"new_section_in_file_of_only_a_byte_order_mark", "\xEF\xBB\xBF", "A", "x", "1",
                  "\xEF\xBB\xBF[A]\r\nx=1\r\n", "1"},
        WriteCase{"line_breaks_in_value_become_blanks", "[A]\r\nx=1\r\n", "A", "x",
                  "one\r\n[Evil]\ninjected=1\rend", "[A]\r\nx=one [Evil] injected=1 end\r\n",
                  "one [Evil] injected=1 end"},
        WriteCase{"line_breaks_in_names_become_blanks", std::nullopt, "A]\r\n[B", "x\ny", "1",
                  "[A] [B]\r\nx y=1\r\n", "1"},
        // UTF-8 and ASCII files get UTF-8.
        WriteCase{"utf8_file_stays_utf8", "[S]\r\nk=\xC4\x8C\r\n", "S", "k", "Ř",
                  "[S]\r\nk=\xC5\x98\r\n", "Ř"},
        WriteCase{"ascii_file_takes_utf8", "[S]\r\nk=1\r\n", "S", "k", "Č", "[S]\r\nk=\xC4\x8C\r\n",
                  "Č"},
        // A windows-1250 file (C8 e 9A t i n a is "Čeština") gets its own code page ...
        WriteCase{"windows_1250_value",
                  "[Setting]\r\ncsloc=C:\\Hry\\\xC8"
                  "e\x9Atina\\hl.exe\r\ncodloc=cesta\r\n",
                  "Setting", "codloc", "D:\\Hry\\Příliš\\CoDMP.exe",
                  "[Setting]\r\ncsloc=C:\\Hry\\\xC8"
                  "e\x9Atina\\hl.exe\r\n"
                  "codloc=D:\\Hry\\P\xF8\xEDli\x9A\\CoDMP.exe\r\n",
                  "D:\\Hry\\Příliš\\CoDMP.exe"},
        WriteCase{"windows_1250_new_key", "[Setting]\r\ncsloc=\xC8\r\n", "Setting", "ut",
                  "C:\\Žluťoučký\\ut.exe",
                  "[Setting]\r\ncsloc=\xC8\r\nut=C:\\\x8Elu\x9Dou\xE8k\xFD\\ut.exe\r\n",
                  "C:\\Žluťoučký\\ut.exe"},
        WriteCase{"windows_1250_new_section", "[Setting]\r\ncsloc=\xC8\r\n", "Nastavení", "cesta",
                  "č", "[Setting]\r\ncsloc=\xC8\r\n[Nastaven\xED]\r\ncesta=\xE8\r\n", "č"},
        WriteCase{"windows_1250_name_found_and_kept", "[S]\r\ncesta_\xE8=old\r\n", "s", "CESTA_Č",
                  "new", "[S]\r\ncesta_\xE8=new\r\n", "new"},
        WriteCase{"windows_1250_undefined_byte_written_back", "[S]\r\na=\x81\r\nk=1\r\n", "S", "k",
                  QString(QChar(0x90)), "[S]\r\na=\x81\r\nk=\x90\r\n", QString(QChar(0x90))},
        // ... unless a character has no byte there, or the bytes would read as UTF-8
        // (C8 8A is also the UTF-8 of U+020A): then the line is UTF-8.
        WriteCase{"windows_1250_file_character_outside", "[S]\r\na=\xC8\r\nk=cesta\r\n", "S", "k",
                  "D:\\Игры\\x.exe",
                  "[S]\r\na=\xC8\r\nk=D:\\\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\\x.exe\r\n",
                  "D:\\Игры\\x.exe"},
        WriteCase{"windows_1250_bytes_that_read_as_utf8", "[S]\r\na=\xC8\r\nk=1\r\n", "S", "k",
                  "ČŠ", "[S]\r\na=\xC8\r\nk=\xC4\x8C\xC5\xA0\r\n", "ČŠ"},
        WriteCase{"windows_1250_name_goes_utf8_with_its_value", "[S]\r\ncesta_\xE8=old\r\n", "S",
                  "cesta_č", "Ж", "[S]\r\ncesta_\xC4\x8D=\xD0\x96\r\n", "Ж"}),
    [](const ::testing::TestParamInfo<WriteCase> &tested) { return tested.param.label; });

// Complements the byte comparison of the table by asking the reader whether the text in the value
// took effect.
TEST_F(IniTest, InjectedLineBreakCreatesNoSectionOrKey) {
    const IniFile file(pathOf("data.dat"));
    file.write("Setting", "csloc", "x\r\n[Sounds]\r\nenabled=0");
    // The injected text says 0 and the default is 1, so 1 shows that no [Sounds] section came into
    // being.
    EXPECT_EQ(file.read("Sounds", "enabled", "1"), "1");
}

// Starts without a file and covers what single writes don't: sections and keys that earlier calls
// created must be found by later ones.
TEST_F(IniTest, SuccessiveWritesBuildTheSettingsFile) {
    const IniFile file(pathOf("data.dat"));
    file.write("Setting", "csloc", "C:\\hl.exe");
    file.write("Sounds", "enabled", "0");
    // [Sounds] already follows by now, so the key has to be inserted in the middle of the file,
    // behind csloc.
    file.write("Setting", "first", "false");
    file.write("Transparency", "enabled", "1");
    // Replaces the 0 written above in its place; a second enabled line would show in the bytes
    // below.
    file.write("Sounds", "enabled", "1");
    // Sections stand in the order of their first write, and keys in the order in which they joined
    // their section.
    EXPECT_EQ(shown(*readBytes(file.path())),
              shown("[Setting]\r\ncsloc=C:\\hl.exe\r\nfirst=false\r\n"
                    "[Sounds]\r\nenabled=1\r\n[Transparency]\r\nenabled=1\r\n"));
}

// Saving the settings again and again: after the first write the file stays as it is,
// whatever blanks or quotes the value brings.
struct RepeatedWriteCase {
    // Test name as in the other tables: unique, with letters, digits and underscores only.
    const char *label;
    QByteArray before;
    // Handed over unchanged in each round, with its blanks and quotes, although a read would
    // return it without them.
    QString value;
    // Holds the value's blanks exactly once. With "  C:\\Hry\\hl.exe" there are two after the
    // equals sign, however many rounds follow.
    QByteArray after; // after one write, and after every further one
};

class IniRepeatedWrite : public IniTest, public ::testing::WithParamInterface<RepeatedWriteCase> {};

// A value with outer blanks or quotes never equals what a read returns for it. Comparing only the
// read text would therefore rewrite the line each time, and setting the new blanks behind the old
// ones would make two into four in the second round.
TEST_P(IniRepeatedWrite, FileStaysAsTheFirstWriteLeftIt) {
    const RepeatedWriteCase &c = GetParam();
    const IniFile file(pathOf("data.dat"));
    // The starting bytes are laid down once, outside the loop, so each later round works on what
    // the round before left.
    writeBytes(file.path(), c.before);
    // Round 1 makes the change; rounds 2 to 4 meet a file that already holds the value.
    for (int round = 1; round <= 4; ++round) {
        // Tells a wrong first write from one that drifts only when repeated.
        SCOPED_TRACE(round);
        file.write("Setting", "csloc", c.value);
        EXPECT_EQ(shown(readBytes(file.path()).value_or("<no file>")), shown(c.after));
    }
}

// Quotes are written as part of the value, though a read drops the outer pair. The last case
// repeats the blanks in a windows-1250 file, where Č must stay the single byte C8 in later rounds
// and not turn into UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRepeatedWrite,
    ::testing::Values(
        RepeatedWriteCase{"leading_blanks", "[Setting]\r\ncsloc=cesta\r\nfirst=false\r\n",
                          "  C:\\Hry\\hl.exe",
                          "[Setting]\r\ncsloc=  C:\\Hry\\hl.exe\r\nfirst=false\r\n"},
        RepeatedWriteCase{"leading_blanks_after_spaced_equals", "[Setting]\r\ncsloc = cesta\r\n",
                          "  C:\\hl.exe", "[Setting]\r\ncsloc =  C:\\hl.exe\r\n"},
        RepeatedWriteCase{"tab_and_trailing_blanks", "[Setting]\r\ncsloc=cesta\r\n", "\t x \t",
                          "[Setting]\r\ncsloc=\t x \t\r\n"},
        RepeatedWriteCase{"only_blanks", "[Setting]\r\ncsloc=cesta\r\n", "   ",
                          "[Setting]\r\ncsloc=   \r\n"},
        RepeatedWriteCase{"quoted", "[Setting]\r\ncsloc=cesta\r\n", "\"C:\\hl.exe\"",
                          "[Setting]\r\ncsloc=\"C:\\hl.exe\"\r\n"},
        RepeatedWriteCase{"new_key_with_leading_blanks", "[Setting]\r\n", " \xC4\x8D",
                          "[Setting]\r\ncsloc= \xC4\x8D\r\n"},
        RepeatedWriteCase{"windows_1250_file", "[Setting]\r\na=\xC8\r\ncsloc=cesta\r\n",
                          QString::fromUtf8("  Č"), "[Setting]\r\na=\xC8\r\ncsloc=  \xC8\r\n"}),
    [](const ::testing::TestParamInfo<RepeatedWriteCase> &tested) { return tested.param.label; });

// The settings save into a data.dat that a Czech Windows wrote in windows-1250.
TEST_F(IniTest, SettingsSaveIntoAWindows1250File) {
    // The five writes below cover a value already held, a replaced one, one in another section, a
    // new section and a new key, all in one file.
    const IniFile file(pathOf("data.dat"));
    // The bytes ED, C8 and 9A are not valid UTF-8 in these places, which marks the file as
    // windows-1250 for the text that is added later.
    writeBytes(file.path(), "; Nastaven\xED klienta\r\n"
                            "[Setting]\r\n"
                            "csloc=C:\\Hry\\\xC8"
                            "e\x9Atina\\hl.exe\r\n"
                            "codloc=cesta\r\n"
                            "notshow=true\r\n"
                            "[Sounds]\r\n"
                            "enabled=1\r\n");
    // Equal to the stored path once that is decoded, so the line keeps its bytes C8 and 9A.
    file.write("Setting", "csloc", QString::fromUtf8("C:\\Hry\\Čeština\\hl.exe"));
    // The letters ř, í and š have bytes in the code page and must arrive as F8, ED and 9A, not as
    // two-byte UTF-8.
    file.write("Setting", "codloc", QString::fromUtf8("D:\\Hry\\Příliš\\CoDMP.exe"));
    file.write("Sounds", "enabled", "0");
    file.write("Transparency", "enabled", "1");
    // Comes last although [Setting] is the first section: the line must land behind notshow and
    // not at the end of the file.
    file.write("Setting", "first", "false");

    // The comment in the first line and the untouched notshow must come through byte for byte.
    EXPECT_EQ(shown(*readBytes(file.path())), shown("; Nastaven\xED klienta\r\n"
                                                    "[Setting]\r\n"
                                                    "csloc=C:\\Hry\\\xC8"
                                                    "e\x9Atina\\hl.exe\r\n"
                                                    "codloc=D:\\Hry\\P\xF8\xEDli\x9A\\CoDMP.exe\r\n"
                                                    "notshow=true\r\n"
                                                    "first=false\r\n"
                                                    "[Sounds]\r\n"
                                                    "enabled=0\r\n"
                                                    "[Transparency]\r\n"
                                                    "enabled=1\r\n"));
    // Reading back proves that old and new lines decode alike; the default "cesta" would show a
    // key that got lost.
    EXPECT_EQ(file.read("Setting", "csloc", "cesta"),
              QString::fromUtf8("C:\\Hry\\Čeština\\hl.exe"));
    EXPECT_EQ(file.read("Setting", "codloc", "cesta"),
              QString::fromUtf8("D:\\Hry\\Příliš\\CoDMP.exe"));
    // A key that no write named still has its value, and the default is the opposite word.
    EXPECT_EQ(file.read("Setting", "notshow", "false"), "true");
}

// ---- failures ------------------------------------------------------------------

QString readOnlyFile(const QString &folder) {
    // The bytes must be written before the permissions change, since afterwards this function
    // could not write them either. The stored value equals the default that the failure test reads
    // with, so its last check holds for this case as well as for those without a file.
    const QString path = folder + "/data.dat";
    writeBytes(path, "[Setting]\r\ncsloc=cesta\r\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

QString missingFolder(const QString &folder) {
    // The folder is deliberately not created: a write may create a file but not the folder above
    // it.
    return folder + "/gone/data.dat";
}

QString folderInsteadOfFile(const QString &folder) {
    // The folder takes the very name of the file, so the path exists and still can't be written as
    // a file.
    QDir().mkpath(folder + "/data.dat");
    return folder + "/data.dat";
}

// INSTANTIATE_TEST_SUITE_P in ini_linux_test.cpp names the same suite, so when both are linked
// into one program this body also runs for its folders without write bits. A new case needs only a
// function that prepares the place and returns the path.
TEST_P(IniWriteFailure, ThrowsWithThePathAndLeavesTheFileAlone) {
    // prepare sets up the obstacle inside the temporary folder of this test and returns the path
    // to write to.
    const QString path = GetParam().prepare(dir.path());
    // Taken after the preparation and before the write. As an optional it also records that there
    // was nothing to read, so a file that the failed write created would be noticed below.
    const std::optional<QByteArray> before = readBytes(path);
    try {
        IniFile(path).write("Setting", "csloc", "C:\\hl.exe");
        // FAIL returns from the test, so a write that went through isn't followed by further
        // complaints about the file.
        FAIL() << "the write succeeded";
    } catch (const IniWriteError &error) {
        // The full message is compared, so its wording and the native separators of the path are
        // part of the contract.
        EXPECT_EQ(std::string(error.what()),
                  "Unable to write to " + QDir::toNativeSeparators(path).toStdString());
        EXPECT_EQ(error.path(), QDir::toNativeSeparators(path));
    }
    // Throwing isn't enough: the content must be the same as before, with no partial write.
    EXPECT_EQ(readBytes(path), before);
    // Reading still works after the failure and gives "cesta", either from the file or as the
    // default.
    EXPECT_EQ(IniFile(path).read("Setting", "csloc", "cesta"), "cesta");
}

// These obstacles use only Qt calls; those that depend on the write bits of a folder are
// instantiated in ini_linux_test.cpp.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteFailure,
    ::testing::Values(FailureCase{"read_only_file", readOnlyFile},
                      FailureCase{"missing_folder", missingFolder},
                      FailureCase{"folder_instead_of_file", folderInsteadOfFile}),
    [](const ::testing::TestParamInfo<FailureCase> &tested) { return tested.param.label; });

TEST_F(IniTest, ErrorNamesTheFullPathOfARelativeName) {
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    try {
        // The folder gone does not exist, so the write fails; the name is relative so that the
        // error has something to complete.
        IniFile("gone/data.dat").write("A", "x", "1");
        // ADD_FAILURE carries on where FAIL would return, so the current folder is restored even
        // if the write succeeds.
        ADD_FAILURE() << "the write succeeded";
    } catch (const IniWriteError &error) {
        // The error must carry the absolute path, built from the folder that was current at the
        // time: gone/data.dat below the temporary folder.
        EXPECT_EQ(error.path(),
                  QDir::toNativeSeparators(QDir(dir.path()).absoluteFilePath("gone/data.dat")));
    }
    // Without this, later tests in the same process would run with a temporary folder as their
    // current one, which is removed with the fixture.
    QDir::setCurrent(current);
}

} // namespace
} // namespace vorbix
