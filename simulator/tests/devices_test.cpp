/*
 * Checks two functions of time, the state of a device at a moment and the moment of its next
 * change, against one table of timelines. Both functions get the same clock, restart time, down
 * time and hangs from a row, so each row fixes state and next change together. The moments are
 * plain numbers in milliseconds, so nothing waits.
 */
#include "devices.h"

#include <gtest/gtest.h>

#include <limits>

namespace zentrova::sim {
namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
constexpr int64_t kDownMs = 3000;  // restart 1 s and boot 2 s

struct TimelineCase {
  const char* what;
  std::optional<int64_t> restartedAt;
  std::vector<int64_t> hangs;
  int64_t now;
  DeviceState state;
  // A later hang counts even while the device is hung already: at 2500, with hangs at 2000 and
  // 3000, the next change is 3000.
  int64_t next;
};

const DeviceState kUp = DeviceState::kUp;
const DeviceState kHung = DeviceState::kHung;
const DeviceState kDown = DeviceState::kDown;

// A restart at 5000 ends at 5000 + 3000 = 8000, and that moment already counts as up, while 7999
// is still down.
const TimelineCase kTimeline[] = {
    {"never restarted nor hung", std::nullopt, {}, 0, kUp, kNever},
    {"before its hang", std::nullopt, {2000}, 1999, kUp, 2000},
    {"at its hang", std::nullopt, {2000}, 2000, kHung, kNever},
    {"hung from the start", std::nullopt, {0}, 0, kHung, kNever},
    {"a second hang while hung", std::nullopt, {2000, 3000}, 2500, kHung, 3000},
    {"restarted while hung", 5000, {2000}, 5000, kDown, 8000},
    {"restarting and booting", 5000, {2000}, 7999, kDown, 8000},
    {"back after restart and boot", 5000, {2000}, 8000, kUp, kNever},
    {"back, the next hang ahead", 5000, {2000, 9000}, 8500, kUp, 9000},
    {"the next hang after the restart",
     5000,
     {2000, 9000},
     9000,
     kHung,
     kNever},
    {"a hang while restarting waits", 5000, {6000}, 6500, kDown, 8000},
    {"and takes hold when it comes back", 5000, {6000}, 8000, kHung, kNever},
    {"a hang at the restart's moment is cleared",
     5000,
     {5000},
     8000,
     kUp,
     kNever},
    {"restarted while up", 5000, {}, 5001, kDown, 8000},
};

class DeviceTimeline : public testing::TestWithParam<TimelineCase> {};

TEST_P(DeviceTimeline, StateAndNextChange) {
  const TimelineCase& c = GetParam();
  EXPECT_EQ(DeviceStateAt(c.now, c.restartedAt, kDownMs, c.hangs), c.state);
  EXPECT_EQ(NextDeviceChange(c.now, c.restartedAt, kDownMs, c.hangs), c.next);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceTimeline, testing::ValuesIn(kTimeline),
                         [](const auto& info) {
                           // Built from the index because the texts in what hold blanks, which
                           // GoogleTest does not allow in test names.
                           return "Case" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace zentrova::sim
