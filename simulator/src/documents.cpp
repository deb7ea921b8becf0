#include "documents.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace zentrova::sim {

namespace {

constexpr const char* kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr const char* kNamespace =
    "http://www.zentrova.example/ver20/XMLSchema";
// How much traffic history the "huge" fault adds: enough to carry the
// answer well past 4096 bytes.
constexpr size_t kHugeExtraBytes = 6000;

// Goes character by character over the input, so the ampersand of an inserted entity is not
// escaped again. Bytes other than these four characters pass through unchanged.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Only the value is escaped. The name and attributes go in as they are, so attributes must be
// well-formed and start with their own space.
void AddElement(std::string& xml, const char* indent, const std::string& name,
                const std::string& value, const std::string& attributes = "") {
  xml += indent;
  xml += "<" + name + attributes + ">" + Escape(value) + "</" + name + ">\n";
}

// What the element would declare about itself in a richer schema.
std::string AttributesOf(const std::string& name) {
  static const std::map<std::string, std::string> kAttributes = {
      {"id", " type=\"int\""},
      {"enabled", " opt=\"true,false\""},
      {"linkState", " opt=\"up,down\""},
      {"speed", " unit=\"Mbps\""},
      {"flowCtrlEnabled", " opt=\"true,false\""},
      {"portMode", " opt=\"access,trunk,hybrid\""},
      {"portRunType", " opt=\"normal,extend\""},
      {"sendBytes", " unit=\"byte\""},
      {"sendBytesSpeed", " unit=\"byte/s\""},
      {"sendPackets", " unit=\"packet\""},
      {"sendPacketsSpeed", " unit=\"packet/s\""},
      {"recvBytes", " unit=\"byte\""},
      {"recvBytesSpeed", " unit=\"byte/s\""},
      {"recvPackets", " unit=\"packet\""},
      {"recvPacketsSpeed", " unit=\"packet/s\""},
      {"sendSpeedUseRatio", " unit=\"%\""},
      {"recvSpeedUseRatio", " unit=\"%\""},
      {"sendSpeedCrest", " unit=\"byte/s\""},
      {"recvSpeedCrest", " unit=\"byte/s\""},
      {"poePower", " unit=\"W\""},
      {"portFailure", " opt=\"normal,fault\""},
  };
  // Elements missing from the table still get an attribute, so with the fault on no core element
  // written through here has a bare start tag.
  auto it = kAttributes.find(name);
  return it == kAttributes.end() ? " readOnly=\"true\"" : it->second;
}

// A believable value for the element that differs from the current one.
std::string OtherValue(const std::string& name, const std::string& value) {
  static const std::map<std::string, std::string> kSwap = {
      {"true", "false"},   {"false", "true"},    {"up", "down"},
      {"down", "up"},      {"access", "trunk"},  {"trunk", "access"},
      {"1000M", "100M"},   {"100M", "1000M"},    {"10M", "100M"},
      {"unknown", "100M"}, {"extend", "normal"},
  };
  // "normal" occurs in two elements with different opposites, so the run type must be tested
  // before the general case below.
  if (name == "portRunType" && value == "normal") return "extend";
  if (value == "normal") return "fault";
  // Looked up by value alone, whichever element it belongs to.
  auto it = kSwap.find(value);
  if (it != kSwap.end()) return it->second;
  if (value.find('.') != std::string::npos) {
    char buf[32];
    // "3.5" becomes "4.5".
    std::snprintf(buf, sizeof buf, "%.1f", std::atof(value.c_str()) + 1.0);
    return buf;
  }
  if (!value.empty() &&
      value.find_first_not_of("0123456789") == std::string::npos) {
    // "100" becomes "101". The remainder keeps the result at 100000000000000 or below, so the
    // addition cannot overflow even for the largest input.
    return std::to_string(
        std::strtoull(value.c_str(), nullptr, 10) % 100000000000000ULL + 1);
  }
  // Catches everything else, including an empty value, which becomes "0".
  return value + "0";
}

}  // namespace

std::string StatusXml(const PortStatus& status, const StatusFaults& faults) {
  const auto core = CoreElements(status);
  std::string xml = kDeclaration;
  xml +=
      "<PortState version=\"2.0\" xmlns=\"" + std::string(kNamespace) + "\">\n";
  if (faults.duplicates) {
    xml += "  <previousState>\n";
    for (const auto& e : core)
      AddElement(xml, "    ", e.name, OtherValue(e.name, e.value));
    xml += "  </previousState>\n";
  }
  for (const auto& e : core) {
    if (faults.badCp932 && e.name == "portFailure") {
      // Raw bytes on purpose: 0x81 opens a two-byte character in code page
      // 932, and '<' cannot be its second byte.
      xml += "  <portFailure>" + e.value + "\x81</portFailure>\n";
      continue;
    }
    std::string value = e.value;
    if (faults.formulas && e.name == "portMode") value = kFormulaPortMode;
    if (faults.formulas && e.name == "portFailure") value = kFormulaFailure;
    if (faults.hostile)
      for (const HostileValue& hostile : kHostileValues)
        if (e.name == hostile.element) value = hostile.value;
    for (const Element& fixed : faults.fixed)
      if (e.name == fixed.name) value = fixed.value;
    AddElement(xml, "  ", e.name, value,
               faults.attrs ? AttributesOf(e.name) : "");
  }
  for (const auto& e : ExtraElements(status))
    AddElement(xml, "  ", e.name, e.value);
  if (faults.huge) {
    const size_t start = xml.size();
    xml += "  <trafficHistory>\n";
    // One sample per minute going back, at the port's current rates.
    for (uint64_t minute = 1; xml.size() - start < kHugeExtraBytes; ++minute) {
      xml += "    <sample><minute>" + std::to_string(minute) +
             "</minute><inOctets>" +
             std::to_string(status.recvBytesSpeed * 60) +
             "</inOctets><outOctets>" +
             std::to_string(status.sendBytesSpeed * 60) +
             "</outOctets></sample>\n";
    }
    xml += "  </trafficHistory>\n";
  }
  xml += "</PortState>\n";
  return xml;
}

std::string UserCheckXml() {
  return std::string(kDeclaration) +
         "<userCheck><statusValue>200</statusValue><statusString>OK</"
         "statusString>"
         "</userCheck>\n";
}

std::string ErrorXml(const std::string& requestUrl, const ErrorStatus& status) {
  std::string xml = kDeclaration;
  xml += "<ResponseStatus version=\"2.0\" xmlns=\"" + std::string(kNamespace) +
         "\">\n";
  // Goes through the escaping in AddElement because a URL with a query may contain '&', which
  // would break the document.
  AddElement(xml, "  ", "requestURL", requestUrl);
  AddElement(xml, "  ", "statusCode", std::to_string(status.statusCode));
  AddElement(xml, "  ", "statusString", status.statusString);
  AddElement(xml, "  ", "subStatusCode", status.subStatusCode);
  xml += "</ResponseStatus>\n";
  return xml;
}

std::string JsonOk() {
  // The list of pairs becomes a JSON object; dump writes it on one line with the keys in
  // alphabetical order, not in the order given here.
  return nlohmann::json{
      {"statusCode", 1}, {"statusString", "OK"}, {"subStatusCode", "ok"}}
      .dump();
}

std::string JsonError(const std::string& subStatusCode, int errorCode,
                      const std::string& message) {
  // dump escapes quotes and control characters in the message but throws if it is not valid UTF-8.
  return nlohmann::json{{"statusCode", 4},
                        {"statusString", "Invalid Content"},
                        {"subStatusCode", subStatusCode},
                        {"errorCode", errorCode},
                        {"errorMsg", message}}
      .dump();
}

RestartRequest ParseRestartBody(const std::string& body, int portCount) {
  using nlohmann::json;
  RestartRequest r;
  // Drops the ports gathered from earlier entries, so a mistake in the third entry means that none
  // of the first two is restarted.
  auto fail = [&r](const char* sub, int code, std::string message) {
    r.subStatusCode = sub;
    r.errorCode = code;
    r.message = std::move(message);
    r.portsToRestart.clear();
    return r;
  };
  auto badContent = [&](std::string message) {
    return fail("badJsonContent", kErrorBadJsonContent, std::move(message));
  };

  // With exceptions off, a syntax error comes back as a discarded value, which has to be tested
  // before any other use.
  const json doc = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return badContent("the body is not valid JSON");
  if (!doc.is_object()) return badContent("the body is not a JSON object");
  auto list = doc.find("SwitchPortControlList");
  if (list == doc.end() || !list->is_array() || list->empty()) {
    return badContent("SwitchPortControlList must be a non-empty array");
  }
  for (const auto& entry : *list) {
    if (!entry.is_object()) return badContent("a list entry is not an object");
    auto control = entry.find("SwitchPortControl");
    if (control == entry.end() || !control->is_object()) {
      return badContent("SwitchPortControl must be an object");
    }
    auto id = control->find("id");
    auto restart = control->find("portRestartEnabled");
    auto cancel = control->find("cancelAlarm");
    // A number written as 5.0 is a floating-point value in this library and is refused.
    if (id == control->end() || !id->is_number_integer()) {
      return badContent("SwitchPortControl.id must be an integer");
    }
    if (restart == control->end() || !restart->is_boolean()) {
      return badContent(
          "SwitchPortControl.portRestartEnabled must be true or false");
    }
    // Required and checked for its type, but its value has no effect on the result.
    if (cancel == control->end() || !cancel->is_boolean()) {
      return badContent("SwitchPortControl.cancelAlarm must be true or false");
    }
    // Read as a 64-bit number so that huge ids cannot wrap into range.
    int64_t port = -1;
    // The library keeps non-negative integers as unsigned, so negative ones take the first branch.
    // With 8 ports, 8 is accepted, while 9 and 4294967297 leave port at -1 and fail the range
    // check; a plain cast to int could turn the latter into 1.
    if (!id->is_number_unsigned()) {
      port = id->get<int64_t>();
    } else if (id->get<uint64_t>() <= static_cast<uint64_t>(portCount)) {
      port = static_cast<int64_t>(id->get<uint64_t>());
    }
    if (port < 1 || port > portCount) {
      return fail(
          "badParameters", kErrorBadParameters,
          "SwitchPortControl.id is outside 1.." + std::to_string(portCount));
    }
    // An entry with false is fully checked but adds nothing. A port named twice is listed twice.
    if (restart->get<bool>())
      r.portsToRestart.push_back(static_cast<int>(port));
  }
  // Reached only when every entry has passed. The port list can still be empty if no entry asked
  // for a restart, and the request is valid all the same.
  r.valid = true;
  return r;
}

}  // namespace zentrova::sim
