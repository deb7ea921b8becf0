/*
 * Checks the status, error and restart documents as text, mostly through a tag search like the
 * desktop tool's instead of an XML parser. One port status, taken from a port model with fixed
 * arguments, is rendered plain and then with different faults switched on; CoreElements of that
 * same status supplies the expected names and values, so no traffic figures are written out here.
 * The JSON answers are parsed and compared by value. Restart bodies run through one parameterized
 * test fed by a table of bodies and expected outcomes.
 */
#include "documents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace zentrova::sim {
namespace {

// Reads a value the way the desktop tool does: first "<name>" and first
// "</name>" of the whole document, whatever encloses them.
std::optional<std::string> FirstValue(const std::string& xml,
                                      const std::string& name) {
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  const size_t a = xml.find(open), b = xml.find(close);
  // A closing tag that starts before the opening one ends counts as no value; without this test
  // the unsigned length below would wrap around and return the rest of the document.
  if (a == std::string::npos || b == std::string::npos || b < a + open.size()) {
    return std::nullopt;
  }
  return xml.substr(a + open.size(), b - a - open.size());
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after a match, not behind it, so overlapping matches count
  // too: "aa" is found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1))
    ++n;
  return n;
}

class StatusDocument : public testing::Test {
 protected:
  // Port 5 lies within 1..24, so the optional holds a status and may be dereferenced. The status
  // is copied out before the temporary model goes away. With seed, time and no restart fixed, the
  // values are the same on every run.
  StatusDocument() : status_(*PortModel(24, 1, 3000).Status(5, 90000)) {}
  PortStatus status_;
};

TEST_F(StatusDocument, PlainAnswerHoldsEachElementOnceWithItsValue) {
  const std::string xml = StatusXml(status_, {});
  // rfind with start position 0 can match only at the very beginning, so nothing, not even a
  // blank, may precede the XML declaration.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PortState "
                      "version=\"2.0\" "
                      "xmlns=\"",
                      0),
            0u);
  EXPECT_NE(xml.find("</PortState>"), std::string::npos);
  EXPECT_LT(xml.size(), 4096u);
  for (const auto& e : CoreElements(status_)) {
    // The ">" in the pattern keeps a name from matching a longer one that begins with it, as
    // sendBytes would in sendBytesSpeed. The pattern with a blank on the next line finds tags that
    // carry attributes.
    EXPECT_EQ(Count(xml, "<" + e.name + ">"), 1u) << e.name;
    EXPECT_EQ(Count(xml, "<" + e.name + " "), 0u) << e.name;
    EXPECT_EQ(FirstValue(xml, e.name), e.value) << e.name;
  }
  for (const auto& e : ExtraElements(status_))
    EXPECT_EQ(FirstValue(xml, e.name), e.value);
}

TEST_F(StatusDocument, HugeAnswerPassesItsLimitAfterTheElements) {
  // The value is positional, so huge has to stay the first member of StatusFaults.
  const std::string xml = StatusXml(status_, {/*huge=*/true});
  EXPECT_GT(xml.size(), 4096u);
  EXPECT_GE(xml.size() - StatusXml(status_, {}).size(), 6000u);
  // Only the first 4096 bytes are searched, so both tags of an element must lie within them: the
  // padding has to follow the core elements.
  const std::string head = xml.substr(0, 4096);
  for (const auto& e : CoreElements(status_))
    EXPECT_EQ(FirstValue(head, e.name), e.value);
}

TEST_F(StatusDocument, AttributesHideTheElementsFromAPlainTagSearch) {
  StatusFaults faults;
  faults.attrs = true;
  const std::string xml = StatusXml(status_, faults);
  for (const auto& e : CoreElements(status_)) {
    // With no plain opening tag left, FirstValue would find nothing, although the closing tags are
    // unchanged.
    EXPECT_EQ(Count(xml, "<" + e.name + ">"), 0u) << e.name;
    EXPECT_EQ(Count(xml, "<" + e.name + " "), 1u) << e.name;
    EXPECT_EQ(Count(xml, "</" + e.name + ">"), 1u) << e.name;
  }
  EXPECT_NE(xml.find("<speed unit=\"Mbps\">"), std::string::npos);
}

TEST_F(StatusDocument, DuplicatesComeFirstInsideAnotherElementWithOtherValues) {
  StatusFaults faults;
  faults.duplicates = true;
  const std::string xml = StatusXml(status_, faults);
  // The end of the enclosing element divides the document: the decoys open before it, and a search
  // from here on must find the true values.
  const size_t inner = xml.find("</previousState>");
  ASSERT_NE(inner, std::string::npos);
  for (const auto& e : CoreElements(status_)) {
    EXPECT_EQ(Count(xml, "<" + e.name + ">"), 2u) << e.name;
    EXPECT_LT(xml.find("<" + e.name + ">"), inner) << e.name;
    const auto first = FirstValue(xml, e.name);
    // An assertion that ends the test, because the optional is dereferenced next.
    ASSERT_TRUE(first) << e.name;
    EXPECT_NE(*first, e.value) << e.name;
    EXPECT_LE(first->size(), 15u) << e.name;
    EXPECT_EQ(FirstValue(xml.substr(inner), e.name), e.value) << e.name;
  }
}

TEST_F(StatusDocument, BadCp932PutsALoneLeadByteBeforeTheClosingTag) {
  StatusFaults faults;
  faults.badCp932 = true;
  const std::string xml = StatusXml(status_, faults);
  EXPECT_EQ(FirstValue(xml, "portFailure"), status_.portFailure + "\x81");
  // The hex escape ends at "<", which is no hex digit. In CP932, 0x81 starts a two-byte character
  // and "<" cannot be its second byte, so the lead byte stays alone.
  EXPECT_NE(xml.find("\x81</portFailure>"), std::string::npos);
  EXPECT_EQ(Count(xml, "\x81"), 1u);
}

TEST_F(StatusDocument, FormulasReplacePortModeAndFailureOnly) {
  StatusFaults faults;
  faults.formulas = true;
  const std::string xml = StatusXml(status_, faults);
  for (const auto& e : CoreElements(status_)) {
    const std::string expected = e.name == "portMode"      ? kFormulaPortMode
                                 : e.name == "portFailure" ? kFormulaFailure
                                                           : e.value;
    EXPECT_EQ(FirstValue(xml, e.name), expected) << e.name;
  }
}

TEST_F(StatusDocument, HostileReplacesItsElementsOnlyWithShortValues) {
  StatusFaults faults;
  faults.hostile = true;
  const std::string xml = StatusXml(status_, faults);
  size_t replaced = 0;
  for (const auto& e : CoreElements(status_)) {
    std::string expected = e.value;
    for (const HostileValue& hostile : kHostileValues) {
      if (e.name != hostile.element) continue;
      expected = hostile.value;
      ++replaced;
      // A client keeps 15 bytes of a value: longer would test the cut.
      EXPECT_LE(expected.size(), 15u) << e.name;
      // A hostile value equal to the normal one would let the test pass without any replacement.
      EXPECT_NE(expected, e.value) << e.name;
    }
    EXPECT_EQ(FirstValue(xml, e.name), expected) << e.name;
  }
  // Catches a table entry whose element is not among the core elements; the loop above would skip
  // it silently.
  EXPECT_EQ(replaced, std::size(kHostileValues));
}

TEST_F(StatusDocument, FixedValuesReplaceTheirElementsAfterEveryFault) {
  StatusFaults faults;
  faults.hostile = true;
  // Forty digits are more than a 64-bit counter can have (at most 20), so the text must reach the
  // document without passing through a number.
  const std::string longCounter(40, '9');
  faults.fixed = {{"sendBytes", longCounter}, {"portMode", "a<b"}};
  const std::string xml = StatusXml(status_, faults);
  EXPECT_EQ(FirstValue(xml, "sendBytes"), longCounter)
      << "over the hostile value";
  EXPECT_EQ(FirstValue(xml, "portMode"), "a&lt;b") << "escaped as any value";
  // recvBytes has no fixed value, so the hostile one must still show.
  EXPECT_EQ(FirstValue(xml, "recvBytes"), "-05") << "the other faults stay";
}

TEST(ErrorDocuments, CarryTheirStatus) {
  const std::string xml = ErrorXml("/ISAPI/x", kBadParameters);
  EXPECT_NE(xml.find("<ResponseStatus version=\"2.0\""), std::string::npos);
  EXPECT_EQ(FirstValue(xml, "requestURL"), "/ISAPI/x");
  EXPECT_EQ(FirstValue(xml, "statusCode"), "4");
  EXPECT_EQ(FirstValue(xml, "subStatusCode"), "badParameters");

  const auto error =
      nlohmann::json::parse(JsonError("badJsonContent", 4001, "the body"));
  EXPECT_EQ(error.at("statusCode"), 4);
  EXPECT_EQ(error.at("statusString"), "Invalid Content");
  EXPECT_EQ(error.at("subStatusCode"), "badJsonContent");
  EXPECT_EQ(error.at("errorCode"), 4001);
  EXPECT_EQ(error.at("errorMsg"), "the body");
  // Whole objects are compared: key order and spacing do not matter, but a missing or additional
  // member fails.
  EXPECT_EQ(
      nlohmann::json::parse(JsonOk()),
      (nlohmann::json{
          {"statusCode", 1}, {"statusString", "OK"}, {"subStatusCode", "ok"}}));
}

struct BodyCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const char* body;
  const char* subStatusCode;  // empty when the body is valid
  // Expected ports in the order of the body; also empty for a valid body that asks for no restart.
  std::vector<int> restarted;
};

// ID is pasted in as raw JSON text by literal concatenation, so "3" gives a number and "\"3\"" a
// JSON string.
#define TOOL_BODY(ID)                                               \
  "{\"SwitchPortControlList\": [{\"SwitchPortControl\":{\"id\":" ID \
  ",\"portRestartEnabled\" : true,\"cancelAlarm\" : true }}]}"
#define CONTROL(MEMBERS) \
  "{\"SwitchPortControlList\":[{\"SwitchPortControl\":{" MEMBERS "}}]}"

// Well-formed ids outside 1..24 expect badParameters; broken JSON, missing members and wrong types
// expect badJsonContent. 4294967299 is 2^32 + 3: cut to 32 bits it would pass as port 3. Likewise
// 3.5 must not be truncated to 3.
const BodyCase kBodyCases[] = {
    {"ToolBodyPort3", TOOL_BODY("3"), "", {3}},
    {"ToolBodyPort24", TOOL_BODY("24"), "", {24}},
    {"RestartDisabled",
     CONTROL("\"id\":2,\"portRestartEnabled\":false,\"cancelAlarm\":true"),
     "",
     {}},
    {"TwoEntries",
     "{\"SwitchPortControlList\":["
     "{\"SwitchPortControl\":{\"id\":2,\"portRestartEnabled\":true,"
     "\"cancelAlarm\":false}},"
     "{\"SwitchPortControl\":{\"id\":5,\"portRestartEnabled\":true,"
     "\"cancelAlarm\":true}}]}",
     "",
     {2, 5}},
    {"PortZero", TOOL_BODY("0"), "badParameters", {}},
    {"Port25", TOOL_BODY("25"), "badParameters", {}},
    {"NegativePort", TOOL_BODY("-3"), "badParameters", {}},
    {"PortBeyond32Bits", TOOL_BODY("4294967299"), "badParameters", {}},
    {"NotJson", "{\"SwitchPortControlList\": [", "badJsonContent", {}},
    {"EmptyBody", "", "badJsonContent", {}},
    {"NotAnObject", "[3]", "badJsonContent", {}},
    {"ListMissing", "{\"SwitchPortControl\":{\"id\":3}}", "badJsonContent", {}},
    {"ListEmpty", "{\"SwitchPortControlList\":[]}", "badJsonContent", {}},
    {"ControlMissing",
     "{\"SwitchPortControlList\":[{\"id\":3}]}",
     "badJsonContent",
     {}},
    {"IdAsText", TOOL_BODY("\"3\""), "badJsonContent", {}},
    {"IdFraction", TOOL_BODY("3.5"), "badJsonContent", {}},
    {"RestartAsText",
     CONTROL("\"id\":3,\"portRestartEnabled\":\"true\",\"cancelAlarm\":true"),
     "badJsonContent",
     {}},
    {"CancelAlarmMissing",
     CONTROL("\"id\":3,\"portRestartEnabled\":true"),
     "badJsonContent",
     {}},
};

class RestartBody : public testing::TestWithParam<BodyCase> {};

TEST_P(RestartBody, IsChecked) {
  const BodyCase& c = GetParam();
  // The port count sets the table's limits: 24 is the last valid port and 25 the first refused.
  const RestartRequest r = ParseRestartBody(c.body, 24);
  const bool valid = std::string(c.subStatusCode).empty();
  EXPECT_EQ(r.valid, valid);
  EXPECT_EQ(r.subStatusCode, c.subStatusCode);
  // Checked for refused bodies too, which must leave no port to restart.
  EXPECT_EQ(r.portsToRestart, c.restarted);
  if (!valid) {
    EXPECT_EQ(r.errorCode, valid ? 0
                           : std::string(c.subStatusCode) == "badParameters"
                               ? kErrorBadParameters
                               : kErrorBadJsonContent);
    EXPECT_FALSE(r.message.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, RestartBody, testing::ValuesIn(kBodyCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zentrova::sim
