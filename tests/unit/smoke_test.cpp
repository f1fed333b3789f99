/*
 * Pins the client's version text, so raising it means changing this too.
 */
#include "common/version.h"

#include <gtest/gtest.h>

TEST(Version, ClientVersionIsTheReleasedOne) {
    EXPECT_STREQ(vorbix::ClientVersion, "1.8.3");
}
