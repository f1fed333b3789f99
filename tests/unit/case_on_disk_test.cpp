// Paths as the records write them, in any letter case, turned into their case on disk: on
// Windows (under Wine) through the file system's own entries, on Linux by listing folders.

#include "common/games/case_on_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::games {
namespace {

TEST(CaseOnDisk, TakesEachNameAsTheDiskHoldsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + "/Program Files (x86)/Steam/steamapps"));
    QFile file(root + "/Program Files (x86)/Steam/steam.exe");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char *given; // below the temporary folder
        const char *onDisk;
    } cases[] = {
        {"/program files (x86)/steam/steam.exe", "/Program Files (x86)/Steam/steam.exe"},
        {"/PROGRAM FILES (X86)/STEAM/STEAMAPPS", "/Program Files (x86)/Steam/steamapps"},
        {"/Program Files (x86)/Steam/steam.exe", "/Program Files (x86)/Steam/steam.exe"},
        // A part that is not there: the whole path as given, to be reported missing.
        {"/program files (x86)/steam/gone/hl.exe", "/program files (x86)/steam/gone/hl.exe"},
        // A file named as a folder is no file.
        {"/program files (x86)/steam/steam.exe/", "/program files (x86)/steam/steam.exe/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pathInCaseOnDisk(root + c.given), root + c.onDisk) << c.given;
    EXPECT_EQ(belowInCaseOnDisk(root, "program files (x86)/STEAM/Steam.EXE"),
              root + "/Program Files (x86)/Steam/steam.exe");
    EXPECT_EQ(belowInCaseOnDisk(root, "program files (x86)/gone"), QString());
    EXPECT_EQ(pathInCaseOnDisk("steam/steam.exe"), "steam/steam.exe") << "a relative path";
}

} // namespace
} // namespace vorbix::games
