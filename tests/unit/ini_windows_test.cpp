// Private-profile files on Windows: a write that changes nothing leaves the file, its
// identity and its time stamp alone; a file that another program holds open is not
// replaced; paths and errors as Windows writes them.

#include "common/ini_file.h"
#include "tests/unit/ini_test.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace vorbix {
namespace {

using namespace ini_test;

// 2001-01-01 00:00:00 UTC in 100-nanosecond steps since 1601.
constexpr quint64 LongAgo = 126227808000000000;

struct FileIdentity {
    quint64 index = 0;
    quint64 lastWrite = 0;
};

std::optional<FileIdentity> identityOf(const QString &path) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!read)
        return std::nullopt;
    return FileIdentity{(quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                        (quint64(info.ftLastWriteTime.dwHighDateTime) << 32) |
                            info.ftLastWriteTime.dwLowDateTime};
}

bool setLastWrite(const QString &path, quint64 time) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    HANDLE file =
        CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const FILETIME stamp{DWORD(time & 0xffffffff), DWORD(time >> 32)};
    const bool set = SetFileTime(file, nullptr, nullptr, &stamp);
    CloseHandle(file);
    return set;
}

bool setReadOnly(const QString &path, bool readOnly) {
    return SetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                              readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

// Writing the value a key holds touches nothing: no copy replaces the file (same file
// index), its time stamp stays, and a read-only file raises no error.
TEST_F(IniTest, ValueAlreadyHeldLeavesTheFileUntouched) {
    const QString path = pathOf("data.dat");
    const QByteArray bytes = "[Setting]\r\ncsloc=C:\\Hry\\\xC8"
                             "e\x9Atina\\hl.exe\r\n"
                             "first=\"false\"\r\nver=1.8.3\x1A";
    writeBytes(path, bytes);
    ASSERT_TRUE(setLastWrite(path, LongAgo));
    ASSERT_TRUE(setReadOnly(path, true));
    const std::optional<FileIdentity> before = identityOf(path);
    ASSERT_TRUE(before.has_value());

    const IniFile file(path);
    EXPECT_NO_THROW(file.write("setting", "CSLOC", QString::fromUtf8("C:\\Hry\\Čeština\\hl.exe")));
    EXPECT_NO_THROW(file.write("Setting", "first", "false"));
    EXPECT_NO_THROW(file.write("Setting", "ver", "1.8.3"));

    const std::optional<FileIdentity> after = identityOf(path);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->index, before->index);
    EXPECT_EQ(after->lastWrite, LongAgo);
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"data.dat"});
    // A new value still needs the write, which the read-only file refuses.
    EXPECT_THROW(file.write("Setting", "ver", "1.8.4"), IniWriteError);
    setReadOnly(path, false);
}

// Most programs, Qt's among them, share an open file for reading and writing but not for
// deletion: while one holds data.dat, it cannot be replaced, and the write says so.
TEST_F(IniTest, AFileHeldOpenIsNotReplaced) {
    const QString path = pathOf("data.dat");
    const QByteArray bytes = "[Setting]\r\nver=1.8.3\r\n";
    writeBytes(path, bytes);
    QFile held(path);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));

    const IniFile file(path);
    EXPECT_EQ(file.read("Setting", "ver", "none"), "1.8.3");
    EXPECT_THROW(file.write("Setting", "ver", "1.8.4"), IniWriteError);

    held.close();
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"data.dat"})
        << "nothing may be left beside the file";
}

TEST_F(IniTest, PathsWithBackslashesAndTheirErrors) {
    const QString folder = QDir::toNativeSeparators(dir.path());
    ASSERT_EQ(folder.at(1), ':') << folder.toStdString();
    const IniFile file(folder + "\\data.dat");
    file.write("Setting", "first", "false");
    EXPECT_EQ(IniFile(pathOf("data.dat")).read("Setting", "first", "true"), "false");

    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    try {
        IniFile("gone\\data.dat").write("A", "x", "1");
        ADD_FAILURE() << "the write succeeded";
    } catch (const IniWriteError &error) {
        EXPECT_EQ(error.path(), folder + "\\gone\\data.dat");
        EXPECT_EQ(std::string(error.what()),
                  "Unable to write to " + folder.toStdString() + "\\gone\\data.dat");
    }
    QDir::setCurrent(current);
}

} // namespace
} // namespace vorbix
