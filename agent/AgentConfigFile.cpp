#include "AgentConfigFile.h"

#include <windows.h>

#include <vector>

#include "CodePage932.h"
#include "ExeFolder.h"
#include "ScopedHandle.h"
#include "Utf8.h"

namespace agent {

namespace {

// Far more than a site's configuration: a larger file is refused, not read.
constexpr DWORD kMaxFileBytes = 4 * 1024 * 1024;

ConfigReading Unreadable(const std::string& text)
{
    ConfigReading reading;
    reading.problems.push_back({0, text, false});
    return reading;
}

}  // namespace

std::wstring ConfigPathOf(const AgentOptions& options)
{
    if (!options.config.empty())
        return utf8::ToWide(options.config);
    return base::ExeFolder() + kDefaultConfigName;
}

ConfigReading ReadAgentConfigFile(const std::wstring& path)
{
    const std::string shown = utf8::FromWide(path);
    base::ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return Unreadable("cannot open " + shown + " (Windows error " + std::to_string(GetLastError()) + ")");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxFileBytes)
        return Unreadable(shown + " is larger than 4 MB");
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        return Unreadable("cannot read " + shown + " (Windows error " + std::to_string(GetLastError()) + ")");

    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes.erase(0, 3);
    } else {
        // Not UTF-8: code page 932, the other form the file may take.
        std::vector<wchar_t> wide(bytes.size() + 1);
        if (!utf8::ToWide(bytes, wide.data(), wide.size())) {
            if (bytes.find('\0') != std::string::npos || !cp932::ToWide(bytes.c_str(), wide.data(), wide.size()))
                return Unreadable(shown + " is neither UTF-8 nor code page 932 text");
            bytes = utf8::FromWide(wide.data());
        }
    }
    return ReadAgentConfig(bytes);
}

}  // namespace agent
