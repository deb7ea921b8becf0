#include "TemplateStyles.h"

#include <cstddef>

namespace dlg {

namespace {

// DLGTEMPLATEEX's and DLGITEMTEMPLATEEX's layout: little-endian fields,
// strings of 16-bit characters, each item DWORD-aligned from the start.
constexpr uint16_t kExtendedSignature = 0xFFFF;
constexpr size_t kHeaderFixed = 26;    // dlgVer to cy
constexpr uint32_t kDsSetFont = 0x40;  // also part of DS_SHELLFONT

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    size_t Offset() const { return m_offset; }
    bool Skip(size_t count)
    {
        if (count > m_bytes.size() - m_offset)
            return false;
        m_offset += count;
        return true;
    }
    bool Word(uint16_t* value)
    {
        if (m_bytes.size() - m_offset < 2)
            return false;
        *value = static_cast<uint16_t>(m_bytes[m_offset] | m_bytes[m_offset + 1] << 8);
        m_offset += 2;
        return true;
    }
    bool Dword(uint32_t* value)
    {
        uint16_t low = 0, high = 0;
        if (!Word(&low) || !Word(&high))
            return false;
        *value = low | static_cast<uint32_t>(high) << 16;
        return true;
    }
    // A string ending with a zero character.
    bool String()
    {
        uint16_t c = 0;
        do {
            if (!Word(&c))
                return false;
        } while (c != 0);
        return true;
    }
    // sz_Or_Ord: nothing (0x0000), an ordinal (0xFFFF and one word) or a string.
    bool StringOrOrdinal()
    {
        uint16_t first = 0;
        if (!Word(&first))
            return false;
        if (first == 0)
            return true;
        if (first == 0xFFFF)
            return Skip(2);
        m_offset -= 2;
        return String();
    }
    bool AlignToDword() { return Skip((4 - m_offset % 4) % 4); }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_offset = 0;
};

void PutDword(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[offset + k] = static_cast<uint8_t>(value >> (8 * k));
}

}  // namespace

bool ClearItemStyles(std::vector<uint8_t>& dialogTemplate, uint32_t firstId, uint32_t lastId, uint32_t bits)
{
    Reader in(dialogTemplate);
    uint16_t version = 0, signature = 0, items = 0;
    uint32_t style = 0;
    if (!in.Word(&version) || !in.Word(&signature) || version != 1 || signature != kExtendedSignature)
        return false;
    if (!in.Skip(8) || !in.Dword(&style) || !in.Word(&items) || !in.Skip(kHeaderFixed - 18))
        return false;
    if (!in.StringOrOrdinal() || !in.StringOrOrdinal() || !in.String())  // menu, class, title
        return false;
    if ((style & kDsSetFont) != 0) {
        if (!in.Skip(6) || !in.String())  // point size, weight, italic, charset; typeface
            return false;
    }
    // The items to change, all found before any byte is changed.
    struct Chosen {
        size_t offset;
        uint32_t style;
    };
    std::vector<Chosen> chosen;
    for (uint16_t item = 0; item < items; ++item) {
        uint32_t itemStyle = 0, id = 0;
        uint16_t extra = 0;
        if (!in.AlignToDword() || !in.Skip(8))  // helpID, exStyle
            return false;
        const size_t styleOffset = in.Offset();
        if (!in.Dword(&itemStyle) || !in.Skip(8) || !in.Dword(&id))  // style; x, y, cx, cy; id
            return false;
        if (!in.StringOrOrdinal() || !in.StringOrOrdinal() || !in.Word(&extra) || !in.Skip(extra))
            return false;
        if (id >= firstId && id <= lastId)
            chosen.push_back({styleOffset, itemStyle});
    }
    for (const Chosen& item : chosen)
        PutDword(dialogTemplate, item.offset, item.style & ~bits);
    return true;
}

}  // namespace dlg
