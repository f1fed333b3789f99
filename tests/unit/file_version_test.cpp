// The file version in a Windows program's version resource, read from programs that
// mingw-w64 built with FILEVERSION 1,0,0,0, 1,3,0,0 and 2,5,7,11 (a 64-bit one) and
// without a version resource; then what a Call of Duty 2 executable's version says.

#include "common/games/file_version.h"
#include "common/games/known_games.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace vorbix::games {
namespace {

QString program(const char *name) {
    return QStringLiteral(VORBIX_PROGRAMS_DIR "/") + QLatin1String(name);
}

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
    for (const Case &c : cases) {
        EXPECT_EQ(windowsFileVersion(program(c.name)), c.version) << c.name;
        EXPECT_EQ(windowsFileVersionOf(bytesOf(program(c.name))), c.version) << c.name;
        EXPECT_EQ(callOfDuty2Field(program(c.name)), c.callOfDuty2Field) << c.name;
    }
}

// Offset of the first occurrence of bytes in a program, for damaging it there.
qsizetype offsetOf(const QByteArray &program, const QByteArray &bytes) {
    const qsizetype at = program.indexOf(bytes);
    EXPECT_GE(at, 0);
    return at;
}

void putLittleEndian(QByteArray &bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

qsizetype peOffset(const QByteArray &program) {
    return quint8(program[0x3c]) | (quint8(program[0x3d]) << 8);
}

// The PE32 optional header's resource directory: its address and size.
qsizetype resourceDirectoryEntry(const QByteArray &program) {
    return peOffset(program) + 24 + 96 + 2 * 8;
}

TEST(FileVersion, AnyInconsistencyGivesNoVersion) {
    const QByteArray real = bytesOf(program("version13.exe"));
    ASSERT_GT(real.size(), 1024);
    const QByteArray signature("\xbd\x04\xef\xfe", 4);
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
             p.truncate(offsetOf(p, signature) + 8);
         }},
        {"text",
         [](QByteArray &p) {
             p = "MZ is not enough\n";
         }},
        {"PE header past the end",
         [](QByteArray &p) {
             putLittleEndian(p, 0x3c, 0x7ffffff0);
         }},
        {"no PE signature",
         [](QByteArray &p) {
             p[peOffset(p)] = 'X';
         }},
        {"unknown optional header",
         [](QByteArray &p) {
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
             putLittleEndian(p, resourceDirectoryEntry(p) + 4, 8);
         }},
        {"too many sections",
         [](QByteArray &p) {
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
        QByteArray damaged = real;
        damage(damaged);
        QFile file(dir.filePath(QStringLiteral("CoD2MP_s.exe")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        EXPECT_EQ(windowsFileVersion(file.fileName()), std::nullopt) << name;
        EXPECT_EQ(windowsFileVersionOf(damaged), std::nullopt) << name;
        EXPECT_EQ(callOfDuty2Field(file.fileName()), 0) << name;
    }
}

} // namespace
} // namespace vorbix::games
