/*
 * Checks the simulated switch ports: counters that follow the traffic rates, a restart that drops
 * the link and clears the counts, differences between ports and seeds, and the text form of the
 * status elements. The model is handed the time in milliseconds with each call, so the tests jump
 * across seconds or decades without waiting. Some checks read the numbers of PortStatus directly;
 * others go through CoreElements to see the text a client would get.
 */
#include "port_model.h"

#include <gtest/gtest.h>

#include <set>

namespace zentrova::sim {
namespace {

// The link is down from the restart up to but not including this many milliseconds later.
constexpr int64_t kRestartMs = 3000;

std::string Value(const PortStatus& s, const std::string& name) {
  for (const auto& e : CoreElements(s)) {
    if (e.name == name) return e.value;
  }
  // A non-fatal failure, since ASSERT cannot be used in a function that returns a value; the
  // caller goes on with an empty text.
  ADD_FAILURE() << "no element " << name;
  return {};
}

// googletest builds a new fixture for each test, so a restart in one test does not reach the next.
class PortModelTest : public testing::Test {
 protected:
  PortStatus At(int port, int64_t ms) {
    auto s = model_.Status(port, ms);
    EXPECT_TRUE(s) << "port " << port;
    // On a missing status the test is marked failed and goes on with a default record instead of
    // reading an empty result.
    return s ? *s : PortStatus{};
  }
  // 24 ports, seed 7 and the restart time.
  PortModel model_{24, 7, kRestartMs};
};

// Port 1 is the uplink and always connected.
TEST_F(PortModelTest, CountersGrowWithTheRates) {
  // The two samples lie 1000 ms apart, so the growth of a byte counter can be compared directly
  // with a rate per second.
  const PortStatus a = At(1, 10000);
  const PortStatus b = At(1, 11000);
  ASSERT_TRUE(a.linkUp);
  EXPECT_EQ(Value(a, "linkState"), "up");
  EXPECT_EQ(Value(a, "speed"), "1000M");
  EXPECT_GT(b.sendBytes, a.sendBytes);
  EXPECT_GT(b.recvBytes, a.recvBytes);
  EXPECT_GT(b.sendPackets, a.sendPackets);
  EXPECT_GT(b.recvPackets, a.recvPackets);
  // One second's growth lies between the rates at either end, give or take
  // the wave's change within that second.
  const double grown = static_cast<double>(b.sendBytes - a.sendBytes);
  // The mean of the two end rates stands for the second between them. With rates of 1000 and 1100
  // the mean is 1050; a growth of 1040 allows a difference of 52 and passes.
  EXPECT_NEAR(grown, (a.sendBytesSpeed + b.sendBytesSpeed) / 2.0, grown * 0.05);
  // The crest is the highest rate so far, so it can't lie below the current one.
  EXPECT_GE(b.sendCrest, b.sendBytesSpeed);
  EXPECT_GE(b.recvCrest, b.recvBytesSpeed);
}

TEST_F(PortModelTest, RestartTakesLinkDownThenUpWithCountersReset) {
  // Ten minutes of traffic, so that the counts before the restart clearly exceed those two seconds
  // after it.
  const int64_t t0 = 600000;
  const PortStatus before = At(1, t0);
  ASSERT_GT(before.sendBytes, 0u);
  ASSERT_TRUE(model_.Restart(1, t0));

  // Both edges of the down time: 600000, 600001 and 602999 are down, and 603000 is up again below.
  for (int64_t ms : {t0, t0 + 1, t0 + kRestartMs - 1}) {
    const PortStatus down = At(1, ms);
    EXPECT_FALSE(down.linkUp) << ms;
    EXPECT_EQ(Value(down, "linkState"), "down") << ms;
    EXPECT_EQ(down.sendBytes, 0u) << ms;
    EXPECT_EQ(down.recvPackets, 0u) << ms;
    EXPECT_EQ(down.sendBytesSpeed, 0u) << ms;
    EXPECT_EQ(Value(down, "poePower"), "0.0") << ms;
  }

  const PortStatus back = At(1, t0 + kRestartMs);
  EXPECT_TRUE(back.linkUp);
  EXPECT_EQ(Value(back, "linkState"), "up");
  // No time has passed since the link came back, so the counters start from zero at this very
  // moment.
  EXPECT_EQ(back.sendBytes, 0u);
  EXPECT_EQ(back.recvBytes, 0u);

  const PortStatus later = At(1, t0 + kRestartMs + 2000);
  EXPECT_GT(later.sendBytes, 0u);
  EXPECT_LT(later.sendBytes, before.sendBytes);
  // Equality is allowed, as the new peak may match the old one.
  EXPECT_LE(later.sendCrest, before.sendCrest);

  // Other ports keep running.
  const PortStatus other = At(2, t0 + 1);
  // Asked after the later time t0 + 1, so the model must also answer for a time earlier than the
  // last one it was given.
  const PortStatus otherBefore = At(2, t0);
  EXPECT_EQ(other.linkUp, otherBefore.linkUp);
  EXPECT_GE(other.sendBytes, otherBefore.sendBytes);
}

// Whatever the seed, a 24-port switch shows links down, several powered
// devices of different power, and traffic that changes over time.
TEST(PortModel, TwentyFourPortsDiffer) {
  for (uint64_t seed : {1u, 7u, 12345u}) {
    PortModel model(24, seed, kRestartMs);
    int down = 0;
    std::set<std::string> powers;
    int changing = 0;
    for (int port = 1; port <= 24; ++port) {
      const PortStatus a = *model.Status(port, 10000);
      const PortStatus b = *model.Status(port, 40000);
      down += !a.linkUp;
      // A set of the printed values: two ports whose power reads the same count once.
      if (a.poePowerW > 0) powers.insert(Value(a, "poePower"));
      // Counts a port whose link is up and whose send rate differs between the 10 s and 40 s
      // samples.
      changing += a.linkUp && a.sendBytesSpeed != b.sendBytesSpeed;
      EXPECT_EQ(a.portFailure, "normal") << port;
    }
    EXPECT_GE(down, 4) << "seed " << seed;
    EXPECT_GE(powers.size(), 4u) << "seed " << seed;
    EXPECT_GE(changing, 10) << "seed " << seed;
  }
}

TEST(PortModel, FaultyPortReportsFaultAndOnlyIt) {
  PortModel model(4, 1, kRestartMs);
  model.SetFaultyPort(kFaultyPort);
  for (int port = 1; port <= 4; ++port)
    EXPECT_EQ(Value(*model.Status(port, 1000), "portFailure"),
              port == kFaultyPort ? "fault" : "normal")
        << port;
}

TEST_F(PortModelTest, PortsOutsideTheSwitchHaveNoStatus) {
  // Ports count from 1: 0, 25 and -1 give no status on a 24-port switch, and 24 is the last that
  // does.
  EXPECT_FALSE(model_.Status(0, 0));
  EXPECT_FALSE(model_.Status(25, 0));
  EXPECT_FALSE(model_.Status(-1, 0));
  EXPECT_FALSE(model_.Restart(0, 0));
  EXPECT_FALSE(model_.Restart(25, 0));
  EXPECT_TRUE(model_.Status(24, 0));
}

TEST(PortModel, SameSeedSameTrafficOtherSeedOther) {
  PortModel a(8, 42, kRestartMs), b(8, 42, kRestartMs), c(8, 43, kRestartMs);
  bool differs = false;
  for (int port = 1; port <= 8; ++port) {
    const auto va = CoreElements(*a.Status(port, 123456));
    const auto vb = CoreElements(*b.Status(port, 123456));
    const auto vc = CoreElements(*c.Status(port, 123456));
    for (size_t i = 0; i < va.size(); ++i) {
      EXPECT_EQ(va[i].value, vb[i].value)
          << "port " << port << " " << va[i].name;
      // One difference is enough, as elements like the port's number are the same for any seed.
      differs = differs || va[i].value != vc[i].value;
    }
  }
  EXPECT_TRUE(differs);
}

// The parameter is the number of ports of the switch.
class PortCount : public testing::TestWithParam<int> {};

// The 21 elements in the tool's order, each value short enough for its
// 15-byte read, on every port, early and after decades of counting.
TEST_P(PortCount, EveryPortGivesThe21ElementsWithShortValues) {
  static const char* const kNames[] = {"id",
                                       "enabled",
                                       "linkState",
                                       "speed",
                                       "flowCtrlEnabled",
                                       "portMode",
                                       "portRunType",
                                       "sendBytes",
                                       "sendBytesSpeed",
                                       "sendPackets",
                                       "sendPacketsSpeed",
                                       "recvBytes",
                                       "recvBytesSpeed",
                                       "recvPackets",
                                       "recvPacketsSpeed",
                                       "sendSpeedUseRatio",
                                       "recvSpeedUseRatio",
                                       "sendSpeedCrest",
                                       "recvSpeedCrest",
                                       "poePower",
                                       "portFailure"};
  PortModel model(GetParam(), 1, kRestartMs);
  for (int port = 1; port <= GetParam(); ++port) {
    // The start, one hour and 10^12 ms, which is nearly 32 years, when the counters have the most
    // digits.
    for (int64_t ms : {int64_t{0}, int64_t{3600000}, int64_t{1000000000000}}) {
      const auto s = model.Status(port, ms);
      ASSERT_TRUE(s);
      const auto elements = CoreElements(*s);
      // Must hold before the loop indexes the elements and kNames side by side.
      ASSERT_EQ(elements.size(), 21u);
      for (size_t i = 0; i < 21; ++i) {
        EXPECT_EQ(elements[i].name, kNames[i]);
        EXPECT_FALSE(elements[i].value.empty()) << port << " " << kNames[i];
        EXPECT_LE(elements[i].value.size(), 15u) << port << " " << kNames[i];
      }
      EXPECT_EQ(elements[0].value, std::to_string(port));
      if (!s->linkUp) {
        // A port without a link has counted nothing, however late it is asked.
        EXPECT_EQ(s->sendBytesSpeed + s->recvBytesSpeed + s->sendBytes, 0u)
            << port;
      }
      // These lie beyond the 21 core elements; their names and order are left open, but the length
      // limit holds for them as well.
      for (const auto& e : ExtraElements(*s))
        EXPECT_LE(e.value.size(), 15u) << e.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PortModel, PortCount, testing::Values(4, 8, 16, 24),
                         [](const auto& info) {
                           return "Ports" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace zentrova::sim
