/*
 * Holds a text in a fixed buffer that is zeroed whole before each new text, so a shorter one
 * leaves no tail of its predecessor.
 */
#include "SecretText.h"

#include <windows.h>

#include <cstring>

namespace hcnetsdk {

void WipeBytes(void* data, size_t size)
{
    SecureZeroMemory(data, size);
}

SecretText& SecretText::operator=(const SecretText& other)
{
    // Assign wipes before it copies, so self-assignment would erase the text.
    if (this != &other)
        Assign(other.View());
    return *this;
}

bool SecretText::Assign(std::string_view s)
{
    Wipe();
    if (s.size() > kCapacity)
        return false;
    if (!s.empty())
        std::memcpy(buf_, s.data(), s.size());
    size_ = s.size();
    return true;
}

void SecretText::Wipe()
{
    WipeBytes(buf_, sizeof buf_);
    size_ = 0;
}

}  // namespace hcnetsdk
