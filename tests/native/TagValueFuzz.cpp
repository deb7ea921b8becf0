// libFuzzer target: any answer bytes and any element name must leave the
// value zero-terminated within its 16 bytes, without touching memory outside.
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    return 0;
}
