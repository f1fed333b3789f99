// Downloads on Windows: paths as Windows writes them, and a target that another program
// holds open, which Windows does not let anyone replace.

#include "common/download.h"
#include "tests/unit/download_test.h"

#include <gtest/gtest.h>

namespace {

using namespace vorbix::download_test;
using vorbix::UrlDownloader;

TEST_F(DownloadTest, ATargetWrittenWithBackslashesIsReplaced) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("Hry"));
    writeFile(target("Hry/target.bin"), OldContent);
    const QString path = QDir::toNativeSeparators(target("Hry/target.bin"));
    ASSERT_TRUE(path.contains("\\Hry\\") && path.at(1) == ':') << path.toStdString();

    EXPECT_TRUE(UrlDownloader().fetch(site.url("/file.bin"), path));

    EXPECT_EQ(readAll(target("Hry/target.bin")), Payload);
    EXPECT_EQ(QDir(target("Hry")).entryList(QDir::Files | QDir::Hidden), QStringList{"target.bin"});
}

// Qt opens a file as most programs do, sharing it for reading and writing but not for
// deletion: while it is open, the download fails and leaves it and nothing else.
TEST_F(DownloadTest, ATargetHeldOpenStaysAsItWas) {
    writeFile(target(), OldContent);
    QFile held(target());
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));

    EXPECT_FALSE(UrlDownloader().fetch(site.url("/file.bin"), target()));

    EXPECT_EQ(held.readAll(), OldContent);
    held.close();
    EXPECT_EQ(readAll(target()), OldContent);
    EXPECT_EQ(entries(), QStringList{"target.bin"}) << "no temporary file may stay behind";
}

} // namespace
