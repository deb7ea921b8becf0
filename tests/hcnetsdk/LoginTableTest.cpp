// The login table with a small bound: the least recently used login makes
// room, among the same switch's logins first, and IDs are never handed out
// twice, not even after Clear.
#include "LoginTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace hcnetsdk {
namespace {

// The password is the only thing that differs between targets, so it serves as a mark to tell
// which login an ID leads to.
DeviceTarget Target(const char* password)
{
    DeviceTarget t;
    t.host = "127.0.0.31";
    t.port = 8000;
    t.user = "admin";
    t.password.Assign(password);
    return t;
}

// Asking is not neutral: a successful Acquire counts as a use, so it moves the login to the
// recently used end and changes which one is dropped next.
bool Known(LoginTable& table, int32_t id)
{
    DeviceTarget t;
    DigestState s;
    return table.Acquire(id, t, s);
}

TEST(LoginTableTest, LeastRecentlyUsedLoginMakesRoom)
{
    LoginTable table(3);
    const int32_t a = table.Add(Target("a"), {});
    const int32_t b = table.Add(Target("b"), {});
    const int32_t c = table.Add(Target("c"), {});
    // The order of use was a, b, c; after this it is b, c, a. The table is full, so adding d drops
    // b.
    ASSERT_TRUE(Known(table, a));  // b is now the least recently used
    const int32_t d = table.Add(Target("d"), {});
    EXPECT_FALSE(Known(table, b));
    for (int32_t id : {a, c, d})
        EXPECT_TRUE(Known(table, id)) << id;

    DeviceTarget t;
    DigestState s;
    ASSERT_TRUE(table.Acquire(d, t, s));
    EXPECT_EQ(t.password.View(), "d");
}

TEST(LoginTableTest, IdsAreNeverReusedNotEvenAfterClear)
{
    LoginTable table(2);
    std::set<int32_t> ids;
    for (int round = 0; round < 3; ++round) {
        // Five logins in a table of two also force drops within a round. The set keeps the IDs of
        // all rounds, so insert reports any repeat.
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(ids.insert(table.Add(Target("p"), {})).second);
        table.Clear();
        for (int32_t id : ids)
            EXPECT_FALSE(Known(table, id)) << id;
    }
    EXPECT_EQ(*ids.begin(), 0);
}

TEST(LoginTableTest, StoredChallengeIsUsedWithTheNextCount)
{
    LoginTable table(2);
    const int32_t id = table.Add(Target("p"), {});
    DigestState fresh;
    fresh.hasChallenge = true;
    fresh.challenge.nonce = "n1";
    fresh.nc = 1;
    fresh.changed = true;
    table.Store(id, fresh);
    DeviceTarget t;
    DigestState s;
    ASSERT_TRUE(table.Acquire(id, t, s));
    EXPECT_TRUE(s.hasChallenge);
    EXPECT_EQ(s.challenge.nonce, "n1");
    // The stored count 1 was already used with this nonce, so Acquire hands out 2.
    EXPECT_EQ(s.nc, 2u);
}

DeviceTarget TargetAt(const std::string& host)
{
    DeviceTarget t = Target("p");
    t.host = host;
    return t;
}

// Logins added in order to the switches named; which are dropped.
struct RoomCase {
    const char* name;
    size_t perTarget;
    size_t capacity;
    std::vector<std::string> hosts;
    std::set<size_t> dropped;  // indices into hosts
};

void PrintTo(const RoomCase& c, std::ostream* out)
{
    *out << c.name;
}

class RoomTest : public testing::TestWithParam<RoomCase> {};

TEST_P(RoomTest, DropsOnlyWhatTheBoundsAskFor)
{
    const RoomCase& c = GetParam();
    LoginTable table(c.perTarget, c.capacity);
    std::vector<int32_t> ids;
    for (const std::string& host : c.hosts)
        ids.push_back(table.Add(TargetAt(host), {}));
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(Known(table, ids[i]), c.dropped.count(i) == 0) << i << " (" << c.hosts[i] << ")";
}

// An agent's site: more switches than the tool's 128 logins of one switch,
// each logged in once and all kept.
std::vector<std::string> Site(int switches)
{
    std::vector<std::string> hosts;
    for (int i = 0; i < switches; ++i)
        hosts.push_back("127.0." + std::to_string(4 + i / 200) + "." + std::to_string(1 + i % 200));
    return hosts;
}

const RoomCase kRoomCases[] = {
    {"OneSwitchsLoginsMakeRoomAmongThemselves", 2, 8, {"a", "b", "a", "a"}, {0}},
    {"AFullTableDropsTheOldestOfAll", 2, 3, {"a", "b", "c", "d"}, {0}},
    {"AnotherSwitchKeepsItsLoginWhenOneIsFull", 2, 3, {"b", "a", "a", "a"}, {1}},
    {"ASiteOf300SwitchesKeepsEveryLogin", LoginTable::kMaxLoginsPerTarget, LoginTable::kMaxLogins, Site(300), {}},
};

INSTANTIATE_TEST_SUITE_P(Bounds, RoomTest, testing::ValuesIn(kRoomCases),
                         [](const testing::TestParamInfo<RoomCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace hcnetsdk
