/*
 * Turns the command line into an Options value and writes the help text. ParseOptions walks the
 * arguments from left to right and passes the harder values to small helpers, which share one
 * convention: on bad input they fill the caller's error string and return false, and parsing stops
 * there. Checks that depend on several options wait until the loop is over, in CheckDevices, so a
 * port can be named before --ports sets the model's size. The fault table feeds the name lookup
 * and the help text alike.
 */
#include "options.h"

#include "port_model.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zentrova::sim {

// A row added here is at once accepted by --fault and listed by --help, since both walk this
// table. The vector is built on the first call and lives until the program ends, so references and
// iterators into it stay valid.
const std::vector<FaultInfo>& AllFaults() {
  static const std::vector<FaultInfo> faults = {
      {Fault::kSlow, "slow",
       "status and restart answers are sent only after --slow-seconds"},
      {Fault::kSlowLogin, "slow-login",
       "login check (Security/userCheck) answers are sent only after "
       "--slow-seconds"},
      {Fault::kDrop, "drop",
       "status and restart answers: headers with the full Content-Length and "
       "half the body, then the connection is closed (a restart still "
       "happens)"},
      {Fault::kHuge, "huge",
       "status answer over 4096 bytes: about 6000 bytes of traffic history "
       "after the status elements"},
      {Fault::kBadCp932, "badcp932",
       "the portFailure value ends in a lone lead byte 0x81 (invalid in code "
       "page 932)"},
      {Fault::kAttrs, "attrs",
       "the 21 status elements carry attributes, e.g. <speed unit=\"Mbps\">"},
      {Fault::kDuplicates, "duplicates",
       "the 21 status elements first occur inside <previousState> with other "
       "values, then as usual"},
      {Fault::kRefuseLogin, "refuse-login",
       "every ISAPI request is answered 401, even with the right credentials"},
      {Fault::kPortFault, "port-fault",
       "port 3 reports portFailure \"fault\" (the others \"normal\")"},
      {Fault::kFormulas, "formulas",
       "every port reports portMode \"@SUM(A1,A2)\" and portFailure "
       "\"=1+1\", values a spreadsheet would run as formulas"},
      {Fault::kHostile, "hostile",
       "poePower \"12W\", sendBytes \"1e400\", enabled \"yes\" and other "
       "values not of their element's type; portMode with a tab, CR, LF and "
       "U+0001"},
      {Fault::kRestartNoAnswer, "restart-no-answer",
       "a restart request restarts its ports, then the connection is closed "
       "without a byte of answer"},
  };
  return faults;
}

// A linear search is enough: ParseOptions stores each fault at most once, so the list is never
// longer than the table.
bool Options::Has(Fault f) const {
  return std::find(faults.begin(), faults.end(), f) != faults.end();
}

namespace {

// ADDR must be a dotted IPv4 address in 127.0.0.0/8.
bool CheckLoopback(const std::string& option, const std::string& addr,
                   std::string& error) {
  in_addr parsed{};
  // inet_pton returns 1 only for a complete dotted quad, so host names such as "localhost" and
  // short forms such as "127.1" are refused here.
  if (inet_pton(AF_INET, addr.c_str(), &parsed) != 1) {
    error = option + ": '" + addr + "' is not a dotted IPv4 address";
    return false;
  }
  if ((ntohl(parsed.s_addr) >> 24) != 127) {
    error = option + ": " + addr +
            " is not a loopback address; only 127.x.y.z is allowed";
    return false;
  }
  return true;
}

// Decimal digits only, no sign; -1 for anything else or over 999999.
int SmallNumber(const std::string& text) {
  // The six-digit cap keeps atoi far from overflow. It counts characters, not value: "000080"
  // gives 80, while "0000080" gives -1. Zero is a valid result, so callers that need a port test
  // for less than 1, which catches 0 and -1 together.
  if (text.empty() || text.size() > 6 ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::atoi(text.c_str());
}

bool ParseTcpPort(const std::string& option, const std::string& text, int& out,
                  std::string& error) {
  const int port = SmallNumber(text);
  // The -1 of a malformed text falls below 1, so one range test covers both bad syntax and bad
  // values.
  if (port < 1 || port > 65535) {
    error = option + ": port '" + text + "' is not a number in 1..65535";
    return false;
  }
  out = port;
  return true;
}

// "ADDR" or "ADDR:PORT".
bool ParseListen(const std::string& text, Options& o, std::string& error) {
  std::string addr = text;
  auto colon = text.rfind(':');
  if (colon != std::string::npos) addr = text.substr(0, colon);
  if (!CheckLoopback("--listen", addr, error)) return false;
  o.address = addr;
  if (colon != std::string::npos)
    return ParseTcpPort("--listen", text.substr(colon + 1), o.port, error);
  return true;
}

// "PORT=ADDR:TCPPORT"; the port's range is checked once --ports is known.
bool ParseDevice(const std::string& text, Options& o, std::string& error) {
  const auto eq = text.find('=');
  const auto colon = text.rfind(':');
  // The last test rejects a colon before the equals sign, which would make the length computed for
  // the address below wrap around.
  if (eq == std::string::npos || colon == std::string::npos || colon < eq) {
    error = "--device: '" + text + "' is not PORT=127.x.y.z:TCPPORT";
    return false;
  }
  Device d;
  d.port = SmallNumber(text.substr(0, eq));
  if (d.port < 1) {
    error = "--device: '" + text.substr(0, eq) + "' is not a port number";
    return false;
  }
  d.address = text.substr(eq + 1, colon - eq - 1);
  if (!CheckLoopback("--device", d.address, error) ||
      !ParseTcpPort("--device", text.substr(colon + 1), d.tcpPort, error))
    return false;
  // The device is added only when all its parts are valid. Clashes with other devices, the uplink
  // and the listen address are left to CheckDevices.
  o.devices.push_back(d);
  return true;
}

// Both bounds are inclusive. out is written only on success, so a refused value leaves the default
// in place.
bool ParseSeconds(const std::string& name, const std::string& text, double min,
                  double max, double& out, std::string& error) {
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old value would be taken for a
  // failure.
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  // Each test catches a different case: an empty text leaves *end at the terminator and would pass
  // as 0, "5s" stops at the s, "1e999" sets errno, and "inf" and "nan" are accepted by strtod. The
  // isfinite test is needed for NaN because its comparisons with min and max are both false.
  if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) ||
      v < min || v > max) {
    std::ostringstream s;
    s << name << ": '" << text << "' is not a number of seconds in " << min
      << ".." << max;
    error = s.str();
    return false;
  }
  out = v;
  return true;
}

bool ParseSeed(const std::string& text, uint64_t& out, std::string& error) {
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  // strtoull takes a leading minus and wraps the result, so "-1" would become
  // 18446744073709551615. Requiring a digit first shuts that out, along with a plus sign and
  // leading blanks. The cast is needed because isdigit is undefined for negative char values.
  if (text.empty() || *end != '\0' || errno != 0 ||
      !std::isdigit(static_cast<unsigned char>(text[0]))) {
    error = "--seed: '" + text + "' is not an unsigned number";
    return false;
  }
  out = v;
  return true;
}

// "hang=PORT@SECONDS" (the "hang=" already taken off).
bool ParseHang(const std::string& text, Options& o, std::string& error) {
  const auto at = text.find('@');
  Hang h;
  h.port = SmallNumber(text.substr(0, at));
  if (at == std::string::npos || h.port < 1) {
    error = "--fault: 'hang=" + text + "' is not hang=PORT@SECONDS";
    return false;
  }
  if (!ParseSeconds("--fault hang", text.substr(at + 1), 0, 86400, h.seconds,
                    error))
    return false;
  // Several hangs for one port are kept. Whether the port has a device is known only after all
  // arguments are read.
  o.hangs.push_back(h);
  return true;
}

// "PORT:ELEMENT=TEXT"; the port's range is checked once --ports is known.
bool ParseFixedValue(const std::string& text, Options& o, std::string& error) {
  // Both searches take the first match, so TEXT may itself hold colons and equals signs:
  // "2:sendBytes=1:2=3" sets sendBytes of port 2 to "1:2=3".
  const auto colon = text.find(':');
  const auto eq = text.find('=');
  if (colon == std::string::npos || eq == std::string::npos || eq < colon) {
    error = "--value: '" + text + "' is not PORT:ELEMENT=TEXT";
    return false;
  }
  FixedValue v;
  v.port = SmallNumber(text.substr(0, colon));
  v.element = text.substr(colon + 1, eq - colon - 1);
  v.text = text.substr(eq + 1);
  if (v.port < 1) {
    error = "--value: '" + text.substr(0, colon) + "' is not a port number";
    return false;
  }
  // A default PortStatus is enough, as only the element names are used. Taking them from
  // CoreElements keeps this check in step with the elements the model produces.
  const auto core = CoreElements(PortStatus{});
  if (std::none_of(core.begin(), core.end(),
                   [&](const Element& e) { return e.name == v.element; })) {
    error = "--value: '" + v.element + "' is not one of the 21 status elements";
    return false;
  }
  // Printable ASCII only: the answer must stay well-formed XML and one line
  // of the simulator's own log.
  const bool printable = std::all_of(v.text.begin(), v.text.end(), [](char c) {
    // This holds whether char is signed or not: a byte from 0x80 up is either negative and below
    // 0x20, or above 0x7E.
    return c >= 0x20 && c <= 0x7E;
  });
  if (v.text.empty() || v.text.size() > kFixedValueMax || !printable) {
    error = "--value: the text must be 1.." + std::to_string(kFixedValueMax) +
            " printable ASCII characters";
    return false;
  }
  // A second value for the same port and element is an error rather than an override, unlike
  // single settings such as --user, where the last one wins.
  for (const FixedValue& other : o.values) {
    if (other.port == v.port && other.element == v.element) {
      error = "--value: port " + std::to_string(v.port) + " has a " +
              v.element + " value already";
      return false;
    }
  }
  o.values.push_back(v);
  return true;
}

// What only the whole command line tells: the devices' and slow ports within
// the model, one device per port and per address, hangs of existing devices.
bool CheckDevices(const Options& o, std::string& error) {
  for (size_t i = 0; i < o.devices.size(); ++i) {
    const Device& d = o.devices[i];
    const std::string where = d.address + ":" + std::to_string(d.tcpPort);
    // ParseDevice has already refused numbers below 1, so past this test the port is at least 2
    // and only the upper bound remains.
    if (d.port == 1) {
      error = "--device: port 1 is the uplink and powers no device";
      return false;
    }
    if (d.port > o.portCount) {
      error = "--device: port " + std::to_string(d.port) +
              " is not a port of the " + std::to_string(o.portCount) +
              "-port model (2.." + std::to_string(o.portCount) + ")";
      return false;
    }
    if (d.address == o.address && d.tcpPort == o.port) {
      error = "--device: " + where + " is the simulator's own --listen address";
      return false;
    }
    // Comparing only with earlier devices tests each pair once and puts the blame on the one given
    // later.
    for (size_t j = 0; j < i; ++j) {
      const Device& e = o.devices[j];
      if (e.port == d.port) {
        error = "--device: port " + std::to_string(d.port) +
                " has a device already";
        return false;
      }
      if (e.address == d.address && e.tcpPort == d.tcpPort) {
        error = "--device: " + where + " is taken by the device on port " +
                std::to_string(e.port);
        return false;
      }
    }
  }
  // Port 1 is allowed here, since a slow answer needs no device. Repeats are harmless to this
  // check and are not refused.
  for (int port : o.slowPorts) {
    if (port > o.portCount) {
      error = "--fault slow-port=" + std::to_string(port) + ": port " +
              std::to_string(port) + " is not a port of the " +
              std::to_string(o.portCount) + "-port model";
      return false;
    }
  }
  for (const FixedValue& v : o.values) {
    if (v.port > o.portCount) {
      error = "--value: port " + std::to_string(v.port) +
              " is not a port of the " + std::to_string(o.portCount) +
              "-port model";
      return false;
    }
  }
  for (const Hang& h : o.hangs) {
    // A hang acts on a device's listener, so a port within the model is not enough: a --device
    // must have been given for it.
    const bool found =
        std::any_of(o.devices.begin(), o.devices.end(),
                    [&](const Device& d) { return d.port == h.port; });
    if (!found) {
      error = "--fault hang=" + std::to_string(h.port) + "@...: port " +
              std::to_string(h.port) + " has no --device";
      return false;
    }
  }
  return true;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
  // The outcome starts as kError, so every early return below needs to set only the error text.
  // Only the help branch and the very end change it.
  ParseResult r;
  Options& o = r.options;
  bool passwordGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    auto eq = name.find('=');
    if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    // Help ends parsing at once, so the password and device checks don't apply. An error in an
    // earlier argument has already returned by then.
    if (name == "--help" || name == "-h") {
      r.outcome = ParseOutcome::kHelp;
      return r;
    }
    // A name listed here also needs a branch in the chain below; without one its value would be
    // consumed and silently ignored.
    static const char* const kWithValue[] = {
        "--listen",        "--ports", "--user",         "--password",
        "--password-file", "--fault", "--slow-seconds", "--restart-seconds",
        "--nonce-seconds", "--seed",  "--device",       "--device-boot-seconds",
        "--value"};
    bool known = std::any_of(std::begin(kWithValue), std::end(kWithValue),
                             [&](const char* n) { return name == n; });
    if (!known) {
      r.error = "unknown option '" + name + "' (see --help)";
      return r;
    }
    if (!inlineValue) {
      // The next argument is taken as the value whatever it looks like: "--user --ports" sets the
      // user to "--ports".
      if (i + 1 >= args.size()) {
        r.error = name + " needs a value (see --help)";
        return r;
      }
      value = args[++i];
    }

    if (name == "--listen") {
      if (!ParseListen(value, o, r.error)) return r;
    } else if (name == "--ports") {
      // The comparison is on the text, so "08" is refused and atoi below sees only one of four
      // known strings.
      if (value != "4" && value != "8" && value != "16" && value != "24") {
        r.error = "--ports: '" + value + "' is not one of 4, 8, 16, 24";
        return r;
      }
      o.portCount = std::atoi(value.c_str());
    } else if (name == "--user") {
      if (value.empty()) {
        r.error = "--user: the user name must not be empty";
        return r;
      }
      o.user = value;
    } else if (name == "--password") {
      if (value.empty()) {
        r.error = "--password: the password must not be empty";
        return r;
      }
      o.password = value;
      passwordGiven = true;
    } else if (name == "--password-file") {
      // Keeps the password off the command line, where other users see it.
      std::ifstream file(value);
      std::string line;
      // An empty file fails in getline and is reported here. A file whose first line is blank
      // reads successfully and is caught by the empty test further down.
      if (!file || !std::getline(file, line)) {
        r.error = "--password-file: cannot read a line from '" + value + "'";
        return r;
      }
      // getline removes the newline but leaves the carriage return of a CRLF file, which would
      // otherwise become part of the password.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) {
        r.error = "--password-file: the password must not be empty";
        return r;
      }
      o.password = line;
      passwordGiven = true;
    } else if (name == "--fault" && value.rfind("hang=", 0) == 0) {
      if (!ParseHang(value.substr(5), o, r.error)) return r;
    } else if (name == "--fault" && value.rfind("slow-port=", 0) == 0) {
      // 10 is the length of "slow-port=", as 5 is that of "hang=" above.
      const int port = SmallNumber(value.substr(10));
      if (port < 1) {
        r.error = "--fault: '" + value + "' is not slow-port=PORT";
        return r;
      }
      o.slowPorts.push_back(port);
    } else if (name == "--fault") {
      // The two faults that take an argument must be matched before this branch, because they are
      // not in the table and would be reported as unknown.
      const auto& all = AllFaults();
      auto it = std::find_if(all.begin(), all.end(), [&](const FaultInfo& f) {
        return value == f.name;
      });
      if (it == all.end()) {
        r.error = "--fault: unknown fault '" + value + "' (see --help)";
        return r;
      }
      // Repeating a fault has no further effect, so the list holds no duplicates.
      if (!o.Has(it->fault)) o.faults.push_back(it->fault);
    } else if (name == "--slow-seconds") {
      if (!ParseSeconds(name, value, 0, 600, o.slowSeconds, r.error)) return r;
    } else if (name == "--restart-seconds") {
      if (!ParseSeconds(name, value, 0, 3600, o.restartSeconds, r.error))
        return r;
    } else if (name == "--nonce-seconds") {
      if (!ParseSeconds(name, value, 1, 86400, o.nonceSeconds, r.error))
        return r;
    } else if (name == "--seed") {
      if (!ParseSeed(value, o.seed, r.error)) return r;
    } else if (name == "--device") {
      if (!ParseDevice(value, o, r.error)) return r;
    } else if (name == "--value") {
      if (!ParseFixedValue(value, o, r.error)) return r;
    } else if (name == "--device-boot-seconds") {
      if (!ParseSeconds(name, value, 0, 3600, o.deviceBootSeconds, r.error))
        return r;
    }
  }
  if (!CheckDevices(o, r.error)) return r;
  if (!passwordGiven) {
    r.error =
        "no password given: the simulator has no built-in password, start it "
        "with --password PW or --password-file FILE";
    return r;
  }
  r.outcome = ParseOutcome::kRun;
  return r;
}

std::string HelpText(const std::string& program) {
  std::ostringstream s;
  // The defaults and the 1024-character limit are written out in this text, so a change to the
  // initial values in Options or to kFixedValueMax must be repeated here.
  s << "Usage: " << program
    << " --password PW [--listen 127.x.y.z:PORT] [--ports N] [--user NAME]\n"
       "       [--fault NAME]... [--slow-seconds S] [--restart-seconds S]\n"
       "       [--nonce-seconds S] [--seed N]\n"
       "       [--device PORT=127.x.y.z:TCPPORT]... [--device-boot-seconds S]\n"
       "       [--fault hang=PORT@S]... [--fault slow-port=PORT]...\n"
       "       [--value PORT:ELEMENT=TEXT]...\n"
       "\n"
       "A simulated PoE switch: answers the port status query and the port\n"
       "restart over HTTP/1.1 with Digest authentication (SHA-256, MD5).\n"
       "\n"
       "Options:\n"
       "  --listen ADDR[:PORT]  loopback address to listen on (127.x.y.z "
       "only),\n"
       "                        default 127.0.0.1:8000\n"
       "  --ports N             number of ports: 4, 8, 16 or 24 (default 24)\n"
       "  --user NAME           login ID (default admin)\n"
       "  --password PW         password (required; there is no built-in one)\n"
       "  --password-file FILE  read the password from the first line of FILE\n"
       "                        instead (keeps it out of the process list)\n"
       "  --fault NAME          switch on a fault for tests; repeatable\n"
       "  --slow-seconds S      delay of the slow faults (default 8)\n"
       "  --restart-seconds S   how long a restarted port stays down (default "
       "3)\n"
       "  --nonce-seconds S     lifetime of a Digest nonce (default 60)\n"
       "  --seed N              seed of the simulated traffic (default 1)\n"
       "  --device PORT=ADDR:TCPPORT\n"
       "                        a powered device behind PORT (2..N): a TCP\n"
       "                        listener on ADDR:TCPPORT (127.x.y.z only) "
       "that\n"
       "                        accepts and closes at once while the port is\n"
       "                        up; closed while the port restarts, open "
       "again\n"
       "                        --device-boot-seconds after; repeatable\n"
       "  --device-boot-seconds S\n"
       "                        boot time of a device after its port comes\n"
       "                        back (default 2)\n"
       "  --value PORT:ELEMENT=TEXT\n"
       "                        PORT answers TEXT (printable ASCII, at most\n"
       "                        1024 characters) for one of the 21 status\n"
       "                        elements, e.g. "
       "2:sendBytes=18446744073709551616;\n"
       "                        repeatable\n"
       "  --help                this text\n"
       "\n"
       "Faults:\n";
  // Fault descriptions wrapped at 78 columns under a 16-column name field.
  auto describe = [&s](const std::string& name, const std::string& help) {
    std::string line = "  " + name;
    // A name too long for its column gets a line of its own.
    if (line.size() >= 16) {
      s << line << "\n";
      line.clear();
    }
    // Pads the name, or the line just cleared, to the column where descriptions start. The branch
    // above ensures that nothing is cut off.
    line.resize(16, ' ');
    std::istringstream words(help);
    std::string word;
    bool first = true;
    while (words >> word) {
      // The added 1 is the separating space: a line of 70 takes a word of 7 and ends at 78, while
      // a word of 8 moves to the next line. The test of first lets a word too long for the column
      // through, instead of printing an empty line before it.
      if (!first && line.size() + 1 + word.size() > 78) {
        s << line << "\n";
        line = std::string(16, ' ');
        first = true;
      }
      line += (first ? "" : " ") + word;
      first = false;
    }
    // The loop writes a line only when the next word overflows it, so the last one is still
    // pending here.
    s << line << "\n";
  };
  for (const auto& f : AllFaults()) describe(f.name, f.help);
  // These two forms carry a port in their name and have no table row, so their help is given by
  // hand and must follow what ParseHang and the slow-port branch accept.
  describe("hang=PORT@S",
           "at S seconds after the start the device on PORT stops accepting: "
           "its listener closes, so connects are refused, until the port is "
           "restarted; repeatable, also for one port");
  describe("slow-port=PORT",
           "status answers of PORT are sent only after --slow-seconds, while "
           "the other ports answer at once; repeatable");
  s << "\nPrints \"listening on ADDR:PORT\" when ready, then one line per "
       "request,\n\"restart port N\" per port restarted, and the devices' "
       "changes:\n\"device N up ADDR:TCPPORT\", \"device N hung\", "
       "\"device N down (restart)\".\n";
  return s.str();
}

}  // namespace zentrova::sim
