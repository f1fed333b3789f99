// Private-profile files on Linux: a write that changes nothing leaves the inode and the
// time stamps alone, a rewrite keeps the mode and a new file follows the umask, and a
// folder without write bits takes no file.

#include "common/ini_file.h"
#include "tests/unit/ini_test.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vorbix {
namespace {

using namespace ini_test;

// Writing the value a key holds touches nothing: no copy replaces the file (same
// inode), its time stamp stays, and a read-only file raises no error.
TEST_F(IniTest, ValueAlreadyHeldLeavesTheFileUntouched) {
    const QString path = pathOf("data.dat");
    const QByteArray bytes = "[Setting]\r\ncsloc=C:\\Hry\\\xC8"
                             "e\x9Atina\\hl.exe\r\n"
                             "first=\"false\"\r\nver=1.8.3\x1A";
    writeBytes(path, bytes);
    const QByteArray name = QFile::encodeName(path);
    const struct timespec longAgo[2] = {{978307200, 0}, {978307200, 0}}; // 2001-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), longAgo, 0), 0);
    ASSERT_EQ(::chmod(name.constData(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);

    const IniFile file(path);
    EXPECT_NO_THROW(file.write("setting", "CSLOC", QString::fromUtf8("C:\\Hry\\Čeština\\hl.exe")));
    EXPECT_NO_THROW(file.write("Setting", "first", "false"));
    EXPECT_NO_THROW(file.write("Setting", "ver", "1.8.3"));

    struct stat after {};
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, 978307200);
    EXPECT_EQ(after.st_mtim.tv_nsec, 0);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"data.dat"});
    // A new value still needs the write, which the read-only file refuses.
    EXPECT_THROW(file.write("Setting", "ver", "1.8.4"), IniWriteError);
    ::chmod(name.constData(), 0644);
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

INSTANTIATE_TEST_SUITE_P(
    Folders, IniWriteFailure,
    ::testing::Values(FailureCase{"read_only_folder", readOnlyFolder},
                      FailureCase{"new_file_in_read_only_folder", newFileInReadOnlyFolder}),
    [](const ::testing::TestParamInfo<FailureCase> &tested) { return tested.param.label; });

} // namespace
} // namespace vorbix
