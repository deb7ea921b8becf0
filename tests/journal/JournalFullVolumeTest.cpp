// The journal on a full volume (a small tmpfs that tests/agent/own-volume.sh
// mounts, named by ZENTROVA_FULL_VOLUME): appends fail while it is full, the
// file keeps whole lines only (each parses as JSON), and appending works again
// once space is freed.
#include <gtest/gtest.h>

#include <windows.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "Journal.h"
#include "ScopedHandle.h"
#include "Utf8.h"

namespace {

using journal::CJournal;
using journal::Event;
using journal::Kind;
using journal::Source;

Event Numbered(int number)
{
    Event event;
    event.time = LocalTime{1772600767, 540};
    event.source = Source::kAgent;
    event.kind = Kind::kWatchFailed;
    event.switchName = "2階 ハブ";
    event.port = 3;
    event.message = "event " + std::to_string(number) + std::string(40, '.');
    return event;
}

std::string ReadAll(const std::wstring& path)
{
    const base::ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (file && ReadFile(file.get(), chunk, sizeof(chunk), &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    return bytes;
}

// The messages of the file's lines; a line that is not a whole JSON object
// fails the test with its number.
std::vector<std::string> Messages(const std::wstring& path)
{
    const std::string text = ReadAll(path);
    std::vector<std::string> messages;
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the file ends inside a line";
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find('\n', begin);
        const std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        const auto parsed = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << "line " << messages.size() + 1 << " is not JSON: " << line;
        messages.push_back(parsed.is_object() ? parsed.value("message", "") : "");
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    return messages;
}

// Writes to `path` until the volume has no byte left.
void FillVolume(const std::wstring& path)
{
    const base::ScopedFileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << "cannot create the filler: " << GetLastError();
    const std::string block(4096, 'x');
    for (size_t size = block.size(); size > 0; size /= 2) {
        DWORD written = 0;
        while (WriteFile(file.get(), block.data(), static_cast<DWORD>(size), &written, nullptr) && written == size) {
        }
    }
}

TEST(JournalFullVolumeTest, FailedAppendsLeaveWholeLinesAndAppendingResumes)
{
    const char* volume = std::getenv("ZENTROVA_FULL_VOLUME");
    ASSERT_NE(volume, nullptr) << "run through tests/agent/own-volume.sh, with ZENTROVA_FULL_VOLUME";
    const std::wstring folder = utf8::ToWide(volume) + L"\\";
    const std::wstring path = folder + L"Zentrova.journal.jsonl";
    const std::wstring filler = folder + L"filler";
    DeleteFileW(path.c_str());
    CJournal journal(path);
    std::vector<std::string> expected;
    ASSERT_TRUE(journal.Append(Numbered(0)));
    expected.push_back(Numbered(0).message);

    FillVolume(filler);
    // The journal's last page still has room for some lines; the line that
    // crosses into the next page is written only in part by the volume.
    int failed = 0;
    for (int number = 1; number <= 200 && failed < 3; ++number) {
        if (journal.Append(Numbered(number)))
            expected.push_back(Numbered(number).message);
        else
            ++failed;
    }
    EXPECT_EQ(failed, 3) << "the volume never filled";
    EXPECT_EQ(Messages(path), expected) << "while full";

    ASSERT_TRUE(DeleteFileW(filler.c_str()));
    ASSERT_TRUE(journal.Append(Numbered(1000))) << "appending after space was freed";
    expected.push_back(Numbered(1000).message);
    EXPECT_EQ(Messages(path), expected) << "after space was freed";
}

}  // namespace
