// The file version in a Windows program's version resource, read from programs that
// mingw-w64 built with FILEVERSION 1,0,0,0, 1,3,0,0 and 2,5,7,11 (a 64-bit one) and
// without a version resource; then what a Call of Duty 2 executable's version says.

#include "common/games/file_version.h"
#include "common/games/known_games.h"
#include "common/version.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

// Failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vorbix::games {
namespace {

// VORBIX_PROGRAMS_DIR has to be a string literal set by the build, because it is joined with "/"
// at compile time.
QString program(const char *name) {
    return QStringLiteral(VORBIX_PROGRAMS_DIR "/") + QLatin1String(name);
}

// A file that cannot be opened gives empty bytes. The missing.exe row relies on this: the reader
// of bytes then gets empty input and must answer with no version, like the reader of paths.
QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FileVersion, ReadsTheFixedFileInfoOfRealPrograms) {
    struct Case {
        const char *name;
        std::optional<FileVersion> version;
        int callOfDuty2Field;
    };
    const Case cases[] = {
        {"version10.exe", FileVersion{1, 0, 0, 0}, field::CallOfDuty2v10},
        {"version13.exe", FileVersion{1, 3, 0, 0}, field::CallOfDuty2v13},
        {"version64.exe", FileVersion{2, 5, 7, 11}, 0},
        {"unversioned.exe", std::nullopt, 0},
        {"missing.exe", std::nullopt, 0},
    };
    // Each program is read by path and from its bytes, and both readers must agree before the
    // field drawn from the version is checked.
    for (const Case &c : cases) {
        EXPECT_EQ(windowsFileVersion(program(c.name)), c.version) << c.name;
        EXPECT_EQ(windowsFileVersionOf(bytesOf(program(c.name))), c.version) << c.name;
        EXPECT_EQ(callOfDuty2Field(program(c.name)), c.callOfDuty2Field) << c.name;
    }
}

TEST(FileVersion, ReadsTheTextsOfTheFirstStringTable) {
    struct Case {
        const char *program;
        const char *name;
        // std::nullopt means that no such text was found, which differs from a text that is there
        // and empty.
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"version13.exe", "ProductVersion", QStringLiteral("1,3,0,0")},
        {"version64.exe", "ProductVersion", QStringLiteral("2,5,7,11")},
        {"version13.exe", "FileVersion", QStringLiteral("test")},
        {"version13.exe", "FileDescription", QStringLiteral("Vorbix test program")},
        {"version13.exe", "productversion", std::nullopt}, // names match exactly
        {"version13.exe", "Comments", std::nullopt},
        {"version13.exe", "Translation", std::nullopt}, // of VarFileInfo, not a text
        {"unversioned.exe", "ProductVersion", std::nullopt},
        {"missing.exe", "ProductVersion", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(windowsVersionText(program(c.program), QLatin1String(c.name)), c.text)
            << c.program << " " << c.name;
}

// The programs of this build, where it is the Windows build: their version resource says
// the version of the build (packaging/windows/vorbix.rc.in).
TEST(FileVersion, OurProgramsCarryTheVersionOfTheirBuild) {
    for (const char *name : {"Vorbix.exe", "vorbix_update.exe"}) {
        const QString path = QStringLiteral(VORBIX_APP_DIR "/") + QLatin1String(name);
        // GTEST_SKIP returns from the whole test, so the first program that does not exist ends
        // the loop.
        if (!QFile::exists(path))
            GTEST_SKIP() << "not the Windows build";
        EXPECT_EQ(windowsVersionText(path, QStringLiteral("ProductVersion")),
                  QLatin1String(ClientVersion))
            << name;
    }
}

// Offset of the first occurrence of bytes in a program, for damaging it there.
qsizetype offsetOf(const QByteArray &program, const QByteArray &bytes) {
    const qsizetype at = program.indexOf(bytes);
    // An ASSERT cannot stand in a function that returns a value, so a pattern that is not found is
    // reported by EXPECT.
    EXPECT_GE(at, 0);
    return at;
}

// Writes the lowest byte first, as PE files store numbers: 0x7ffffff0 at 0x3c becomes the bytes f0
// ff ff 7f from 0x3c to 0x3f.
void putLittleEndian(QByteArray &bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

qsizetype peOffset(const QByteArray &program) {
    // The DOS header holds the PE header's offset at 0x3c. The low two of its four bytes are read,
    // which reaches offsets below 65536. The casts to quint8 keep a byte such as 0x80 from turning
    // negative where char is signed.
    return quint8(program[0x3c]) | (quint8(program[0x3d]) << 8);
}

// The PE32 optional header's resource directory: its address and size.
qsizetype resourceDirectoryEntry(const QByteArray &program) {
    // 24 bytes are the PE signature (4) and the file header (20), 96 are the PE32 fields before
    // the data directories, and the resource directory is entry 2 of 8 bytes each. With a PE
    // header at 128 the address stands at 264 and the size at 268. A PE32+ header is longer before
    // its directories, so this fits 32-bit programs alone.
    return peOffset(program) + 24 + 96 + 2 * 8;
}

TEST(FileVersion, AnyInconsistencyGivesNoVersion) {
    const QByteArray real = bytesOf(program("version13.exe"));
    // The program must be longer than the cut at 1024 below, or truncating there would leave it
    // whole.
    ASSERT_GT(real.size(), 1024);
    // The fixed file info begins with 0xfeef04bd, stored lowest byte first.
    const QByteArray signature("\xbd\x04\xef\xfe", 4);
    // The key is UTF-16 in the file. The literal takes 22 bytes with its terminator, and dropping
    // 2 leaves the 10 characters, which also match the start of the longer VS_VERSION_INFO.
    // fromRawData does not copy, which is fine for a literal that lives as long as the program.
    const QByteArray key = QByteArray::fromRawData(reinterpret_cast<const char *>(u"VS_VERSION"),
                                                   sizeof(u"VS_VERSION") - 2);
    const std::pair<const char *, std::function<void(QByteArray &)>> damages[] = {
        {"empty",
         [](QByteArray &p) {
             p.clear();
         }},
        {"only the DOS header",
         [](QByteArray &p) {
             p.truncate(64);
         }},
        {"cut after the headers",
         [](QByteArray &p) {
             p.truncate(1024);
         }},
        {"cut in half",
         [](QByteArray &p) {
             p.truncate(p.size() / 2);
         }},
        {"cut in the fixed file info",
         [&](QByteArray &p) {
             // Keeps the signature and the structure's own version, 4 bytes each, and cuts off the
             // file version that follows them.
             p.truncate(offsetOf(p, signature) + 8);
         }},
        {"text",
         [](QByteArray &p) {
             p = "MZ is not enough\n";
         }},
        {"PE header past the end",
         [](QByteArray &p) {
             // So close to the largest signed 32-bit number that adding the 24 bytes of headers to
             // it would overflow an int.
             putLittleEndian(p, 0x3c, 0x7ffffff0);
         }},
        {"no PE signature",
         [](QByteArray &p) {
             p[peOffset(p)] = 'X';
         }},
        {"unknown optional header",
         [](QByteArray &p) {
             // The magic number 0x10b of PE32 becomes 0x107, which is neither PE32 nor PE32+
             // (0x20b).
             p[peOffset(p) + 24] = 0x07;
         }},
        {"no resource directory",
         [](QByteArray &p) {
             putLittleEndian(p, resourceDirectoryEntry(p), 0);
         }},
        {"resource directory outside every section",
         [](QByteArray &p) {
             putLittleEndian(p, resourceDirectoryEntry(p), 0x7fff0000);
         }},
        {"resource directory too small",
         [](QByteArray &p) {
             // The size follows the address by 4 bytes; 8 is less than the 16 bytes of a resource
             // directory's own header.
             putLittleEndian(p, resourceDirectoryEntry(p) + 4, 8);
         }},
        {"too many sections",
         [](QByteArray &p) {
             // The low byte of the section count, after the 4-byte signature and the 2-byte
             // machine: the header now claims at least 255 sections.
             p[peOffset(p) + 6] = char(0xff);
         }},
        {"no fixed-info signature",
         [&](QByteArray &p) {
             p[offsetOf(p, signature)] = 0;
         }},
        {"another key",
         [&](QByteArray &p) {
             p[offsetOf(p, key)] = 'W';
         }},
    };
    QTemporaryDir dir;
    for (const auto &[name, damage] : damages) {
        // Every damage starts from a fresh copy, so they do not add up.
        QByteArray damaged = real;
        damage(damaged);
        QFile file(dir.filePath(QStringLiteral("CoD2MP_s.exe")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        // Closing flushes the bytes; the readers below open the file again by its path.
        file.close();
        EXPECT_EQ(windowsFileVersion(file.fileName()), std::nullopt) << name;
        EXPECT_EQ(windowsFileVersionOf(damaged), std::nullopt) << name;
        EXPECT_EQ(callOfDuty2Field(file.fileName()), 0) << name;
    }
}

// A string table damaged where Windows' reader would stop gives no text; the fixed file
// info beside it still counts.
TEST(FileVersion, DamagedStringTableGivesNoText) {
    const QByteArray real = bytesOf(program("version13.exe"));
    // characters leaves out the terminating zero, and each takes 2 bytes: 14 characters give a
    // pattern of 28 bytes.
    const auto utf16 = [](const char16_t *text, qsizetype characters) {
        return QByteArray(reinterpret_cast<const char *>(text), characters * 2);
    };
    const QByteArray stringFileInfo = utf16(u"StringFileInfo", 14);
    const QByteArray productVersion = utf16(u"ProductVersion", 14);
    const QByteArray versionInfo = utf16(u"VS_VERSION_INFO", 15);
    // A block's wLength is the first of the three words before its key.
    const auto blockOf = [](const QByteArray &p, const QByteArray &key) {
        // The three words before the key are 2 bytes each, hence 6.
        return offsetOf(p, key) - 6;
    };
    const std::pair<const char *, std::function<void(QByteArray &)>> damages[] = {
        {"no StringFileInfo",
         [&](QByteArray &p) {
             p[offsetOf(p, stringFileInfo)] = 'X';
         }},
        {"a text longer than its table",
         [&](QByteArray &p) {
             const qsizetype at = blockOf(p, productVersion);
             // Stored lowest byte first, the length becomes 0x7ff0, or 32752 bytes, though the
             // text itself is as short as before.
             p[at] = char(0xf0);
             p[at + 1] = char(0x7f);
         }},
        {"a table shorter than its first block's header",
         [&](QByteArray &p) {
             const qsizetype at = blockOf(p, stringFileInfo);
             // A length of 4 does not even cover the 6 bytes of the block's three leading words.
             p[at] = 4;
             p[at + 1] = 0;
         }},
        {"the whole resource shorter than its key",
         [&](QByteArray &p) {
             const qsizetype at = blockOf(p, versionInfo);
             // 12 bytes hold the three words and then just 3 characters of the key, "VS_".
             p[at] = 12;
             p[at + 1] = 0;
         }},
    };
    for (const auto &[name, damage] : damages) {
        QByteArray damaged = real;
        damage(damaged);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("damaged.exe")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        EXPECT_EQ(windowsVersionText(file.fileName(), QStringLiteral("ProductVersion")),
                  std::nullopt)
            << name;
    }
}

} // namespace
} // namespace vorbix::games
