// The joins that share a lock-out or a minimise: which early end undoes it.

#include "client/joining/join_group.h"

#include <gtest/gtest.h>
#include <vector>

namespace vorbix {
namespace {

struct GroupCase {
    const char *what;
    std::vector<JoinId> joins;   // made while it ran
    bool over;                   // it ended on its own before the games failed
    std::vector<JoinId> failing; // the joins whose games end early, in this order
    std::vector<bool> undoes;    // whether each of those early ends undoes it
};

class JoinGroupTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(JoinGroupTest, UndoneOnlyByTheLastOfItsJoinsToEndEarly) {
    const GroupCase &c = GetParam();
    JoinGroup group;
    for (JoinId join : c.joins)
        group.add(join);
    if (c.over)
        group.clear();
    std::vector<bool> undoes;
    for (JoinId join : c.failing)
        undoes.push_back(group.endsEarlyWith(join));
    EXPECT_EQ(undoes, c.undoes) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinGroupTest,
    ::testing::Values(
        GroupCase{"its only join", {1}, false, {1}, {true}},
        GroupCase{"the first of two, then the second", {1, 2}, false, {1, 2}, {false, true}},
        GroupCase{"the second of two, then the first", {1, 2}, false, {2, 1}, {false, true}},
        GroupCase{"one of three left running", {1, 2, 3}, false, {3, 1}, {false, false}},
        GroupCase{"a join of another lock-out", {2}, false, {1, 2}, {false, true}},
        GroupCase{"one join told twice", {1, 2}, false, {1, 1, 2}, {false, false, true}},
        GroupCase{"the same join added twice", {1, 1}, false, {1}, {true}},
        GroupCase{"after its own end", {1, 2}, true, {1, 2}, {false, false}},
        GroupCase{"nothing running", {}, false, {1}, {false}}));

// A minimise done while the client is still minimised for earlier joins is theirs too.
TEST(JoinGroup, AddAllTakesInTheOtherGroupsJoins) {
    JoinGroup minimised;
    minimised.add(1);
    JoinGroup wanting;
    wanting.add(2);
    wanting.add(3);

    minimised.addAll(wanting);

    EXPECT_FALSE(minimised.endsEarlyWith(1));
    EXPECT_FALSE(minimised.endsEarlyWith(3));
    EXPECT_FALSE(minimised.empty());
    EXPECT_TRUE(minimised.endsEarlyWith(2));
    EXPECT_TRUE(minimised.empty());
    EXPECT_FALSE(wanting.empty()) << "the other group lost its joins";
}

} // namespace
} // namespace vorbix
