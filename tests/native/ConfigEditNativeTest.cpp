// set-password's line edit of the agent's configuration, as a table of named
// cases: the file before, the switch, and the file after (or unchanged).
#include "ConfigEdit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using agent::ConfigEditResult;
using agent::ConfigEncoding;
using agent::SetSwitchValue;

// This spelling reaches the file only when the line is added. A line that is replaced keeps its
// own spelling, such as login_passwd or LOGIN_PASSWD.
constexpr char kKey[] = "Login_Passwd";
// The same new value for all rows, different from each old one, so a text left unedited cannot
// pass as replaced.
constexpr char kValue[] = "DPAPI-MACHINE:QUJD";

// One edit: the file's bytes before, the switch to find, and what must come back. The texts are
// compared byte for byte, so line ends, blanks and comments count.
struct EditCase {
    const char* name;
    // Decides how the bytes of a name are split into characters. In code page 932 a second byte
    // can have the value of a bracket or a letter without being one.
    ConfigEncoding encoding;
    std::string before;
    // The bare name without the word Switch or brackets. It is matched as a whole and without
    // ASCII letter case: "hall" finds "[ SWITCH Hall ]", but "a" does not find "[Switch ab]".
    std::string switchName;
    ConfigEditResult result;
    std::string after;  // unused when nothing may change
};

// A failure names the case, not the bytes of the case's object.
void PrintTo(const EditCase& c, std::ostream* out)
{
    *out << c.name;
}

// The rows arrive as parameters; no set-up is shared between them.
class ConfigEdit : public testing::TestWithParam<EditCase> {};

// Checks the result and the text together, since a right result with a damaged file would be just
// as bad for the user.
TEST_P(ConfigEdit, ChangesOnlyTheValue)
{
    const EditCase& c = GetParam();
    // A copy, because SetSwitchValue edits the string it is given; c.before stays as it was for
    // the comparison below.
    std::string text = c.before;
    EXPECT_EQ(c.result, SetSwitchValue(text, c.encoding, c.switchName, kKey, kValue));
    // Rows that refuse the edit leave after empty, so comparing with it would demand an emptied
    // file. They are held to the text from before instead.
    if (c.result == ConfigEditResult::NoSection || c.result == ConfigEditResult::Duplicate)
        EXPECT_EQ(c.before, text);
    else
        EXPECT_EQ(c.after, text);
}

// "ゾーン" in code page 932: its bytes hold both "]" (0x5D) and "[" (0x5B).
const std::string kZoneCp932 = "\x83\x5D\x81\x5B\x83\x93";
// "ア" and "ャ" in code page 932: their second bytes are "A" and "a".
const std::string kACp932 = "\x83\x41";
// Differs from kACp932 only in the second byte, 0x61 against 0x41. Folding letter case byte by
// byte would make the two names equal, so the edit has to step over both bytes of such a
// character.
const std::string kSmallYaCp932 = "\x83\x61";
// "入口" in UTF-8.
const std::string kEntranceUtf8 = "\xE5\x85\xA5\xE5\x8F\xA3";

// A replaced value runs from the "=" to the blanks before a comment: " = old pw ; set by hand"
// becomes " =DPAPI-MACHINE:QUJD ; set by hand". In "=;none" the old value is empty and the new one
// goes before the ";". An added line follows the section's last key line, so the blank line and
// the comment above [Switch b] stay with that section. It takes the file's line end; where the
// last line has none, the break goes before the new line and none after it. Two sections of one
// switch are refused, since either could be meant.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigEdit,
    testing::Values(
        EditCase{"ReplacesAPlainValue", ConfigEncoding::Utf8,
                 "[Switch a]\nAddress=127.0.0.91\nLogin_Passwd=secret\nModel=24\n", "a", ConfigEditResult::Replaced,
                 "[Switch a]\nAddress=127.0.0.91\nLogin_Passwd=DPAPI-MACHINE:QUJD\nModel=24\n"},
        EditCase{"ReplacesAnOlderProtectedValue", ConfigEncoding::Utf8,
                 "[Switch a]\r\nLogin_Passwd=DPAPI-MACHINE:b2xk\r\n", "a", ConfigEditResult::Replaced,
                 "[Switch a]\r\nLogin_Passwd=DPAPI-MACHINE:QUJD\r\n"},
        EditCase{"KeepsCrlfCommentsAndOtherSections", ConfigEncoding::Utf8,
                 "; site\r\n[Agent]\r\nInterval=15 ; s\r\n\r\n[Switch a] ; hall\r\nLogin_Passwd=x\r\n\r\n[Switch "
                 "b]\r\nLogin_Passwd=y\r\n",
                 "a", ConfigEditResult::Replaced,
                 "; site\r\n[Agent]\r\nInterval=15 ; s\r\n\r\n[Switch a] ; hall\r\nLogin_Passwd=DPAPI-MACHINE:"
                 "QUJD\r\n\r\n[Switch b]\r\nLogin_Passwd=y\r\n"},
        EditCase{"OnlyTheNamedSwitchsKey", ConfigEncoding::Utf8,
                 "[Switch a]\nLogin_Passwd=x\n[Switch b]\nLogin_Passwd=y\n", "b", ConfigEditResult::Replaced,
                 "[Switch a]\nLogin_Passwd=x\n[Switch b]\nLogin_Passwd=DPAPI-MACHINE:QUJD\n"},
        EditCase{"KeyInOtherCaseWithBlanksAndComment", ConfigEncoding::Utf8,
                 "[Switch a]\n  login_passwd = old pw ; set by hand\n", "a", ConfigEditResult::Replaced,
                 "[Switch a]\n  login_passwd =DPAPI-MACHINE:QUJD ; set by hand\n"},
        EditCase{"BlanksInTheHeader", ConfigEncoding::Utf8, "[Switch\t  a  ]\nLogin_Passwd=x\n", "a",
                 ConfigEditResult::Replaced, "[Switch\t  a  ]\nLogin_Passwd=DPAPI-MACHINE:QUJD\n"},
        EditCase{"AddedAfterTheLastKeyLine", ConfigEncoding::Utf8,
                 "[Switch a]\nAddress=127.0.0.91\nModel=8\n\n; the next one\n[Switch b]\nModel=4\n", "a",
                 ConfigEditResult::Added,
                 "[Switch a]\nAddress=127.0.0.91\nModel=8\nLogin_Passwd=DPAPI-MACHINE:QUJD\n\n; the next "
                 "one\n[Switch b]\nModel=4\n"},
        EditCase{"AddedWithTheFilesCrlf", ConfigEncoding::Utf8, "[Switch a]\r\nModel=8\r\n[Agent]\r\n", "a",
                 ConfigEditResult::Added, "[Switch a]\r\nModel=8\r\nLogin_Passwd=DPAPI-MACHINE:QUJD\r\n[Agent]\r\n"},
        EditCase{"AddedAtTheEndWithoutALineEnd", ConfigEncoding::Utf8, "[Switch a]\nModel=8", "a",
                 ConfigEditResult::Added, "[Switch a]\nModel=8\nLogin_Passwd=DPAPI-MACHINE:QUJD"},
        EditCase{"AddedAfterALoneHeader", ConfigEncoding::Utf8, "[Switch a]", "a", ConfigEditResult::Added,
                 "[Switch a]\nLogin_Passwd=DPAPI-MACHINE:QUJD"},
        EditCase{"CommentedKeyIsNotTheKey", ConfigEncoding::Utf8, "[Switch a]\n;Login_Passwd=old\nModel=8\n", "a",
                 ConfigEditResult::Added, "[Switch a]\n;Login_Passwd=old\nModel=8\nLogin_Passwd=DPAPI-MACHINE:QUJD\n"},
        EditCase{"LongerKeyIsNotTheKey", ConfigEncoding::Utf8, "[Switch a]\nLogin_Passwd2=old\n", "a",
                 ConfigEditResult::Added, "[Switch a]\nLogin_Passwd2=old\nLogin_Passwd=DPAPI-MACHINE:QUJD\n"},
        EditCase{"ByteOrderMarkKept", ConfigEncoding::Utf8, "\xEF\xBB\xBF[Switch a]\r\nLogin_Passwd=x\r\n", "a",
                 ConfigEditResult::Replaced, "\xEF\xBB\xBF[Switch a]\r\nLogin_Passwd=DPAPI-MACHINE:QUJD\r\n"},
        EditCase{"Utf8Name", ConfigEncoding::Utf8,
                 "[Switch " + kEntranceUtf8 + "]\nPort5.Name=" + kEntranceUtf8 + "\nLogin_Passwd=x\n", kEntranceUtf8,
                 ConfigEditResult::Replaced,
                 "[Switch " + kEntranceUtf8 + "]\nPort5.Name=" + kEntranceUtf8 + "\nLogin_Passwd=DPAPI-MACHINE:QUJD\n"},
        EditCase{"Cp932NameHoldingBrackets", ConfigEncoding::Cp932,
                 "[Switch " + kZoneCp932 + "] ; " + kZoneCp932 + "\r\nLogin_Passwd=x\r\n", kZoneCp932,
                 ConfigEditResult::Replaced,
                 "[Switch " + kZoneCp932 + "] ; " + kZoneCp932 + "\r\nLogin_Passwd=DPAPI-MACHINE:QUJD\r\n"},
        EditCase{"SwitchAndNameInOtherLetterCase", ConfigEncoding::Utf8, "[ SWITCH Hall ]\nLOGIN_PASSWD=x\n", "hall",
                 ConfigEditResult::Replaced, "[ SWITCH Hall ]\nLOGIN_PASSWD=DPAPI-MACHINE:QUJD\n"},
        EditCase{"ValueThatIsAllComment", ConfigEncoding::Utf8, "[Switch a]\nLogin_Passwd=;none\n", "a",
                 ConfigEditResult::Replaced, "[Switch a]\nLogin_Passwd=DPAPI-MACHINE:QUJD;none\n"},
        EditCase{"Cp932SecondByteIsNoLetter", ConfigEncoding::Cp932, "[Switch " + kSmallYaCp932 + "]\nLogin_Passwd=x\n",
                 kACp932, ConfigEditResult::NoSection, ""},
        EditCase{"Cp932AsciiLettersFold", ConfigEncoding::Cp932, "[Switch " + kACp932 + "B]\nLogin_Passwd=x\n",
                 kACp932 + "b", ConfigEditResult::Replaced,
                 "[Switch " + kACp932 + "B]\nLogin_Passwd=DPAPI-MACHINE:QUJD\n"},
        EditCase{"NameIsNotAPrefix", ConfigEncoding::Utf8, "[Switch ab]\nLogin_Passwd=x\n", "a",
                 ConfigEditResult::NoSection, ""},
        EditCase{"NameIsWhole", ConfigEncoding::Utf8, "[Switch a]\nLogin_Passwd=x\n", "a]", ConfigEditResult::NoSection,
                 ""},
        EditCase{"CommentedHeaderIsNoSection", ConfigEncoding::Utf8, ";[Switch a]\nLogin_Passwd=x\n", "a",
                 ConfigEditResult::NoSection, ""},
        EditCase{"TextAfterTheHeaderIsNoSection", ConfigEncoding::Utf8, "[Switch a] b\nLogin_Passwd=x\n", "a",
                 ConfigEditResult::NoSection, ""},
        EditCase{"OtherSectionKindIsNoSection", ConfigEncoding::Utf8, "[Agent]\nLogin_Passwd=x\n", "Agent",
                 ConfigEditResult::NoSection, ""},
        EditCase{"EmptyFile", ConfigEncoding::Utf8, "", "a", ConfigEditResult::NoSection, ""},
        EditCase{"TwoSectionsOfOneSwitch", ConfigEncoding::Utf8, "[Switch a]\nLogin_Passwd=x\n[Switch  a]\nModel=4\n",
                 "a", ConfigEditResult::Duplicate, ""}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

}  // namespace
