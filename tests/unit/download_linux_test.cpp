// Downloads on Linux: the replaced file's mode bits, and a folder that its mode keeps
// from taking files.

#include "common/download.h"
#include "tests/unit/download_test.h"

#include <gtest/gtest.h>

namespace {

using namespace vorbix::download_test;
using vorbix::UrlDownloader;

TEST_F(DownloadTest, ReplacingAFileKeepsItsPermissions) {
    // The updater replaces executables: they must stay executable.
    writeFile(target(), OldContent);
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(target(), mode));
    ASSERT_TRUE(UrlDownloader().fetch(site.url("/file.bin"), target()));
    // Owner, group and other bits; the "user" bits describe whoever runs the test.
    const auto stored = QFile::permissions(target());
    EXPECT_EQ(stored & 0x7077, mode & 0x7077);
}

TEST_F(DownloadTest, AFolderWithoutWriteBitsTakesNothing) {
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
    ASSERT_TRUE(QDir(folder.path()).mkdir("read-only-folder"));
    ASSERT_TRUE(QFile::setPermissions(target("read-only-folder"), readOnly));
    const QStringList before = entries();

    EXPECT_FALSE(
        UrlDownloader().fetch(site.url("/file.bin"), target("read-only-folder/target.bin")));

    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(QDir(target("read-only-folder")).isEmpty());
    QFile::setPermissions(target("read-only-folder"), readOnly | QFile::WriteOwner);
}

} // namespace
