// site.ini: built-in defaults, partial overrides, and the shipped file in step with them.

#include "common/app_folder.h"
#include "common/site_config.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix {
namespace {

// Ties a key of the INI file to the member it fills, so that the tests can go through the settings
// in a loop.
struct Field {
    const char *key;
    QString SiteConfig::*member;
};

// A setting added to SiteConfig needs a row here as well: expectSame() and the override test see
// only the members listed.
const Field fields[] = {
    {"SiteBase", &SiteConfig::siteBase},
    {"SiteBaseBare", &SiteConfig::siteBaseBare},
    {"ForumBase", &SiteConfig::forumBase},
    {"AuthorPageUrl", &SiteConfig::authorPageUrl},
    {"CsHostA", &SiteConfig::csHostA},
    {"CsHostB", &SiteConfig::csHostB},
    {"CodHost", &SiteConfig::codHost},
    {"Cod2Host", &SiteConfig::cod2Host},
    {"AvpHost", &SiteConfig::avpHost},
    {"UnrealHost", &SiteConfig::unrealHost},
    {"UpdatePublicKey", &SiteConfig::updatePublicKey},
};

// Compares member by member, so a failure names the key that differs.
void expectSame(const SiteConfig &actual, const SiteConfig &expected) {
    for (const Field &field : fields) {
        SCOPED_TRACE(field.key);
        EXPECT_EQ(actual.*field.member, expected.*field.member);
    }
}

// The values are written out here because the other tests compare with defaults() itself and would
// not notice a changed default.
TEST(SiteConfig, DefaultsAreTheReservedDomain) {
    const SiteConfig config = SiteConfig::defaults();
    EXPECT_EQ(config.siteBase, "http://www.tarnhold.example");
    EXPECT_EQ(config.siteBaseBare, "http://tarnhold.example");
    EXPECT_EQ(config.forumBase, "http://forum.tarnhold.example");
    EXPECT_EQ(config.authorPageUrl, "http://www.tarnhold.example/author/");
    EXPECT_EQ(config.csHostA, "cs1.tarnhold.example");
    EXPECT_EQ(config.csHostB, "cs2.tarnhold.example");
    EXPECT_EQ(config.codHost, "cod.tarnhold.example");
    EXPECT_EQ(config.cod2Host, "cod2.tarnhold.example");
    EXPECT_EQ(config.avpHost, "avp.tarnhold.example");
    EXPECT_EQ(config.unrealHost, "ut.tarnhold.example");
    EXPECT_EQ(config.updatePublicKey, "");
    EXPECT_EQ(config.updateFolderUrl(), "http://www.tarnhold.example/serverstatus/update/");
}

TEST(SiteConfig, MissingFileGivesTheDefaults) {
    QTemporaryDir dir;
    expectSame(SiteConfig::load(dir.filePath("site.ini")), SiteConfig::defaults());
}

TEST(SiteConfig, ShippedFileHoldsTheDefaults) {
    // VORBIX_SOURCE_DIR has to be a string literal, as it is joined to the path by standing next
    // to it.
    expectSame(SiteConfig::load(VORBIX_SOURCE_DIR "/assets/site.ini"), SiteConfig::defaults());
}

// Writes a file with one key only and compares all the listed members, so a key that landed in the
// wrong member fails twice: its own value is missing and another one has changed.
TEST(SiteConfig, EachKeyOverridesOnlyItsValue) {
    for (const Field &field : fields) {
        SCOPED_TRACE(field.key);
        // A new folder in each round, so no key from the round before can linger.
        QTemporaryDir dir;
        QFile file(dir.filePath("site.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Names in other letter case, blanks around the value: the INI rules apply.
        file.write("[site]\r\n" + QByteArray(field.key).toLower() +
                   " = http://127.0.0.1:8080 \r\n");
        // Closed before loading, so that the text is on disk when load() reads the file.
        file.close();

        SiteConfig expected = SiteConfig::defaults();
        expected.*field.member = "http://127.0.0.1:8080";
        expectSame(SiteConfig::load(file.fileName()), expected);
    }
}

// The programs load AppFolder + "site.ini"; the folder is set without a separator.
TEST(SiteConfig, LoadedFromTheAppFolder) {
    QTemporaryDir dir;
    // The folder belongs to the program, not to an object: it stays set after this test, even
    // though the directory is removed.
    AppFolder::set(dir.path());
    EXPECT_EQ(AppFolder::path(), dir.path() + "/");
    // A separator that is already there is not doubled.
    AppFolder::set(dir.path() + "/");
    EXPECT_EQ(AppFolder::file("site.ini"), dir.path() + "/site.ini");

    QFile file(AppFolder::file("site.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Site]\nSiteBase=http://127.0.0.1:5000\n");
    file.close();
    EXPECT_EQ(SiteConfig::load(AppFolder::file("site.ini")).updateFolderUrl(),
              "http://127.0.0.1:5000/serverstatus/update/");
}

TEST(SiteConfig, UpdateFolderFollowsTheSite) {
    SiteConfig config = SiteConfig::defaults();
    // Changed after the defaults were made: updateFolderUrl() has to build its answer from
    // siteBase when called, not keep one made earlier.
    config.siteBase = "http://127.0.0.1:41234";
    EXPECT_EQ(config.updateFolderUrl(), "http://127.0.0.1:41234/serverstatus/update/");
}

} // namespace
} // namespace vorbix
