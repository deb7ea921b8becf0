// The powered devices behind the simulated ports (--device): each one a TCP
// listener on a loopback address that accepts connections and closes them at
// once while its port is up and it has booted. A restart of the port closes
// the listener; it opens again --restart-seconds plus --device-boot-seconds
// later. A hang (--fault hang=PORT@S) closes it from that moment until the
// port's next restart, so connects are refused.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "options.h"
#include "port_model.h"

namespace zentrova::sim {

enum class DeviceState { kDown, kUp, kHung };

// What a device is at nowMs (milliseconds since the simulator's start):
// down for downMs (the port's restart plus the device's boot) from the
// port's last restart; after that hung if a hang time lies after that
// restart and not after nowMs, otherwise up. So a hang lasts until the next
// restart requested after it, and one that falls while the port restarts
// takes hold when the device comes back.
DeviceState DeviceStateAt(int64_t nowMs, std::optional<int64_t> restartedAtMs,
                          int64_t downMs, const std::vector<int64_t>& hangsMs);

// The first moment after nowMs at which DeviceStateAt may change without a
// further restart; INT64_MAX when none.
int64_t NextDeviceChange(int64_t nowMs, std::optional<int64_t> restartedAtMs,
                         int64_t downMs, const std::vector<int64_t>& hangsMs);

class Devices {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds since the start
  using Logger = std::function<void(const std::string&)>;

  Devices(const Options& options, const PortModel& model, Clock now,
          Logger log);
  ~Devices();
  Devices(const Devices&) = delete;
  Devices& operator=(const Devices&) = delete;

  // Opens the listeners of the devices that are up now and starts the thread
  // that follows the devices' states; on failure error says why.
  bool Start(std::string& error);
  // Ends the thread, which closes every listener; safe from any thread, and
  // more than once.
  void Stop();
  // After ports were restarted in the model: returns once the devices have
  // taken the restarts in (listeners of those ports closed, logged).
  void Restarted();

 private:
  struct Slot {
    Device device;
    std::vector<int64_t> hangsMs;
    DeviceState state = DeviceState::kDown;
    std::optional<int64_t> restartSeen;
    int fd = -1;
    bool openFailed = false;  // logged once until it opens
  };

  // Brings every device to its state at nowMs, logging each change. Returns
  // false with error when a listener that should open cannot.
  bool Apply(int64_t nowMs, std::string& error);
  bool Listen(Slot& slot, std::string& error);
  void Run();

  const PortModel& model_;
  Clock now_;
  Logger log_;
  int64_t downMs_;
  std::vector<Slot> slots_;
  int wakeFd_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable applied_;
  uint64_t requested_ = 0;  // restarts announced
  uint64_t done_ = 0;       // restarts taken in
  bool running_ = false;
  bool stopping_ = false;
};

}  // namespace zentrova::sim
