// The application shell in a binary without the dialog templates: the main
// dialog cannot be created, so the shell writes its two trace lines and still
// starts and stops the device library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application.h"
#include "FakeSdk.h"
#include "MessageBoxRecorder.h"
#include "Trace.h"

namespace {

std::vector<std::string> g_traced;

void RecordTrace(const char* text)
{
    g_traced.push_back(text);
}

std::string ToCodePage932(const wchar_t* text)
{
    char buffer[512];
    int length = WideCharToMultiByte(932, 0, text, -1, buffer, sizeof(buffer), nullptr, nullptr);
    return std::string(buffer, length > 0 ? static_cast<size_t>(length - 1) : 0);
}

TEST(ShellTest, FailedDialogCreationTracesTwoLinesAndStopsTheLibrary)
{
    FakeSdk fake;
    ASSERT_TRUE(fake.Loaded());
    MessageBoxRecorder boxes;
    dlg::SetTraceHandler(&RecordTrace);

    ASSERT_NE(nullptr, dlg::CApplication::Current()) << "the one global application object";
    dlg::CApplication::Current()->Start(GetModuleHandleW(nullptr));
    dlg::SetTraceHandler(nullptr);

    ASSERT_EQ(2u, g_traced.size());
    EXPECT_EQ(ToCodePage932(L"警告: ダイアログの作成に失敗しました。アプリケーションは予期せずに終了します。") + "\n",
              g_traced[0]);
    EXPECT_EQ(ToCodePage932(L"警告: ダイアログで MFC コントロールを使用している場合、#define "
                            L"_AFX_NO_MFC_CONTROLS_IN_DIALOGS を指定できません。") +
                  "\n",
              g_traced[1]);
    ASSERT_EQ(2u, fake.CallCount());
    EXPECT_EQ(FakeCallKind::Init, fake.Call(0).kind);
    EXPECT_EQ(FakeCallKind::Cleanup, fake.Call(1).kind) << "the library is stopped before Start returns";
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(nullptr, dlg::CApplication::MainWindow());
}

}  // namespace
