// Text that is wiped when it is released or replaced: the password of a
// login and its conversions.
#pragma once

#include <cstddef>
#include <string_view>

namespace hcnetsdk {

// Overwrites `size` bytes in a way the compiler may not drop.
void WipeBytes(void* data, size_t size);

// Fixed capacity, so it never moves to a new allocation and leaves an unwiped
// copy behind.
class SecretText {
public:
    static constexpr size_t kCapacity = 256;

    SecretText() = default;
    SecretText(const SecretText& other) { Assign(other.View()); }
    SecretText& operator=(const SecretText& other);
    ~SecretText() { Wipe(); }

    // False (and empty) when `s` does not fit.
    bool Assign(std::string_view s);
    std::string_view View() const { return std::string_view(buf_, size_); }
    void Wipe();

private:
    char buf_[kCapacity] = {};
    size_t size_ = 0;
};

}  // namespace hcnetsdk
