#include "options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zentrova::sim {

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
  };
  return faults;
}

bool Options::Has(Fault f) const {
  return std::find(faults.begin(), faults.end(), f) != faults.end();
}

namespace {

// "ADDR" or "ADDR:PORT"; ADDR must be a dotted IPv4 address in 127.0.0.0/8.
bool ParseListen(const std::string& text, Options& o, std::string& error) {
  std::string addr = text;
  std::string portText;
  auto colon = text.rfind(':');
  if (colon != std::string::npos) {
    addr = text.substr(0, colon);
    portText = text.substr(colon + 1);
  }
  in_addr parsed{};
  if (inet_pton(AF_INET, addr.c_str(), &parsed) != 1) {
    error = "--listen: '" + addr + "' is not a dotted IPv4 address";
    return false;
  }
  if ((ntohl(parsed.s_addr) >> 24) != 127) {
    error = "--listen: " + addr +
            " is not a loopback address; only 127.x.y.z is allowed";
    return false;
  }
  o.address = addr;
  if (colon != std::string::npos) {
    char* end = nullptr;
    errno = 0;
    long port = std::strtol(portText.c_str(), &end, 10);
    if (portText.empty() || *end != '\0' || errno != 0 || port < 1 ||
        port > 65535 ||
        !std::isdigit(static_cast<unsigned char>(portText[0]))) {
      error = "--listen: port '" + portText + "' is not a number in 1..65535";
      return false;
    }
    o.port = static_cast<int>(port);
  }
  return true;
}

bool ParseSeconds(const std::string& name, const std::string& text, double min,
                  double max, double& out, std::string& error) {
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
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
  if (text.empty() || *end != '\0' || errno != 0 ||
      !std::isdigit(static_cast<unsigned char>(text[0]))) {
    error = "--seed: '" + text + "' is not an unsigned number";
    return false;
  }
  out = v;
  return true;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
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
    if (name == "--help" || name == "-h") {
      r.outcome = ParseOutcome::kHelp;
      return r;
    }
    static const char* const kWithValue[] = {
        "--listen",        "--ports", "--user",         "--password",
        "--password-file", "--fault", "--slow-seconds", "--restart-seconds",
        "--nonce-seconds", "--seed"};
    bool known = std::any_of(std::begin(kWithValue), std::end(kWithValue),
                             [&](const char* n) { return name == n; });
    if (!known) {
      r.error = "unknown option '" + name + "' (see --help)";
      return r;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        r.error = name + " needs a value (see --help)";
        return r;
      }
      value = args[++i];
    }

    if (name == "--listen") {
      if (!ParseListen(value, o, r.error)) return r;
    } else if (name == "--ports") {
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
      if (!file || !std::getline(file, line)) {
        r.error = "--password-file: cannot read a line from '" + value + "'";
        return r;
      }
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) {
        r.error = "--password-file: the password must not be empty";
        return r;
      }
      o.password = line;
      passwordGiven = true;
    } else if (name == "--fault") {
      const auto& all = AllFaults();
      auto it = std::find_if(all.begin(), all.end(), [&](const FaultInfo& f) {
        return value == f.name;
      });
      if (it == all.end()) {
        r.error = "--fault: unknown fault '" + value + "' (see --help)";
        return r;
      }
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
    }
  }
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
  s << "Usage: " << program
    << " --password PW [--listen 127.x.y.z:PORT] [--ports N] [--user NAME]\n"
       "       [--fault NAME]... [--slow-seconds S] [--restart-seconds S]\n"
       "       [--nonce-seconds S] [--seed N]\n"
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
       "  --help                this text\n"
       "\n"
       "Faults:\n";
  // Fault descriptions wrapped at 78 columns under a 16-column name field.
  for (const auto& f : AllFaults()) {
    std::string line = "  " + std::string(f.name);
    line.resize(16, ' ');
    std::istringstream words(f.help);
    std::string word;
    bool first = true;
    while (words >> word) {
      if (!first && line.size() + 1 + word.size() > 78) {
        s << line << "\n";
        line = std::string(16, ' ');
        first = true;
      }
      line += (first ? "" : " ") + word;
      first = false;
    }
    s << line << "\n";
  }
  s << "\nPrints \"listening on ADDR:PORT\" when ready, then one line per "
       "request.\n";
  return s.str();
}

}  // namespace zentrova::sim
