// The private-profile reader beside Windows' own: for each file and key, IniFile::read and
// GetPrivateProfileStringW (into the 2048 characters the Windows programs give it) return
// the value written out here. Where Wine's profile code is known to read a corner other
// than Windows does, the case names what Wine returns as well; Windows is the reference.
//
// The files are laid out as the Windows programs and players leave them: data.dat and
// lng.dat of the launcher (CR LF, windows-1250 on a Czech system), version.inf and
// list.inf of the update site (LF when served from Linux), edited by hand with blanks,
// quotes and comments.

#include "common/ini_file.h"
#include "tests/unit/ini_test.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace vorbix {
namespace {

using namespace ini_test;

// The buffer the Windows programs read every value into.
constexpr DWORD ProgramBuffer = 2048;

struct Lookup {
    const char *section;
    const char *key;
    const char *defaultValue;
    QString expected;                   // what Windows returns, and so IniFile::read
    std::optional<QString> wineReads{}; // only where Wine's profile code differs from Windows
};

struct ApiCase {
    const char *label;
    std::optional<QByteArray> content; // none: no file at all
    std::vector<Lookup> lookups;
};

QString windowsReads(const QString &path, const Lookup &lookup) {
    std::vector<wchar_t> buffer(ProgramBuffer, L'\0');
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    const std::wstring section = QString::fromUtf8(lookup.section).toStdWString();
    const std::wstring key = QString::fromUtf8(lookup.key).toStdWString();
    const std::wstring defaultValue = QString::fromUtf8(lookup.defaultValue).toStdWString();
    const DWORD length =
        GetPrivateProfileStringW(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                                 ProgramBuffer, file.c_str());
    return QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length));
}

class IniWindowsApi : public IniTest, public ::testing::WithParamInterface<ApiCase> {};

TEST_P(IniWindowsApi, ReadsWhatWindowsReads) {
    // Files without a byte order mark are read in the system's code page: a Czech Windows'.
    ASSERT_EQ(GetACP(), 1250u) << "run with a Czech locale (LC_ALL=cs_CZ.UTF-8)";
    const ApiCase &c = GetParam();
    const QString path = pathOf("data.dat");
    if (c.content)
        writeBytes(path, *c.content);
    for (const Lookup &lookup : c.lookups) {
        SCOPED_TRACE(std::string("[") + lookup.section + "] " + lookup.key);
        const QString read =
            IniFile(path).read(QString::fromUtf8(lookup.section), QString::fromUtf8(lookup.key),
                               QString::fromUtf8(lookup.defaultValue));
        EXPECT_EQ(read.toStdString(), lookup.expected.toStdString());
        EXPECT_EQ(windowsReads(path, lookup).toStdString(),
                  lookup.wineReads.value_or(lookup.expected).toStdString());
    }
}

const QString Long2047 = QString(2047, 'v');

INSTANTIATE_TEST_SUITE_P(
    Files, IniWindowsApi,
    ::testing::Values(
        // data.dat as the Windows launcher writes it.
        ApiCase{"crlf_settings",
                "[Setting]\r\ncsloc=C:\\Hry\\hl.exe\r\nfirst=false\r\n[LNG]\r\ntype=cz\r\n",
                {{"Setting", "csloc", "", "C:\\Hry\\hl.exe"},
                 {"Setting", "first", "true", "false"},
                 {"LNG", "type", "en", "cz"}}},
        // version.inf served from a Linux site.
        ApiCase{"lf_version",
                "[Setting]\nver=1.8.4\nurl=http://tarnhold.example/vorbix.exe\n",
                {{"Setting", "ver", "1.8.3", "1.8.4"},
                 {"Setting", "url", "", "http://tarnhold.example/vorbix.exe"}}},
        ApiCase{"blanks_around_names_and_values",
                "  [Setting]  \r\n\t ver \t=  1.8.3 \t\r\n  csloc=  C:\\Hry\\hl.exe  \r\n",
                {{"Setting", "ver", "", "1.8.3"},
                 {" Setting ", " ver ", "", "1.8.3"},
                 {"Setting", "csloc", "", "C:\\Hry\\hl.exe"}}},
        ApiCase{"key_in_two_sections",
                "[Setting]\r\nenabled=1\r\n[Sounds]\r\nenabled=0\r\n",
                {{"Setting", "enabled", "x", "1"},
                 {"Sounds", "enabled", "x", "0"},
                 {"Other", "enabled", "x", "x"}}},
        ApiCase{"duplicate_key_first_wins",
                "[Setting]\r\nver=1.8.3\r\nver=1.8.4\r\n",
                {{"Setting", "ver", "", "1.8.3"}}},
        ApiCase{"names_in_other_case",
                "[sETTING]\r\nCsLoc=C:\\hl.exe\r\n",
                {{"Setting", "csloc", "", "C:\\hl.exe"}, {"SETTING", "CSLOC", "", "C:\\hl.exe"}}},
        ApiCase{"blanks_inside_brackets",
                "[ Setting ]\r\nver=1.8.3\r\n",
                {{"Setting", "ver", "none", "1.8.3"}}},
        ApiCase{"equals_in_value",
                "[Site]\r\nurl=http://x.example/?a=b&c=d\r\n",
                {{"Site", "url", "", "http://x.example/?a=b&c=d"}}},
        ApiCase{"quotes_around_values",
                "[S]\r\ndouble=\" spaced \"\r\nsingle='x'\r\nempty=\"\"\r\nlone=\"\r\n"
                "mixed=\"x'\r\ninner=say \"hi\"\r\npair=\"a\" \"b\"\r\nblanked=  \"q\"  \r\n",
                {{"S", "double", "", " spaced "},
                 {"S", "single", "", "x"},
                 {"S", "empty", "d", ""},
                 {"S", "lone", "", "\""},
                 {"S", "mixed", "", "\"x'"},
                 {"S", "inner", "", "say \"hi\""},
                 {"S", "pair", "", "a\" \"b"},
                 {"S", "blanked", "", "q"}}},
        ApiCase{"value_of_2047",
                "[S]\r\nk=" + QByteArray(2047, 'v') + "\r\n",
                {{"S", "k", "", Long2047}}},
        ApiCase{"value_longer_than_the_buffer",
                "[S]\r\nk=" + QByteArray(5000, 'v') + "\r\n",
                {{"S", "k", "", Long2047}}},
        ApiCase{"quoted_value_of_2047",
                "[S]\r\nk=\"" + QByteArray(2047, 'v') + "\"\r\n",
                // Wine drops the closing quote from the cut copy: the last "v" goes with it.
                {{"S", "k", "", Long2047, QString(2046, 'v')}}},
        ApiCase{"missing_file", std::nullopt, {{"Setting", "ver", "1.8.3", "1.8.3"}}},
        ApiCase{"missing_section", "[Other]\r\nver=1\r\n", {{"Setting", "ver", "1.8.3", "1.8.3"}}},
        ApiCase{"missing_key", "[Setting]\r\nver=1\r\n", {{"Setting", "new1", "0", "0"}}},
        ApiCase{"comment_lines",
                "; written by hand\r\n[S]\r\n;k=1\r\n  ; k=2\r\nj=3\r\n",
                {{"S", "k", "none", "none"}, {"S", "j", "", "3"}}},
        ApiCase{"empty_value_is_not_missing",
                "[Setting]\r\nver=\r\nblank=   \r\n",
                {{"Setting", "ver", "1.8.3", ""}, {"Setting", "blank", "1.8.3", ""}}},
        ApiCase{"default_loses_trailing_blanks",
                "[S]\r\n",
                {{"S", "k", "cesta  ", "cesta"},
                 {"S", "k", "  cesta", "  cesta"},
                 // "Trailing blanks", as Microsoft writes it; Wine strips spaces only.
                 {"S", "k", "cesta \t", "cesta", "cesta \t"}}},
        // data.dat of a Czech Windows: "Čeština", and letters from across the code page.
        ApiCase{"windows_1250_bytes",
                "[Setting]\r\ncsloc=C:\\Hry\\\xC8"
                "e\x9Atina\\hl.exe\r\n"
                "text=\x8A\x8D\x8E\x9A\x9D\x9E\xC8\xCC\xD8\xD9\xE8\xEC\xF8\xF9\xFD\r\n"
                "[Nastaven\xED]\r\nCESTA_\xC8=x\r\n",
                {{"Setting", "csloc", "", QString::fromUtf8("C:\\Hry\\Čeština\\hl.exe")},
                 {"Setting", "text", "", QString::fromUtf8("ŠŤŽšťžČĚŘŮčěřůý")},
                 {"Nastavení", "CESTA_Č", "none", "x"},
                 {"NASTAVENÍ", "CESTA_Č", "none", "x", "none"},
                 {"Nastavení", "cesta_č", "none", "x", "none"}}},
        ApiCase{
            "ctrl_z_at_the_end", "[Setting]\r\nver=1.8.3\x1A", {{"Setting", "ver", "", "1.8.3"}}}),
    [](const ::testing::TestParamInfo<ApiCase> &tested) { return tested.param.label; });

} // namespace
} // namespace vorbix
