// The names of the client's pipes on Windows: random, in the local pipe namespace, and
// nothing else read from the file that publishes one is taken for one.

#include "client/desktop/pipe_name.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vorbix {
namespace {

// Tests the giver and the checker of pipe names against each other. The first test takes 64 fresh
// names, holds each to the fixed beginning and length, and passes it to isFreshPipeName(), which
// must accept it. The second runs isFreshPipeName() over a table of one good name and its near
// misses, each with the answer it must get and a text printed on failure.
TEST(FreshPipeName, IsALocalPipeOfOursThatNoEarlierNameHad) {
    QSet<QString> names;
    for (int i = 0; i < 64; ++i) {
        const QString name = freshPipeName();
        EXPECT_TRUE(name.startsWith(QStringLiteral("\\\\.\\pipe\\vorbix-"))) << name.toStdString();
        // 16 is the length of the beginning once each escaped pair is one backslash; 32 digits
        // follow.
        EXPECT_EQ(name.size(), 16 + 32) << name.toStdString();
        EXPECT_TRUE(isFreshPipeName(name)) << name.toStdString();
        names.insert(name);
    }
    // A set keeps one of equal names, so a single repeat would leave 63 here.
    EXPECT_EQ(names.size(), 64);
}

struct NameCase {
    const char *what;
    QString text;
    bool taken;
};

class PublishedName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PublishedName, IsTakenOnlyWhenFreshPipeNameCouldHaveGivenIt) {
    EXPECT_EQ(isFreshPipeName(GetParam().text), GetParam().taken) << GetParam().what;
}

// Rows that replace the end keep the full 48 characters, left(31) plus one or left(30) plus two,
// so their length cannot be why they are refused.
const QString Random = QStringLiteral("0123456789abcdef0123456789abcdef");

INSTANTIATE_TEST_SUITE_P(
    Cases, PublishedName,
    ::testing::Values(
        NameCase{"ours", QStringLiteral("\\\\.\\pipe\\vorbix-") + Random, true},
        NameCase{"empty: the file names none yet", QString(), false},
        NameCase{"another computer's pipe", QStringLiteral("\\\\tarnhold\\pipe\\vorbix-") + Random,
                 false},
        NameCase{"the device namespace", QStringLiteral("\\\\?\\pipe\\vorbix-") + Random, false},
        NameCase{"another program's pipe", QStringLiteral("\\\\.\\pipe\\other-") + Random, false},
        NameCase{"a file", QStringLiteral("C:\\Users\\hrac\\vorbix-") + Random, false},
        NameCase{"one digit short", QStringLiteral("\\\\.\\pipe\\vorbix-") + Random.left(31),
                 false},
        NameCase{"one digit more", QStringLiteral("\\\\.\\pipe\\vorbix-") + Random + u'0', false},
        NameCase{"upper-case digits", QStringLiteral("\\\\.\\pipe\\vorbix-") + Random.toUpper(),
                 false},
        NameCase{"not a hexadecimal digit",
                 QStringLiteral("\\\\.\\pipe\\vorbix-") + Random.left(31) + u'g', false},
        NameCase{"a full-width digit",
                 QStringLiteral("\\\\.\\pipe\\vorbix-") + Random.left(31) + QChar(0xff10), false},
        NameCase{"a line end after it", QStringLiteral("\\\\.\\pipe\\vorbix-") + Random + u'\n',
                 false},
        NameCase{"a folder below it",
                 QStringLiteral("\\\\.\\pipe\\vorbix-") + Random.left(30) + QStringLiteral("\\a"),
                 false}));

} // namespace
} // namespace vorbix
