// The simulated ports: a fixed profile per port drawn from a seed, traffic
// that follows a slow wave around the profile's rate, and restarts that take
// the link down for a while and reset the counters. Time is passed in by the
// caller (milliseconds since the simulator started), so the model is a pure
// function of seed, restarts and time.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zentrova::sim {

struct PortStatus {
  int id = 0;
  bool enabled = false;
  bool linkUp = false;
  bool restarting = false;
  int speedMbps = 0;  // negotiated speed, 0 while the link is down
  bool flowCtrl = false;
  std::string portMode;     // "access" or "trunk"
  std::string portRunType;  // "normal" or "extend" (long cable, 10M)
  int vlanId = 1;
  uint64_t sendBytes = 0, sendPackets = 0, recvBytes = 0, recvPackets = 0;
  uint64_t sendBytesSpeed = 0, sendPacketsSpeed = 0;  // per second
  uint64_t recvBytesSpeed = 0, recvPacketsSpeed = 0;
  double sendUseRatio = 0, recvUseRatio = 0;  // percent of the link speed
  uint64_t sendCrest = 0,
           recvCrest = 0;  // highest bytes/s since the link came up
  double poePowerW = 0;
  std::string poeStatus;    // "powered", "noDevice", "off", "disabled"
  std::string portFailure;  // "normal"
};

struct Element {
  std::string name;
  std::string value;
};

// The 21 elements that the desktop tool reads, in its order.
std::vector<Element> CoreElements(const PortStatus& s);
// Further elements a switch reports beside them.
std::vector<Element> ExtraElements(const PortStatus& s);

// The port that the port-fault fault marks; every model has it.
constexpr int kFaultyPort = 3;

class PortModel {
 public:
  PortModel(int portCount, uint64_t seed, int64_t restartMs);

  int PortCount() const { return static_cast<int>(profiles_.size()); }
  bool IsValidPort(int port) const { return port >= 1 && port <= PortCount(); }

  // The port that reports portFailure "fault" (0: none).
  void SetFaultyPort(int port) { faultyPort_ = port; }
  // Puts a powered device behind a port other than the uplink: enabled,
  // cabled, drawing power. Before the model is shared between threads.
  void PowerDevice(int port);

  // Nothing for a port outside 1..PortCount().
  std::optional<PortStatus> Status(int port, int64_t nowMs) const;
  // Takes the link down for the restart time; counters restart from zero
  // when it comes back. False for a port outside 1..PortCount().
  bool Restart(int port, int64_t nowMs);
  // When the port was last restarted; nothing if never (or out of range).
  std::optional<int64_t> RestartedAt(int port) const;

 private:
  struct Profile {
    bool enabled, cable, flowCtrl, extend, poeDevice;
    int speedMbps, vlanId;
    const char* mode;
    double sendBase, recvBase;      // bytes per second, mean
    double sendPhase, recvPhase;    // radians
    double omega;                   // radians per second of the traffic wave
    double sendPacket, recvPacket;  // mean packet size, bytes
    double poeW;
  };
  static Profile MakeProfile(int port, uint64_t seed);

  std::vector<Profile> profiles_;
  int64_t restartMs_;
  int faultyPort_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::optional<int64_t>> restartedAtMs_;  // by port - 1
};

}  // namespace zentrova::sim
