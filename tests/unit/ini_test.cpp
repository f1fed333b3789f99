// Private-profile files: what reads return, the exact bytes that writes leave, and
// failures that leave the file as it was.

#include "common/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace vorbix {
namespace {

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::optional<QByteArray> readBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Makes a readable rendering of bytes for failure messages: line breaks stay visible.
std::string shown(const QByteArray &bytes) {
    QByteArray text = bytes;
    text.replace("\r", "\\r").replace("\n", "\\n\n");
    return text.toStdString();
}

class IniTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString pathOf(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

// ---- reads ---------------------------------------------------------------------

struct ReadCase {
    const char *label;
    QByteArray content;
    const char *section;
    const char *key;
    QString defaultValue;
    QString expected;
};

class IniRead : public IniTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniRead, ReturnsTheValueOrTheDefault) {
    const ReadCase &c = GetParam();
    writeBytes(pathOf("data.dat"), c.content);
    EXPECT_EQ(IniFile(pathOf("data.dat"))
                  .read(QString::fromUtf8(c.section), QString::fromUtf8(c.key), c.defaultValue)
                  .toStdString(),
              c.expected.toStdString());
}

const QString Dflt = QStringLiteral("default");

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
    QRandomGenerator random(1234);
    for (char &byte : junk)
        byte = static_cast<char>(random.bounded(256));
    writeBytes(pathOf("version.inf"), junk);
    EXPECT_EQ(IniFile(pathOf("version.inf")).read("Setting", "ver", "1.8.3"), "1.8.3");
}

TEST_F(IniTest, UnreadablePlacesReadAsDefaults) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    for (const QString &path :
         {pathOf("missing.dat"), pathOf("no/such/folder/data.dat"), pathOf("folder"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(IniFile(path).read("Setting", "csloc", "cesta"), "cesta");
    }
}

// ---- writes --------------------------------------------------------------------

struct WriteCase {
    const char *label;
    std::optional<QByteArray> before; // nothing: no file
    const char *section;
    const char *key;
    QString value;
    QByteArray after;
    QString readBack; // what reading the key returns afterwards
};

class IniWrite : public IniTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyWhatItMust) {
    const WriteCase &c = GetParam();
    const QString path = pathOf("data.dat");
    if (c.before)
        writeBytes(path, *c.before);
    const IniFile file(path);
    const QString section = QString::fromUtf8(c.section);
    const QString key = QString::fromUtf8(c.key);

    file.write(section, key, c.value);

    EXPECT_EQ(shown(readBytes(path).value_or("<no file>")), shown(c.after));
    EXPECT_EQ(file.read(section, key, "<missing>").toStdString(), c.readBack.toStdString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"data.dat"})
        << "nothing may be left beside the file";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"new_file", std::nullopt, "Setting", "ver", "1.8.3", "[Setting]\r\nver=1.8.3\r\n",
                  "1.8.3"},
        WriteCase{"empty_file", "", "Setting", "ver", "1", "[Setting]\r\nver=1\r\n", "1"},
        WriteCase{"new_section_after_line_break", "[A]\r\nx=1\r\n", "B", "y", "2",
                  "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "2"},
        WriteCase{"new_section_without_final_line_break", "[A]\r\nx=1", "B", "y", "2",
                  "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "2"},
        WriteCase{"new_section_after_empty_line", "[A]\r\nx=1\r\n\r\n", "B", "y", "2",
                  "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "2"},
        WriteCase{"new_section_after_lf_file", "[A]\nx=1\n", "B", "y", "2",
                  "[A]\nx=1\n\r\n[B]\r\ny=2\r\n", "2"},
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
        WriteCase{"empty_value", "[A]\r\nx=1\r\n", "A", "x", "", "[A]\r\nx=\r\n", ""},
        WriteCase{"value_blanks_written_as_given", std::nullopt, "A", "x", " v ",
                  "[A]\r\nx= v \r\n", "v"},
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
                  "[A] [B]\r\nx y=1\r\n", "1"}),
    [](const ::testing::TestParamInfo<WriteCase> &tested) { return tested.param.label; });

TEST_F(IniTest, InjectedLineBreakCreatesNoSectionOrKey) {
    const IniFile file(pathOf("data.dat"));
    file.write("Setting", "csloc", "x\r\n[Sounds]\r\nenabled=0");
    EXPECT_EQ(file.read("Sounds", "enabled", "1"), "1");
}

TEST_F(IniTest, SuccessiveWritesBuildTheSettingsFile) {
    const IniFile file(pathOf("data.dat"));
    file.write("Setting", "csloc", "C:\\hl.exe");
    file.write("Sounds", "enabled", "0");
    file.write("Setting", "first", "false");
    file.write("Transparency", "enabled", "1");
    file.write("Sounds", "enabled", "1");
    EXPECT_EQ(shown(*readBytes(file.path())),
              shown("[Setting]\r\ncsloc=C:\\hl.exe\r\nfirst=false\r\n\r\n"
                    "[Sounds]\r\nenabled=1\r\n\r\n[Transparency]\r\nenabled=1\r\n"));
}

TEST_F(IniTest, WriteKeepsPermissionsAndNewFilesFollowTheUmask) {
    const QString existing = pathOf("data.dat");
    writeBytes(existing, "[A]\r\nx=1\r\n");
    ASSERT_TRUE(::chmod(QFile::encodeName(existing).constData(), 0640) == 0);
    IniFile(existing).write("A", "x", "2");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(existing).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const mode_t mask = ::umask(022);
    const QString created = pathOf("lng.dat");
    IniFile(created).write("LNG", "type", "en");
    ::umask(mask);
    ASSERT_EQ(::stat(QFile::encodeName(created).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// ---- failures ------------------------------------------------------------------

struct FailureCase {
    const char *label;
    // Prepares the place; returns the path to write to.
    QString (*prepare)(const QString &folder);
};

QString readOnlyFile(const QString &folder) {
    const QString path = folder + "/data.dat";
    writeBytes(path, "[Setting]\r\ncsloc=cesta\r\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

QString readOnlyFolder(const QString &folder) {
    const QString inner = folder + "/locked";
    QDir().mkpath(inner);
    const QString path = inner + "/data.dat";
    writeBytes(path, "[Setting]\r\ncsloc=cesta\r\n");
    QFile::setPermissions(inner, QFile::ReadOwner | QFile::ExeOwner);
    return path;
}

QString newFileInReadOnlyFolder(const QString &folder) {
    const QString inner = folder + "/locked";
    QDir().mkpath(inner);
    QFile::setPermissions(inner, QFile::ReadOwner | QFile::ExeOwner);
    return inner + "/data.dat";
}

QString missingFolder(const QString &folder) {
    return folder + "/gone/data.dat";
}

QString folderInsteadOfFile(const QString &folder) {
    QDir().mkpath(folder + "/data.dat");
    return folder + "/data.dat";
}

class IniWriteFailure : public IniTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    void TearDown() override {
        // Let the temporary folder clean itself up.
        QFile::setPermissions(dir.filePath("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_P(IniWriteFailure, ThrowsWithThePathAndLeavesTheFileAlone) {
    const QString path = GetParam().prepare(dir.path());
    const std::optional<QByteArray> before = readBytes(path);
    try {
        IniFile(path).write("Setting", "csloc", "C:\\hl.exe");
        FAIL() << "the write succeeded";
    } catch (const IniWriteError &error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path.toStdString());
        EXPECT_EQ(error.path(), path);
    }
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(IniFile(path).read("Setting", "csloc", "cesta"), "cesta");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteFailure,
    ::testing::Values(FailureCase{"read_only_file", readOnlyFile},
                      FailureCase{"read_only_folder", readOnlyFolder},
                      FailureCase{"new_file_in_read_only_folder", newFileInReadOnlyFolder},
                      FailureCase{"missing_folder", missingFolder},
                      FailureCase{"folder_instead_of_file", folderInsteadOfFile}),
    [](const ::testing::TestParamInfo<FailureCase> &tested) { return tested.param.label; });

TEST_F(IniTest, ErrorNamesTheFullPathOfARelativeName) {
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    try {
        IniFile("gone/data.dat").write("A", "x", "1");
        ADD_FAILURE() << "the write succeeded";
    } catch (const IniWriteError &error) {
        EXPECT_EQ(error.path(), QDir(dir.path()).absoluteFilePath("gone/data.dat"));
    }
    QDir::setCurrent(current);
}

} // namespace
} // namespace vorbix
