// The dialog template's item styles changed in a copy of its bytes: only the
// chosen items, only the given bits, and nothing at all for bytes that are
// not one whole extended template.
#include "TemplateStyles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t kVisible = 0x10000000;
constexpr uint32_t kChild = 0x40000000;
constexpr uint32_t kSetFont = 0x40;

class TemplateBytes {
public:
    void Word(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Dword(uint32_t v)
    {
        Word(static_cast<uint16_t>(v));
        Word(static_cast<uint16_t>(v >> 16));
    }
    void Text(const std::u16string& text)
    {
        for (char16_t c : text)
            Word(c);
        Word(0);
    }
    void Ordinal(uint16_t v)
    {
        Word(0xFFFF);
        Word(v);
    }
    void Align()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
    size_t Item(uint32_t style, uint32_t id)
    {
        Align();
        Dword(0);  // helpID
        Dword(0);  // exStyle
        const size_t at = bytes.size();
        Dword(style);
        for (int k = 0; k < 4; ++k)
            Word(10);
        Dword(id);
        return at;
    }
    uint32_t DwordAt(size_t at) const
    {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    }
    std::vector<uint8_t> bytes;
};

// A template with a font, a class-less title and four items written each
// way an item's class, title and creation data can be.
struct Sample {
    Sample()
    {
        t.Word(1);
        t.Word(0xFFFF);
        t.Dword(0);
        t.Dword(0);
        t.Dword(kSetFont | 0x80000000);
        t.Word(4);
        for (int k = 0; k < 4; ++k)
            t.Word(100);
        t.Word(0);  // no menu
        t.Word(0);  // the standard class
        t.Text(u"ツール");
        t.Word(9);
        t.Word(400);
        t.bytes.push_back(0);
        t.bytes.push_back(0x80);
        t.Text(u"MS UI Gothic");

        button = t.Item(kChild | kVisible | 0x9, 1000);  // class and title as ordinal and text
        t.Ordinal(0x0080);
        t.Text(u"Port1");
        t.Word(0);
        list = t.Item(kChild | kVisible, 1001);  // class by name, empty title
        t.Text(u"SysListView32");
        t.Word(0);
        t.Word(0);
        picture = t.Item(kChild | kVisible | 0xE, 999);  // title as a resource ordinal
        t.Ordinal(0x0082);
        t.Ordinal(130);
        t.Word(0);
        last = t.Item(kChild | kVisible, 1002);  // creation data that must be skipped
        t.Ordinal(0x0080);
        t.Text(u"Port3");
        t.Word(3);
        t.bytes.insert(t.bytes.end(), {1, 2, 3});
    }
    TemplateBytes t;
    size_t button, list, picture, last;
};

TEST(TemplateStyles, ClearsTheBitsOfTheChosenItemsOnly)
{
    Sample s;
    ASSERT_TRUE(dlg::ClearItemStyles(s.t.bytes, 1000, 1002, kVisible));
    EXPECT_EQ(kChild | 0x9, s.t.DwordAt(s.button));
    EXPECT_EQ(kChild, s.t.DwordAt(s.list));
    EXPECT_EQ(kChild | kVisible | 0xE, s.t.DwordAt(s.picture));  // id 999 is outside
    EXPECT_EQ(kChild, s.t.DwordAt(s.last));
}

TEST(TemplateStyles, ChangesNothingInBytesThatAreNotOneWholeTemplate)
{
    const Sample whole;
    // Cut at every length: each item's fields, strings and data run short.
    for (size_t length = 0; length < whole.t.bytes.size(); ++length) {
        std::vector<uint8_t> cut(whole.t.bytes.begin(), whole.t.bytes.begin() + length);
        const std::vector<uint8_t> before = cut;
        EXPECT_FALSE(dlg::ClearItemStyles(cut, 1000, 1002, kVisible)) << "cut at " << length;
        EXPECT_EQ(before, cut) << "cut at " << length;
    }
    // An old-style template (no signature), and one whose item count overstates.
    Sample old;
    old.t.bytes[2] = 0;
    old.t.bytes[3] = 0;
    EXPECT_FALSE(dlg::ClearItemStyles(old.t.bytes, 1000, 1002, kVisible));
    Sample more;
    more.t.bytes[16] = 5;
    const std::vector<uint8_t> before = more.t.bytes;
    EXPECT_FALSE(dlg::ClearItemStyles(more.t.bytes, 1000, 1002, kVisible));
    EXPECT_EQ(before, more.t.bytes);
}

}  // namespace
