#include "port_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zentrova::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWave = 0.3;  // traffic swings by +-30% around its mean
// Counters wrap like a 15-digit register, so a value never exceeds the
// 15 bytes that a status value may have.
constexpr uint64_t kCounterWrap = 1000000000000000ULL;

// SplitMix64: a small generator that gives the same numbers everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  double Uniform(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
  }
  bool Chance(double p) { return Uniform(0, 1) < p; }

 private:
  uint64_t state_;
};

double Rate(double base, double omega, double phase, double t) {
  return base * (1 + kWave * std::sin(omega * t + phase));
}

// Bytes moved between epoch e and time t: the integral of Rate.
double Volume(double base, double omega, double phase, double e, double t) {
  return base * ((t - e) - kWave / omega *
                               (std::cos(omega * t + phase) -
                                std::cos(omega * e + phase)));
}

// Highest rate between e and t: the wave's crest if one lies in between,
// otherwise the higher end.
double Crest(double base, double omega, double phase, double e, double t) {
  double first = omega * e + phase, last = omega * t + phase;
  double k = std::ceil((first - kPi / 2) / (2 * kPi));
  if (kPi / 2 + 2 * kPi * k <= last) return base * (1 + kWave);
  return std::max(Rate(base, omega, phase, e), Rate(base, omega, phase, t));
}

uint64_t Counter(double v) {
  if (!(v > 0)) return 0;
  return static_cast<uint64_t>(
      std::fmod(std::floor(v), static_cast<double>(kCounterWrap)));
}

std::string Decimal(uint64_t v) { return std::to_string(v); }

std::string OneDecimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

const char* Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

std::vector<Element> CoreElements(const PortStatus& s) {
  return {
      {"id", Decimal(static_cast<uint64_t>(s.id))},
      {"enabled", Bool(s.enabled)},
      {"linkState", s.linkUp ? "up" : "down"},
      {"speed", s.linkUp ? std::to_string(s.speedMbps) + "M" : "unknown"},
      {"flowCtrlEnabled", Bool(s.flowCtrl)},
      {"portMode", s.portMode},
      {"portRunType", s.portRunType},
      {"sendBytes", Decimal(s.sendBytes)},
      {"sendBytesSpeed", Decimal(s.sendBytesSpeed)},
      {"sendPackets", Decimal(s.sendPackets)},
      {"sendPacketsSpeed", Decimal(s.sendPacketsSpeed)},
      {"recvBytes", Decimal(s.recvBytes)},
      {"recvBytesSpeed", Decimal(s.recvBytesSpeed)},
      {"recvPackets", Decimal(s.recvPackets)},
      {"recvPacketsSpeed", Decimal(s.recvPacketsSpeed)},
      {"sendSpeedUseRatio", OneDecimal(s.sendUseRatio)},
      {"recvSpeedUseRatio", OneDecimal(s.recvUseRatio)},
      {"sendSpeedCrest", Decimal(s.sendCrest)},
      {"recvSpeedCrest", Decimal(s.recvCrest)},
      {"poePower", OneDecimal(s.poePowerW)},
      {"portFailure", s.portFailure},
  };
}

std::vector<Element> ExtraElements(const PortStatus& s) {
  return {
      {"portName", "port" + std::to_string(s.id)},
      {"vlanId", std::to_string(s.vlanId)},
      {"duplex", s.linkUp ? "full" : "unknown"},
      {"poeStatus", s.poeStatus},
  };
}

PortModel::Profile PortModel::MakeProfile(int port, uint64_t seed) {
  Random r(seed * 0x100000001b3ULL + static_cast<uint64_t>(port));
  Profile p{};
  // Port 1 is the uplink: always connected at 1000M, tagged, no PoE device.
  const bool uplink = port == 1;
  p.enabled = uplink || !r.Chance(0.06);
  p.cable = uplink || r.Chance(0.8);
  p.flowCtrl = r.Chance(0.3);
  p.extend = !uplink && r.Chance(0.1);
  p.poeDevice = !uplink && p.cable && r.Chance(0.6);
  p.speedMbps = p.extend ? 10 : (uplink || r.Chance(0.7)) ? 1000 : 100;
  p.vlanId = uplink ? 1 : (r.Chance(0.7) ? 1 : r.Chance(0.5) ? 10 : 20);
  p.mode = uplink ? "trunk" : "access";
  const double capacity = p.speedMbps * 125000.0;  // bytes per second
  p.sendBase = capacity * r.Uniform(0.002, 0.05);
  p.recvBase = capacity * r.Uniform(0.002, 0.05);
  p.sendPhase = r.Uniform(0, 2 * kPi);
  p.recvPhase = r.Uniform(0, 2 * kPi);
  p.omega = 2 * kPi / r.Uniform(60, 300);
  p.sendPacket = r.Uniform(300, 1400);
  p.recvPacket = r.Uniform(300, 1400);
  p.poeW = p.poeDevice ? r.Uniform(1.5, 15.0) : 0;

  // Variety that every seed shows, so a 24-port switch is worth watching:
  // every fifth port has no cable, every third from port 2 powers a device
  // of one of four power classes, and some ports carry bursty traffic.
  // (Drawn after the random profile, so other ports keep their values.)
  if (!uplink && port % 5 == 0) {
    p.cable = false;
    p.poeDevice = false;
    p.poeW = 0;
  } else if (!uplink && port % 3 == 2) {
    static const double kClassWatts[] = {3.8, 6.4, 12.9, 24.5};
    p.poeDevice = true;
    p.enabled = true;
    p.cable = true;
    p.poeW = kClassWatts[(port / 3) % 4] * r.Uniform(0.92, 1.0);
  }
  if (!uplink && port % 4 == 3)
    p.sendBase *= 4;  // a busy sender: swings are larger in bytes
  return p;
}

PortModel::PortModel(int portCount, uint64_t seed, int64_t restartMs)
    : restartMs_(restartMs),
      restartedAtMs_(static_cast<size_t>(std::max(portCount, 0))) {
  for (int port = 1; port <= portCount; ++port) {
    profiles_.push_back(MakeProfile(port, seed));
  }
}

void PortModel::PowerDevice(int port) {
  if (!IsValidPort(port) || port == 1) return;
  Profile& p = profiles_[static_cast<size_t>(port - 1)];
  p.enabled = true;
  p.cable = true;
  p.poeDevice = true;
  if (p.poeW == 0) p.poeW = 6.1;  // a class 2 device
}

std::optional<int64_t> PortModel::RestartedAt(int port) const {
  if (!IsValidPort(port)) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  return restartedAtMs_[static_cast<size_t>(port - 1)];
}

bool PortModel::Restart(int port, int64_t nowMs) {
  if (!IsValidPort(port)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  restartedAtMs_[static_cast<size_t>(port - 1)] = nowMs;
  return true;
}

std::optional<PortStatus> PortModel::Status(int port, int64_t nowMs) const {
  if (!IsValidPort(port)) return std::nullopt;
  const Profile& p = profiles_[static_cast<size_t>(port - 1)];
  std::optional<int64_t> restartedAt;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    restartedAt = restartedAtMs_[static_cast<size_t>(port - 1)];
  }

  PortStatus s;
  s.id = port;
  s.enabled = p.enabled;
  s.flowCtrl = p.flowCtrl;
  s.portMode = p.mode;
  s.portRunType = p.extend ? "extend" : "normal";
  s.vlanId = p.vlanId;
  s.portFailure = port == faultyPort_ ? "fault" : "normal";

  // Counters and the crest start again when the link comes back.
  int64_t epochMs = 0;
  if (restartedAt) {
    epochMs = *restartedAt + restartMs_;
    s.restarting = nowMs < epochMs;
  }
  s.linkUp = p.enabled && p.cable && !s.restarting;
  if (!p.enabled) {
    s.poeStatus = "disabled";
  } else if (s.restarting) {
    s.poeStatus = "off";
  } else {
    s.poeStatus = p.poeDevice ? "powered" : "noDevice";
  }
  if (!s.linkUp) return s;

  const double t = static_cast<double>(nowMs) / 1000.0;
  const double e = std::min(static_cast<double>(epochMs) / 1000.0, t);
  const double capacity = p.speedMbps * 125000.0;
  const double sendRate = Rate(p.sendBase, p.omega, p.sendPhase, t);
  const double recvRate = Rate(p.recvBase, p.omega, p.recvPhase, t);
  const double sent = Volume(p.sendBase, p.omega, p.sendPhase, e, t);
  const double received = Volume(p.recvBase, p.omega, p.recvPhase, e, t);

  s.speedMbps = p.speedMbps;
  s.sendBytes = Counter(sent);
  s.recvBytes = Counter(received);
  s.sendPackets = Counter(sent / p.sendPacket);
  s.recvPackets = Counter(received / p.recvPacket);
  s.sendBytesSpeed = Counter(sendRate);
  s.recvBytesSpeed = Counter(recvRate);
  s.sendPacketsSpeed = Counter(sendRate / p.sendPacket);
  s.recvPacketsSpeed = Counter(recvRate / p.recvPacket);
  s.sendUseRatio = 100 * sendRate / capacity;
  s.recvUseRatio = 100 * recvRate / capacity;
  s.sendCrest = Counter(Crest(p.sendBase, p.omega, p.sendPhase, e, t));
  s.recvCrest = Counter(Crest(p.recvBase, p.omega, p.recvPhase, e, t));
  // A powered device draws a little more or less from moment to moment.
  s.poePowerW =
      p.poeDevice ? p.poeW * (1 + 0.03 * std::sin(t / 7.0 + p.sendPhase)) : 0;
  return s;
}

}  // namespace zentrova::sim
