// Wine's text registry files as Wine 8 writes them: keys with doubled backslashes and a
// timestamp, #time lines, escaped strings, the value types and continued hex lines.

#include "common/games/wine_registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::games {
namespace {

// system.reg of a 64-bit prefix, cut down to the keys that matter here.
const QByteArray SystemReg = R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\Machine

#arch=win64

[Software\\Activision\\Call of Duty] 1798857298
#time=1dd9a61dc4c9890
"InstallPath"="C:\\Program Files\\Call of Duty"
"Version"="1.5"

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ventrilo] 1798857299
#time=1dd9a61dcd0929e
@="default of the key"
"DisplayName"="Ventrilo \"3\""
"EstimatedSize"=dword:0000a2f1
"InstallLocation"=str(2):"C:\\Hry\\P\x159\xed\x0161ern\xfd"
"Lines"="one\ntwo\ttab"
"Octal"="\101\0102"

[Software\\Wow6432Node\\Activision\\Call of Duty 2] 1798857299
#time=1dd9a61dcd0929e
"InstallPath"="C:\\Games\\Call of Duty 2"
"Binary"=hex:02,00,00,00,00,00,60,00,02,00,00,00,00,00,00,00,30,70,69,33,\
  00,ff,10
"Paths"=hex(7):43,00,3a,00,5c,00,00,00,44,00,00,00,00,00
"Expand"=hex(2):25,00,57,00,00,00

[Software\\Wow6432Node\\GOG.com\\Games\\1207658697] 1798857300
"exe"="C:\\GOG Games\\UT2004\\System\\UT2004.exe"

[Software\\Wow6432Node\\GOG.com\\Games\\1207658691\\Extra] 1798857300
"path"="C:\\GOG Games\\UT"
)";

// Builds the bytes a registry string is held in: UTF-16 with the low byte first and a closing zero
// unit. u"D" becomes 44 00 00 00, and an empty text still gives two zero bytes, so expected values
// must count the terminator.
QByteArray utf16(const char16_t *text) {
    QByteArray bytes;
    for (; *text; ++text) {
        bytes += char(*text & 0xff);
        bytes += char(*text >> 8);
    }
    return bytes + QByteArray(2, '\0');
}

// SystemReg is a raw literal, so the parser sees each backslash just as it stands in the file.
// Where Uninstall\\Ventrilo has two there, the keys asked for here hold one, because the C++
// literal has already halved them.
TEST(WineRegistry, ReadsStringsWithWinesEscapes) {
    const WineRegistry registry = WineRegistry::parse(SystemReg);
    const QString uninstall =
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ventrilo");
    // Escapes have a longest length, and these rows depend on it. In \x0161ern the e is a hex
    // digit too, so reading must stop after four digits to give š and then e. In \101\0102 it
    // stops after three octal digits: A, then a backspace (octal 010), then a plain 2. Expand is
    // written as hex bytes 25 00 57 00 00 00 and InstallLocation as str(2), yet both read as text,
    // without the closing zero.
    const std::tuple<QString, QString, QString> cases[] = {
        {"Software\\Activision\\Call of Duty", "InstallPath", "C:\\Program Files\\Call of Duty"},
        {"Software\\Wow6432Node\\Activision\\Call of Duty 2", "InstallPath",
         "C:\\Games\\Call of Duty 2"},
        {uninstall, "", "default of the key"},
        {uninstall, "DisplayName", "Ventrilo \"3\""},
        {uninstall, "InstallLocation", QString::fromUtf8("C:\\Hry\\Příšerný")},
        {uninstall, "Lines", "one\ntwo\ttab"},
        {uninstall, "Octal", "A\b2"},
        {"Software\\Wow6432Node\\Activision\\Call of Duty 2", "Expand", "%W"},
    };
    // text() gives an optional, so a value that could not be read compares unequal to the expected
    // string and fails here with its key and name, without ending the loop.
    for (const auto &[key, name, text] : cases)
        EXPECT_EQ(registry.text(key, name), text) << key.toStdString() << " " << name.toStdString();
}

// Checks the raw side of the registry, type number and bytes, and then the typed readers that give
// nothing when the stored type does not fit them.
TEST(WineRegistry, ReadsEachValueTypeAsWindowsHoldsIt) {
    const WineRegistry registry = WineRegistry::parse(SystemReg);
    const QString cod2 = QStringLiteral("Software\\Wow6432Node\\Activision\\Call of Duty 2");
    // A quoted string is held as type 1 in its UTF-16 form, not as the text of the file: 23
    // characters and the terminator make 48 bytes.
    EXPECT_EQ(registry.value(cod2, "InstallPath"),
              (RegistryValue{1, utf16(u"C:\\Games\\Call of Duty 2")}));
    // Plain hex: is type 3. The backslash at the end of the first line joins the indented one to
    // it, so 20 bytes and 3 more make one value of 23; the indent is not part of the data.
    EXPECT_EQ(registry.value(cod2, "Binary"),
              (RegistryValue{3, QByteArray::fromHex("02000000000060000200000000000000"
                                                    "3070693300ff10")}));
    EXPECT_EQ(registry.texts(cod2, "Paths"), (QStringList{"C:\\", "D"}));
    // The digits after dword: are hexadecimal with the highest first, unlike the byte order of hex
    // values: 0000a2f1 is 41713.
    EXPECT_EQ(registry.dword("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ventrilo",
                             "EstimatedSize"),
              0xa2f1u);
    // A value of another type is not read as text, nor a string as a number.
    EXPECT_EQ(registry.text(cod2, "Binary"), std::nullopt);
    EXPECT_EQ(registry.dword(cod2, "InstallPath"), std::nullopt);
    // A single string is not widened to a list of one; a caller that accepts both kinds has to ask
    // both readers.
    EXPECT_EQ(registry.texts(cod2, "InstallPath"), std::nullopt);
    EXPECT_EQ(registry.value(cod2, "Missing"), std::nullopt);
    // A missing key and a missing value under an existing key give the same empty result, so
    // value() cannot tell them apart; hasKey() can.
    EXPECT_EQ(registry.value("Software\\Missing", "InstallPath"), std::nullopt);
}

TEST(WineRegistry, NamesMatchWithoutRegardToCase) {
    const WineRegistry registry = WineRegistry::parse(SystemReg);
    EXPECT_EQ(registry.text("SOFTWARE\\wow6432node\\ACTIVISION\\call of duty 2", "installpath"),
              "C:\\Games\\Call of Duty 2");
    EXPECT_EQ(registry.text(QString::fromUtf8("software\\activision\\CALL OF DUTY"), "VERSION"),
              "1.5");
    // No line of the file names this key by itself. It exists through the game keys below it, and
    // the match ignores case at each level.
    EXPECT_TRUE(registry.hasKey("software\\WOW6432NODE\\gog.com"));
    // GOG is only the start of GOG.com. Names are compared as whole parts between backslashes, so
    // a shared beginning is not a match.
    EXPECT_FALSE(registry.hasKey("Software\\Wow6432Node\\GOG"));
}

TEST(WineRegistry, ListsSubkeysInTheOrderOfTheFile) {
    // The larger number comes first because it stands first in the file; sorting the names would
    // break this. Extra, two levels down, is not listed, since only direct children are.
    const WineRegistry registry = WineRegistry::parse(SystemReg);
    // A key that Wine writes only through a key below it is listed all the same.
    EXPECT_EQ(registry.subkeys("software\\wow6432node\\gog.com\\games"),
              (QStringList{"1207658697", "1207658691"}));
    // Wow6432Node stands in several key lines but is listed once, at the place where it first
    // appeared and in the spelling of the file.
    EXPECT_EQ(registry.subkeys("Software"),
              (QStringList{"Activision", "Microsoft", "Wow6432Node"}));
    EXPECT_EQ(registry.subkeys("Software\\Activision\\Call of Duty"), QStringList());
}

// Wine writes a key without values only when it has no subkeys: GOG.com and Games
// below it are never lines of their own, nor the folders above a game's version key.
TEST(WineRegistry, KeysNamedOnlyByTheKeysBelowThemExist) {
    const WineRegistry registry = WineRegistry::parse(R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\Machine

#arch=win64

[Software\\Wow6432Node\\Monolith Productions\\Aliens vs. Predator 2\\1.0] 1798857299
#time=1dd9a61dce89556
"InstallDir"="C:\\Hry\\Aliens vs. Predator 2"
)");
    // Walks down the path one level at a time, each with the one child it must list. Only the last
    // level has a line of its own in the file, and it has no children.
    const std::pair<QString, QStringList> levels[] = {
        {"Software", {"Wow6432Node"}},
        {"SOFTWARE\\wow6432node", {"Monolith Productions"}},
        {"Software\\Wow6432Node\\monolith productions", {"Aliens vs. Predator 2"}},
        {"Software\\Wow6432Node\\Monolith Productions\\ALIENS VS. PREDATOR 2", {"1.0"}},
        {"Software\\Wow6432Node\\Monolith Productions\\Aliens vs. Predator 2\\1.0", {}},
    };
    for (const auto &[key, subkeys] : levels) {
        EXPECT_TRUE(registry.hasKey(key)) << key.toStdString();
        EXPECT_EQ(registry.subkeys(key), subkeys) << key.toStdString();
        // A key that exists only through its children must not gain a default value; the deepest
        // key has InstallDir but no @ line either.
        EXPECT_EQ(registry.value(key, ""), std::nullopt) << key.toStdString();
    }
    // None of these is a key: a path that does not start at Software, a part cut short, a trailing
    // backslash, a level below the deepest key, and the empty name.
    for (const char *missing :
         {"Wow6432Node", "Software\\Wow6432Node\\Monolith", "Software\\Wow6432Node\\",
          "Software\\Wow6432Node\\Monolith Productions\\Aliens vs. Predator 2\\1.0\\Extra", ""})
        EXPECT_FALSE(registry.hasKey(missing)) << missing;
}

// Thousands of GOG games as Wine writes them; every third has values only in a subkey,
// so that a key below it is the first to name it.
TEST(WineRegistry, ListsManySubkeysInTheOrderOfTheFileAsFirstWritten) {
    QByteArray content = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
                         "#arch=win64\n";
    QStringList ids;
    for (int n = 0; n < 3000; ++n) {
        const QByteArray id = QByteArray::number(1207658000 + n);
        const QByteArray key = "Software\\\\Wow6432Node\\\\GOG.com\\\\Games\\\\" + id;
        content += n % 3 == 0
                       ? "\n[" + key + "\\\\Support] 1798857300\n#time=1dd9a61dcd0929e\n"
                       : "\n[" + key +
                             "] 1798857300\n#time=1dd9a61dcd0929e\n\"path\"=\"C:\\\\GOG Games\\\\" +
                             id + "\"\n";
        ids << QString::fromLatin1(id);
    }
    const WineRegistry registry = WineRegistry::parse(content);
    // Compares all 3000 names in order, so a number lost, doubled or moved because a child named
    // it first would show.
    EXPECT_EQ(registry.subkeys("software\\WOW6432NODE\\gog.com\\GAMES"), ids);
    EXPECT_EQ(registry.subkeys("Software\\Wow6432Node\\GOG.com"), QStringList{"Games"});
    // This is n = 2997, which 3 divides, so it has Support below it and no path. The 1207660999
    // asked for next is n = 2999 with a remainder of 2, so it has the path itself.
    EXPECT_EQ(registry.subkeys("Software\\Wow6432Node\\GOG.com\\Games\\1207660997"),
              QStringList{"Support"});
    EXPECT_EQ(registry.text("Software\\Wow6432Node\\GOG.com\\GAMES\\1207660999", "PATH"),
              "C:\\GOG Games\\1207660999");
    EXPECT_EQ(registry.value("Software\\Wow6432Node\\GOG.com\\Games\\1207660997", "path"),
              std::nullopt);
}

TEST(WineRegistry, KeepsOnlyTheBranchesAsked) {
    const WineRegistry registry =
        WineRegistry::parse(SystemReg, {"software\\wow6432node\\GOG.com", "Software\\Activision"});
    // The order is that of the file, not of the branches asked for, which name GOG.com first.
    // Software stays as the parent of both, while the uninstall branch is gone.
    EXPECT_EQ(registry.subkeys("Software"), (QStringList{"Activision", "Wow6432Node"}));
    EXPECT_EQ(registry.text("Software\\Activision\\Call of Duty", "InstallPath"),
              "C:\\Program Files\\Call of Duty");
    EXPECT_EQ(registry.text("Software\\Wow6432Node\\GOG.com\\Games\\1207658697", "exe"),
              "C:\\GOG Games\\UT2004\\System\\UT2004.exe");
    // Wow6432Node is kept only as the way to GOG.com; its other children are dropped with their
    // values.
    EXPECT_FALSE(registry.hasKey("Software\\Wow6432Node\\Activision"));
    // A branch is a whole key name, not the start of one.
    EXPECT_TRUE(WineRegistry::parse(SystemReg, {"Software\\Activ"}).isEmpty());
    // Letters beyond ASCII, which Wine writes as \x escapes, match without regard to case.
    const WineRegistry czech = WineRegistry::parse(
        "WINE REGISTRY Version 2\n\n[Software\\\\P\\x158\\xed\\x0160ern\\xfd] 1798857299\n"
        "\"Hra\"=\"ano\"\n",
        {QString::fromUtf8("software\\příšerný")});
    // The file has Ř and Š as \x158 and \x0160, while the branch and this question use the small
    // letters. Escapes must therefore be decoded before the branch is compared.
    EXPECT_EQ(czech.text(QString::fromUtf8("Software\\Příšerný"), "Hra"), "ano");
}

TEST(WineRegistry, AMalformedLineIsSkippedAndTheRestRead) {
    // Each bad line breaks one rule: no closing quote, no equals sign, two digits in a dword, a g
    // among hex digits, a byte of one digit, a type that is no number, and \x without digits. Good
    // stands after them to show that reading goes on.
    const QByteArray content = R"(WINE REGISTRY Version 2

[Software\\Games] 1
"Open"="no end
"NoValue"
"Bad"=dword:12
"Word"=dword:0000000g
"BadHex"=hex:0,11
"Kind"=str(z):"x"
"Escape"="\x"
junk line
"Good"="yes"
[Software\\Unclosed
"Lost"="belongs to no key"
[Software\\Games] 2
"Later"="also"
)";
    const WineRegistry registry = WineRegistry::parse(content);
    // Lost follows a key line without its bracket. It must not fall back to Software\Games, the
    // last key that was whole, so a broken key line also ends the key before it.
    for (const char *name : {"Open", "NoValue", "Bad", "Word", "BadHex", "Kind", "Escape", "Lost"})
        EXPECT_EQ(registry.value("Software\\Games", name), std::nullopt) << name;
    EXPECT_EQ(registry.text("Software\\Games", "Good"), "yes");
    // The second Software\Games section adds to the first instead of replacing it: Good and Later
    // are both there, and the key is listed once.
    EXPECT_EQ(registry.text("Software\\Games", "Later"), "also");
    EXPECT_EQ(registry.subkeys("Software"), QStringList{"Games"});
}

TEST(WineRegistry, AFileCutShortGivesWhatWasWhole) {
    const qsizetype binary = SystemReg.indexOf("\"Binary\"");
    const qsizetype continued = SystemReg.indexOf("  00,ff,10");
    const QString cod2 = QStringLiteral("Software\\Wow6432Node\\Activision\\Call of Duty 2");
    // The cut falls right after the line ending in a backslash. The 20 bytes already read are
    // dropped, since a value whose next line is missing is not whole.
    const WineRegistry beforeBinary = WineRegistry::parse(SystemReg.left(continued));
    EXPECT_EQ(beforeBinary.text(cod2, "InstallPath"), "C:\\Games\\Call of Duty 2");
    EXPECT_EQ(beforeBinary.value(cod2, "Binary"), std::nullopt);
    // Cut before a line break: that line does not count, though it looks whole.
    const WineRegistry inLine = WineRegistry::parse(SystemReg.left(binary - 1));
    // left(binary - 1) takes away just the line break before "Binary". Without it nobody can tell
    // whether the path went on, so the last line is dropped while earlier keys stay.
    EXPECT_EQ(inLine.value(cod2, "InstallPath"), std::nullopt);
    EXPECT_EQ(inLine.text("Software\\Activision\\Call of Duty", "Version"), "1.5");
}

// A failed ASSERT_TRUE leaves only this helper, and the calling test goes on. The file is closed
// when it goes out of scope, so its bytes are on disk for the read that follows.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(WineRegistry, HostileFilesGiveNoKeys) {
    QTemporaryDir dir;
    // Starts at the first line break, so another header can be put in front of otherwise valid
    // content and the header alone decides.
    const QByteArray body = SystemReg.mid(SystemReg.indexOf('\n'));
    const std::pair<const char *, QByteArray> files[] = {
        {"empty", ""},
        {"other header", "REGEDIT4" + body},
        {"older version", "WINE REGISTRY Version 1" + body},
        {"header without its line break", "WINE REGISTRY Version 2"},
        {"binary", QByteArray(4096, '\xff')},
        {"zeros", QByteArray(4096, '\0')},
        {"user.reg of another program", "[Desktop Entry]\nExec=wine\n"},
    };
    for (const auto &[name, bytes] : files) {
        writeFile(dir.filePath(name), bytes);
        EXPECT_TRUE(WineRegistry::read(dir.filePath(name)).isEmpty()) << name;
    }
    QFile huge(dir.filePath("huge"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(SystemReg);
    // Stretches a file that begins with valid content to one byte over the limit. Only its size
    // can then be the reason for an empty result.
    ASSERT_TRUE(huge.resize(WineRegistry::MaxFileSize + 1));
    huge.close();
    EXPECT_TRUE(WineRegistry::read(huge.fileName()).isEmpty());
    EXPECT_TRUE(WineRegistry::read(dir.filePath("missing")).isEmpty());
    EXPECT_TRUE(WineRegistry::read(dir.path()).isEmpty());
    // A link that points to itself cannot be opened. It must end as an empty registry, like the
    // missing file and the folder above.
    ASSERT_TRUE(QFile::link(dir.filePath("loop"), dir.filePath("loop")));
    EXPECT_TRUE(WineRegistry::read(dir.filePath("loop")).isEmpty());

    // The counterpart to the cases above: the same content, unchanged, is read through the same
    // path, so the empty results do not come from a read() that fails for everything.
    writeFile(dir.filePath("whole"), SystemReg);
    EXPECT_FALSE(WineRegistry::read(dir.filePath("whole")).isEmpty());
}

} // namespace
} // namespace vorbix::games
