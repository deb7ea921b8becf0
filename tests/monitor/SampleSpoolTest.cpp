// The monitor's spool: the saved CSV holds every sample since opening, also
// after the bounded history has let the oldest ones go.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "DialogHarness.h"
#include "MonitorHistory.h"
#include "SampleSpool.h"

namespace {

using uitest::ReadFileBytes;

std::wstring TempCsvPath()
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"zentrova-spool-test.csv";
}

TEST(SampleSpoolTest, SavesEverySampleSinceOpeningWhileTheHistoryKeepsTenMinutes)
{
    monitor::CSampleHistory history(1);
    monitor::CSampleSpool spool;
    ASSERT_TRUE(spool.Ready());
    const size_t samples = history.Capacity() + 100;
    std::string expected = monitor::CsvHeader();
    for (size_t i = 0; i < samples; ++i) {
        status::PORT_STATUS status{};
        swprintf(status.sendBytes, 32, L"%u", static_cast<unsigned>(i));
        wcscpy(status.portFailure, i % 2 ? L"normal" : L"a,b");
        history.Add(LocalTime{1700000000 + static_cast<int64_t>(i), 540}, 1, status);
        std::string line = monitor::CsvLine(history.At(history.Size() - 1), "");
        spool.Append(line);
        expected += line;
    }
    ASSERT_EQ(history.Capacity(), history.Size()) << "the history itself stays bounded";
    EXPECT_EQ(samples, spool.Lines());

    const std::wstring path = TempCsvPath();
    ASSERT_TRUE(spool.SaveAs(path.c_str(), monitor::CsvHeader()));
    EXPECT_EQ(expected, ReadFileBytes(path));
    // A second save holds the same lines again, not only the ones since the first.
    ASSERT_TRUE(spool.SaveAs(path.c_str(), monitor::CsvHeader()));
    EXPECT_EQ(expected, ReadFileBytes(path));
    DeleteFileW(path.c_str());
}

}  // namespace
