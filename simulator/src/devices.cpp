/*
 * Simulates powered devices as TCP listeners that open and close with their port's restarts and
 * configured hangs. Start opens the first listeners on the caller's thread; from then on the Run
 * thread alternates between Apply, which moves every slot to its wanted state, and a poll that
 * ends on a connect, a wake-up or the next due change. The slots are used without a lock: by Start
 * before the thread exists, by the thread while it runs, and by the destructor after joining it.
 * The mutex covers only the counters and flags through which Restarted and Stop talk to the
 * thread. The logger is called from both Start's caller and the thread.
 */
#include "devices.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace zentrova::sim {

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// How often a listener that could not open is tried again.
constexpr int64_t kRetryMs = 500;
// How long a restart waits for the devices to take it in.
constexpr auto kRestartWait = std::chrono::seconds(2);

// Fractions of a millisecond are cut off: 0.5 becomes 500, 1.2345 becomes 1234.
int64_t Ms(double seconds) { return static_cast<int64_t>(seconds * 1000); }

std::string Where(const Device& d) {
  return d.address + ":" + std::to_string(d.tcpPort);
}

std::string Name(const Device& d) { return "device " + std::to_string(d.port); }

// Resetting the descriptor to -1 makes a second call harmless; the slots are closed from several
// places and rely on that.
void Close(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

// With a restart at 1000 and downMs 5000 the device is down up to 5999. From 6000 on, a hang at
// 3000 makes it hung, while one at 500 was cleared by the restart.
DeviceState DeviceStateAt(int64_t nowMs, std::optional<int64_t> restartedAtMs,
                          int64_t downMs, const std::vector<int64_t>& hangsMs) {
  if (restartedAtMs && nowMs < *restartedAtMs + downMs)
    return DeviceState::kDown;
  for (int64_t hang : hangsMs) {
    // Strictly later: a hang in the same millisecond as the restart is cancelled by it.
    if (hang <= nowMs && (!restartedAtMs || hang > *restartedAtMs))
      return DeviceState::kHung;
  }
  return DeviceState::kUp;
}

int64_t NextDeviceChange(int64_t nowMs, std::optional<int64_t> restartedAtMs,
                         int64_t downMs, const std::vector<int64_t>& hangsMs) {
  int64_t next = kNever;
  if (restartedAtMs && *restartedAtMs + downMs > nowMs)
    next = *restartedAtMs + downMs;
  for (int64_t hang : hangsMs) {
    // A hang during the down time is returned although the state does not change then; the thread
    // merely wakes once for nothing.
    if (hang > nowMs) next = std::min(next, hang);
  }
  return next;
}

Devices::Devices(const Options& options, const PortModel& model, Clock now,
                 Logger log)
    : model_(model),
      now_(std::move(now)),
      log_(std::move(log)),
      downMs_(Ms(options.restartSeconds) + Ms(options.deviceBootSeconds)) {
  for (const Device& d : options.devices) {
    Slot slot;
    slot.device = d;
    for (const Hang& h : options.hangs) {
      if (h.port == d.port) slot.hangsMs.push_back(Ms(h.seconds));
    }
    slots_.push_back(slot);
  }
}

// The thread polls these descriptors, so it has to be joined before they are closed. Closing the
// slots here matters when Start opened some but never started the thread.
Devices::~Devices() {
  Stop();
  if (thread_.joinable()) thread_.join();
  for (Slot& slot : slots_) Close(slot.fd);
  if (wakeFd_ >= 0) close(wakeFd_);
}

bool Devices::Start(std::string& error) {
  if (slots_.empty()) return true;
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    error = std::string("devices: eventfd: ") + std::strerror(errno);
    return false;
  }
  // A listener that cannot open is fatal only here; once the thread runs, the same failure is
  // retried.
  if (!Apply(now_(), error)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Stop may have come first; then no thread is started and the destructor closes the listeners.
  if (stopping_) return true;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void Devices::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so that a waiter in Restarted cannot miss the change between testing its
    // condition and going to sleep.
    stopping_ = true;
  }
  applied_.notify_all();
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
  }
}

void Devices::Restarted() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!running_) return;
  // Each caller waits for its own number. If the thread is in a pass that took 3 and this call
  // gets 4, done_ reaching 3 is not enough; the write below brings on another pass. The model must
  // already hold the restart when this is called.
  const uint64_t mine = ++requested_;
  const uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
  applied_.wait_for(lock, kRestartWait,
                    [&] { return done_ >= mine || stopping_ || !running_; });
}

bool Devices::Listen(Slot& slot, std::string& error) {
  const Device& d = slot.device;
  // Non-blocking, because Run accepts until there is nothing left and would otherwise hang in that
  // loop.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // SO_REUSEADDR and not SO_REUSEPORT, as for the switch itself: reopening
  // right after closing works, sharing the address with another process not.
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(d.tcpPort));
  inet_pton(AF_INET, d.address.c_str(), &addr.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd, 16) != 0) {
    // Saved first, since close may overwrite errno.
    const int err = errno;
    close(fd);
    error = err == EADDRINUSE ? "the address and port are already in use"
                              : std::strerror(err);
    return false;
  }
  slot.fd = fd;
  return true;
}

bool Devices::Apply(int64_t nowMs, std::string& error) {
  bool ok = true;
  for (Slot& slot : slots_) {
    const Device& d = slot.device;
    const std::optional<int64_t> restartedAt = model_.RestartedAt(d.port);
    // Handled before the states are compared, so even with no down time at all the listener is
    // closed and reopened within one pass.
    if (restartedAt != slot.restartSeen) {
      // Every restart request of the port, even one while it is down.
      slot.restartSeen = restartedAt;
      Close(slot.fd);
      slot.state = DeviceState::kDown;
      log_(Name(d) + " down (restart)");
    }
    const DeviceState want =
        DeviceStateAt(nowMs, restartedAt, downMs_, slot.hangsMs);
    if (want == slot.state) continue;
    if (want == DeviceState::kUp) {
      std::string why;
      if (!Listen(slot, why)) {
        const std::string message =
            Name(d) + " cannot listen on " + Where(d) + ": " + why;
        if (!slot.openFailed) log_(message);
        // slot.state keeps its old value, so the next pass finds the same difference and tries
        // again, without logging again.
        slot.openFailed = true;
        if (ok) error = message;
        ok = false;
        continue;
      }
      slot.openFailed = false;
      log_(Name(d) + " up " + Where(d));
    } else if (want == DeviceState::kHung) {
      Close(slot.fd);
      log_(Name(d) + " hung");
    } else {
      Close(slot.fd);  // only a restart takes it down, handled above
    }
    slot.state = want;
  }
  return ok;
}

void Devices::Run() {
  std::vector<pollfd> fds;
  for (;;) {
    uint64_t taking;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
      // Read before Apply: a restart announced during the pass has a higher number and is not
      // reported as taken in.
      taking = requested_;
    }
    int64_t now = now_();
    std::string error;
    const bool opened = Apply(now, error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = taking;
    }
    applied_.notify_all();

    int64_t next = opened ? kNever : now + kRetryMs;
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    for (const Slot& slot : slots_) {
      // Uses the time Apply worked with, so a change that fell due while Apply ran is still found;
      // its timeout is then clamped to 0.
      next = std::min(
          next, NextDeviceChange(now, model_.RestartedAt(slot.device.port),
                                 downMs_, slot.hangsMs));
      if (slot.fd >= 0) fds.push_back({slot.fd, POLLIN, 0});
    }
    // Read again so that time spent in Apply is not waited twice: next 6000 at 5400 gives a
    // timeout of 601.
    now = now_();
    // One millisecond more: the clock counts whole milliseconds.
    const int timeout =
        next == kNever
            ? 60000
            : static_cast<int>(std::clamp<int64_t>(next - now + 1, 0, 60000));
    if (poll(fds.data(), fds.size(), timeout) <= 0) continue;
    if (fds[0].revents != 0) {
      // Reading resets the eventfd counter; left set, it would make every later poll return at
      // once.
      uint64_t count;
      (void)!read(wakeFd_, &count, sizeof count);
    }
    // A connect succeeding is the whole check: accepted connections are
    // closed at once, so none stays open past a restart or a hang.
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      for (;;) {
        const int conn = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) break;
        close(conn);
      }
    }
  }
  for (Slot& slot : slots_) Close(slot.fd);
  std::lock_guard<std::mutex> lock(mutex_);
  // From here on Restarted returns at once, and the notification releases callers already waiting.
  running_ = false;
  applied_.notify_all();
}

}  // namespace zentrova::sim
