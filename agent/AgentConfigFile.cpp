#include "AgentConfigFile.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "CodePage932.h"
#include "ExeFolder.h"
#include "ScopedHandle.h"
#include "UserLanguage.h"
#include "Utf8.h"

namespace agent {

namespace {

// Far more than a site's configuration: a larger file is refused, not read.
constexpr DWORD kMaxFileBytes = 4 * 1024 * 1024;

// Whether a line holds UTF-8 beyond ASCII: well-formed and with a byte of
// 0x80 or more.
bool HasUtf8Line(std::string_view bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(at, end - at);
        const bool beyondAscii =
            std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (beyondAscii && utf8::IsValid(line))
            return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

std::wstring ConfigPathOf(const AgentOptions& options)
{
    if (!options.config.empty())
        return utf8::ToWide(options.config);
    return base::ExeFolder() + kDefaultConfigName;
}

ConfigWording UserWording(const AgentOptions& options)
{
    return ConfigWording{base::UserReadsJapanese(), options.config};
}

AgentConfigText ReadAgentConfigText(const std::wstring& path)
{
    AgentConfigText text;
    const std::string shown = utf8::FromWide(path);
    const bool japanese = base::UserReadsJapanese();
    const auto windowsError = [japanese](DWORD code) {
        return (japanese ? "（Windows のエラー " : " (Windows error ") + std::to_string(code) + (japanese ? "）" : ")");
    };
    base::ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        text.problem = (japanese ? "設定ファイルを開けません: " : "cannot open ") + shown + windowsError(error);
        return text;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxFileBytes) {
        text.problem = japanese ? "4 MB より大きいファイルです: " + shown : shown + " is larger than 4 MB";
        return text;
    }
    std::string& bytes = text.bytes;
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())) {
        const DWORD error = GetLastError();
        text.problem = (japanese ? "設定ファイルを読めません: " : "cannot read ") + shown + windowsError(error);
        return text;
    }

    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.utf8 = bytes.substr(3);
        if (!utf8::IsValid(text.utf8)) {
            text.problem = japanese ? "UTF-8 の BOM で始まりますが、全体が UTF-8 ではありません: " + shown
                                    : shown + " starts as UTF-8 text (a byte-order mark) but is not UTF-8 as a whole";
            text.mixed = true;
        }
        return text;
    }
    if (utf8::IsValid(bytes)) {
        text.utf8 = bytes;
        return text;
    }
    // Not UTF-8: code page 932, the other form the file may take, unless
    // some of its lines are UTF-8 text beyond ASCII: then it mixes the two
    // (UTF-8 bytes often read as code page 932 too, as other characters).
    if (HasUtf8Line(bytes)) {
        text.problem = japanese ? "UTF-8 とそれ以外の文字が混在しています: " + shown +
                                      "（全体を UTF-8 かコードページ 932 にしてください）"
                                : shown + " mixes UTF-8 and other text (it must be UTF-8 or code page 932 as a whole)";
        text.utf8 = bytes;
        text.mixed = true;
        return text;
    }
    std::vector<wchar_t> wide(bytes.size() + 1);
    if (bytes.find('\0') != std::string::npos || !cp932::ToWide(bytes.c_str(), wide.data(), wide.size())) {
        text.problem = japanese ? "全体が UTF-8 でもコードページ 932 でもありません: " + shown
                                : shown + " is neither UTF-8 nor code page 932 text as a whole";
        text.utf8 = bytes;
        text.mixed = true;
        return text;
    }
    text.encoding = ConfigEncoding::Cp932;
    text.utf8 = utf8::FromWide(wide.data());
    return text;
}

ConfigReading ReadAgentConfigFile(const std::wstring& path, const ConfigWording& wording)
{
    const AgentConfigText text = ReadAgentConfigText(path);
    if (text.problem.empty())
        return ReadAgentConfig(text.utf8, wording);
    // A file of mixed encodings is read all the same, so that each line that
    // is not UTF-8 is named.
    ConfigReading reading = text.mixed ? ReadAgentConfig(text.utf8, wording) : ConfigReading{};
    reading.problems.insert(reading.problems.begin(), ConfigProblem{0, text.problem, false});
    return reading;
}

}  // namespace agent
