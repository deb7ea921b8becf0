// libFuzzer target: any answer bytes and any element name must leave the
// value zero-terminated within its 16 bytes (and within the caller's cap),
// without touching memory outside.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "TagValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // First byte: length of the name taken from the front of the input.
    if (size == 0)
        return 0;
    size_t nameLength = data[0] % 80;
    ++data;
    --size;
    if (nameLength > size)
        nameLength = size;
    std::string name(reinterpret_cast<const char*>(data), nameLength);
    std::string answer(reinterpret_cast<const char*>(data + nameLength), size - nameLength);
    // The answer with its zero bytes, as the device client hands it on.
    const char* value = status::GetTagValue(answer.data(), answer.size(), name.c_str());
    if (memchr(value, '\0', status::kTagValueSize) == nullptr)
        __builtin_trap();
    value = status::GetTagValue(answer.c_str(), name.c_str());
    if (memchr(value, '\0', status::kTagValueSize) == nullptr)
        __builtin_trap();
    // The device client's cap, in a buffer of exactly its size: zero-terminated
    // inside it, and a cut keeps all but at most the lead byte of a character.
    constexpr size_t kWholeSize = 63;
    std::unique_ptr<char[]> whole(new char[kWholeSize]);
    const bool notCut = status::CopyTagValue(answer.data(), answer.size(), name.c_str(), whole.get(), kWholeSize);
    const void* end = memchr(whole.get(), '\0', kWholeSize);
    if (end == nullptr)
        __builtin_trap();
    const size_t kept = static_cast<size_t>(static_cast<const char*>(end) - whole.get());
    if (!notCut && kept + 2 < kWholeSize)
        __builtin_trap();
    return 0;
}
