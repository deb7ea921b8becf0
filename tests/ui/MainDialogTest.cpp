// The real main dialog under Wine, driven by window messages, with the
// recording fake library beneath and its message boxes caught.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DialogHarness.h"
#include "FakeSdk.h"
#include "MessageBoxRecorder.h"
#include "PortStatus.h"
#include "WindowPicture.h"
#include "ZentrovaDlg.h"
#include "resource.h"

namespace {

using uitest::ChooseModel;
using uitest::Click;
using uitest::RunDialog;

using uitest::ExeSibling;
using uitest::ReadFileBytes;

// Asks for the attributes only, without opening the file. A directory counts as existing too, and
// any failure of the call reads as "not there".
bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An answer with every element: the port's number `id`, then "v2" to "v21".
std::string FullAnswer(const char* id)
{
    std::string xml = "<PortState><id>" + std::string(id) + "</id>";
    // Starts at 1 because the id is element 0 and already written. The value is numbered from one
    // like the list's rows: index 1 gives "v2" in row 2, index 20 gives "v21" in row 21, so a
    // value in the wrong row shows up at once.
    for (size_t i = 1; i < status::kPortStatusFieldCount; ++i) {
        const std::string name = status::kPortStatusFields[i].element;
        xml += "<" + name + ">v" + std::to_string(i + 1) + "</" + name + ">";
    }
    return xml + "</PortState>";
}

// Shared ground for all the dialog tests. Each test gets its own fake library and box recorder,
// but the two settings files on disk are the same for all, so they are reset around each test.
class MainDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // As the application does before its dialog exists.
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
        // Registers the window classes for the IP address control and the list view. A dialog
        // template naming an unregistered class cannot be created, so this has to come before the
        // first dialog.
        InitCommonControlsEx(&controls);
    }

    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so no test runs without the
        // fake library. TearDown still runs.
        ASSERT_TRUE(fake.Loaded());
        // With no settings file at the start, a file found later can only have been written by the
        // test itself.
        DeleteFileW(iniPath.c_str());
        // Binary mode keeps the line ends exactly as written. The stream closes when SetUp
        // returns, so the file is complete before a test body creates its dialog.
        std::ofstream defaults(defaultsPath.c_str(), std::ios::binary);
        defaults << "[PoE_HUB]\r\nLogin_Passwd=Rt4082#ke\r\n";
    }
    void TearDown() override
    {
        // The result is ignored because the file is often absent: several tests check that the
        // dialog never wrote it.
        DeleteFileW(iniPath.c_str());
        DeleteFileW(defaultsPath.c_str());
    }

    // Gives nullptr when no call of that kind was recorded, which the tests use to prove that
    // nothing was sent.
    const FakeCall* LastCallOf(FakeCallKind kind) const { return fake.LastCallOf(kind); }
    size_t CountOf(FakeCallKind kind) const
    {
        size_t count = 0;
        // The comparison adds 1 for a call of the wanted kind and 0 for another.
        for (size_t i = 0; i < fake.CallCount(); ++i)
            count += fake.Call(i).kind == kind;
        return count;
    }

    static void SetIp(HWND dialog, BYTE a, BYTE b, BYTE c, BYTE d)
    {
        SendDlgItemMessageW(dialog, IDC_IP_ADDRESS, IPM_SETADDRESS, 0, MAKEIPADDRESS(a, b, c, d));
    }

    const std::wstring iniPath = ExeSibling(L".ini");
    const std::wstring defaultsPath = ExeSibling(L".defaults.ini");
    FakeSdk fake;
    MessageBoxRecorder boxes;
};

TEST_F(MainDialogTest, StartUpState)
{
    // The dialog object outlives RunDialog. The checks inside the callback run while the window
    // exists, those after it once the window is gone.
    zentrova::CZentrovaDlg dialog;
    RunDialog(dialog, [&](HWND hwnd) {
        RECT window;
        GetWindowRect(hwnd, &window);
        EXPECT_EQ(610, window.right - window.left);
        EXPECT_EQ(470, window.bottom - window.top);

        for (int port = 1; port <= 24; ++port) {
            // Relies on the 24 button ids being consecutive: port 24 is IDC_PORT1 + 23. The check
            // state is tested for the hidden buttons as well, so no invisible port can be selected
            // at start.
            HWND button = GetDlgItem(hwnd, IDC_PORT1 + port - 1);
            EXPECT_EQ(port <= 4, IsWindowVisible(button) != FALSE) << "Port" << port;
            EXPECT_EQ(port == 1 ? BST_CHECKED : BST_UNCHECKED, SendMessageW(button, BM_GETCHECK, 0, 0));
        }
        HWND combo = GetDlgItem(hwnd, IDC_PORT_MODEL);
        EXPECT_EQ(0, SendMessageW(combo, CB_GETCURSEL, 0, 0));
        EXPECT_EQ(4, SendMessageW(combo, CB_GETCOUNT, 0, 0));
        EXPECT_EQ(L"４ポート", uitest::WindowText(combo));

        HWND list = GetDlgItem(hwnd, IDC_STATUS_LIST);
        EXPECT_EQ(0, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        DWORD ex = static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
        // Only these two styles are compared, so further extended styles on the list do not fail
        // the test.
        EXPECT_EQ(static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES),
                  ex & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
        // The headings are padded with ideographic spaces (U+3000) and, in the last one, an
        // ordinary space too. The comparison is exact, so a change of padding fails.
        const wchar_t* headers[] = {L"No", L"\u3000\u3000\u3000\u3000名\u3000称", L"\u3000\u3000\u3000 \u3000値"};
        const int widths[] = {30, 120, 165};
        for (int i = 0; i < 3; ++i) {
            wchar_t text[64] = {};
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = text;
            column.cchTextMax = 64;
            // An ASSERT inside the callback returns from the callback only. The remaining checks
            // on the window are skipped, but those after RunDialog still run.
            ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)));
            EXPECT_EQ(std::wstring(headers[i]), text) << "column " << i;
            EXPECT_EQ(widths[i], column.cx) << "column " << i;
        }

        DWORD address = 0;
        SendDlgItemMessageW(hwnd, IDC_IP_ADDRESS, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
        EXPECT_EQ(static_cast<DWORD>(MAKEIPADDRESS(192, 168, 0, 232)), address);
        EXPECT_EQ(L"admin", uitest::WindowText(GetDlgItem(hwnd, IDC_LOGIN_ID)));
        HWND password = GetDlgItem(hwnd, IDC_PASSWORD);
        // This value comes from the defaults file that SetUp wrote, since the settings file was
        // deleted before the dialog started.
        EXPECT_EQ(L"Rt4082#ke", uitest::WindowText(password));
        EXPECT_NE(0, SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0)) << "the password is masked";

        // GetFocus sees only windows of the calling thread, so this check needs the callback to
        // run on the thread that owns the dialog.
        EXPECT_EQ(GetDlgItem(hwnd, IDCANCEL), GetFocus());

        HMENU menu = GetSystemMenu(hwnd, FALSE);
        int count = GetMenuItemCount(menu);
        // The port monitor's entry follows About (its own test covers it).
        ASSERT_GE(count, 3);
        // Counted from the end, because the system's own entries come first: separator at count -
        // 3, About at count - 2, the monitor's entry last. The check above keeps these positions
        // from going negative.
        EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), GetMenuState(menu, count - 3, MF_BYPOSITION) & MF_SEPARATOR);
        wchar_t item[64] = {};
        GetMenuStringW(menu, count - 2, item, 64, MF_BYPOSITION);
        EXPECT_STREQ(L"Zentrovaについて(&A)...", item);
        EXPECT_EQ(static_cast<UINT>(IDM_ABOUTBOX), GetMenuItemID(menu, count - 2));
    });
    EXPECT_FALSE(FileExists(iniPath)) << "starting and ending write no settings";
    EXPECT_TRUE(boxes.boxes.empty());
}

struct InputCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    DWORD address;  // 0: blank control
    const wchar_t* id;
    const wchar_t* password;
    const wchar_t* message;  // nullptr: the check passes and the query is sent
};

// Adds the parameter to the common fixture, so every input case also starts with fresh settings
// files, an empty call record and no boxes.
class InputCheckTest : public MainDialogTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputCheckTest, OnlyTheFirstFailingCheckSpeaksAndNothingIsSent)
{
    // The expected order is address, then ID, then password. The second case has all three missing
    // and expects the address message alone, the third lacks ID and password and expects the ID
    // message alone.
    const InputCase& c = GetParam();
    zentrova::CZentrovaDlg dialog;
    RunDialog(dialog, [&](HWND hwnd) {
        if (c.address)
            SendDlgItemMessageW(hwnd, IDC_IP_ADDRESS, IPM_SETADDRESS, 0, c.address);
        else
            SendDlgItemMessageW(hwnd, IDC_IP_ADDRESS, IPM_CLEARADDRESS, 0, 0);
        SetDlgItemTextW(hwnd, IDC_LOGIN_ID, c.id);
        SetDlgItemTextW(hwnd, IDC_PASSWORD, c.password);
        Click(hwnd, IDC_GET_STATUS);
        if (c.message) {
            // Fatal on purpose: the lines below read element 0, which does not exist when no box
            // was shown.
            ASSERT_EQ(1u, boxes.boxes.size());
            EXPECT_EQ(c.message, boxes.boxes[0].text);
            EXPECT_EQ(L"エラー", boxes.boxes[0].title);
            EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), boxes.boxes[0].type);
            EXPECT_EQ(hwnd, boxes.boxes[0].owner);
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
        }
    });
    // Comparing two truths covers both directions: a passing case must log in, query and save, and
    // a failing one must do none of the three.
    EXPECT_EQ(c.message == nullptr, LastCallOf(FakeCallKind::Login) != nullptr);
    EXPECT_EQ(c.message == nullptr, LastCallOf(FakeCallKind::StdXmlConfig) != nullptr);
    EXPECT_EQ(c.message == nullptr, FileExists(iniPath));
}

// Each failing case breaks one check further along than the group before it. The last case shows
// that the fields are not trimmed: an ID and a password of nothing but spaces count as filled in
// and the query goes out.
INSTANTIATE_TEST_SUITE_P(
    Inputs, InputCheckTest,
    ::testing::Values(
        InputCase{"BlankAddress", 0, L"admin", L"pw", L"IPアドレスを指定してください。"},
        InputCase{"AllZeroAddressWithEmptyId", MAKEIPADDRESS(0, 0, 0, 0), L"", L"", L"IPアドレスを指定してください。"},
        InputCase{"EmptyIdAndPassword", MAKEIPADDRESS(127, 0, 0, 1), L"", L"", L"IDを指定してください。"},
        InputCase{"EmptyPassword", MAKEIPADDRESS(127, 0, 0, 10), L"admin", L"", L"パスワードを指定してください。"},
        InputCase{"SpacesPass", MAKEIPADDRESS(127, 0, 0, 1), L"  ", L" ", nullptr}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST_F(MainDialogTest, StatusQueryFills21RowsAndWritesTheSettings)
{
    fake.SetAnswer(FullAnswer("3"));
    zentrova::CZentrovaDlg dialog;
    RunDialog(dialog, [&](HWND hwnd) {
        SetIp(hwnd, 127, 0, 0, 1);
        SetDlgItemTextW(hwnd, IDC_LOGIN_ID, L"管理者");
        SetDlgItemTextW(hwnd, IDC_PASSWORD, L"secret-pw");
        Click(hwnd, IDC_PORT3);
        Click(hwnd, IDC_GET_STATUS);
        // The second query is deliberate: it shows that the list is emptied before it is filled
        // again, and it gives the two logins counted below.
        Click(hwnd, IDC_GET_STATUS);

        HWND list = GetDlgItem(hwnd, IDC_STATUS_LIST);
        EXPECT_EQ(21, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) << "21 rows after two queries, not 42";
        dlg::CListViewCtrl view;
        view.Attach(list);
        // The first row is checked by hand because it breaks the pattern of the others: its label
        // is "ID" and its value is the bare number from the answer, not "v1".
        EXPECT_EQ(L"1", view.GetItemText(0, 0));
        EXPECT_EQ(L"ID", view.GetItemText(0, 1));
        EXPECT_EQ(L"3", view.GetItemText(0, 2));
        EXPECT_EQ(L"21", view.GetItemText(20, 0));
        EXPECT_EQ(L"portFailure", view.GetItemText(20, 1));
        EXPECT_EQ(L"v21", view.GetItemText(20, 2));
        // Every other row: its number, its element's name, its value.
        for (int row = 1; row < 20; ++row) {
            const std::string element = status::kPortStatusFields[row].element;
            EXPECT_EQ(std::to_wstring(row + 1), view.GetItemText(row, 0)) << element;
            // Widening character by character is right only while the element names are plain
            // ASCII.
            EXPECT_EQ(std::wstring(element.begin(), element.end()), view.GetItemText(row, 1)) << element;
            EXPECT_EQ(L"v" + std::to_wstring(row + 1), view.GetItemText(row, 2)) << element;
        }
        EXPECT_TRUE(boxes.boxes.empty());
    });
    const FakeCall* query = LastCallOf(FakeCallKind::StdXmlConfig);
    ASSERT_NE(nullptr, query);
    // The number at the end of the path is the checked port, here 3 from the click on the third
    // button.
    EXPECT_STREQ("GET /ISAPI/Transfers/Switches/workState/portState/3", query->request);
    const FakeCall* login = LastCallOf(FakeCallKind::Login);
    // The record is read from its first byte as a C string, so this holds only while the address
    // is the first field of the login record.
    EXPECT_STREQ("127.0.0.1", reinterpret_cast<const char*>(login->loginRecord));
    EXPECT_EQ(2u, CountOf(FakeCallKind::Login)) << "each request logs in anew";

    std::string file = ReadFileBytes(iniPath);
    size_t section = file.find("[PoE_HUB]");
    size_t ip = file.find("IP_Address=127.0.0.1");
    // The ID is expected in code page 932, two bytes for each of its three characters, not in
    // UTF-8 or UTF-16.
    size_t id = file.find("Login_ID=\x8a\xc7\x97\x9d\x8e\xd2");
    size_t password = file.find("Login_Passwd=");
    ASSERT_NE(std::string::npos, section);
    ASSERT_NE(std::string::npos, ip);
    ASSERT_NE(std::string::npos, id);
    ASSERT_NE(std::string::npos, password);
    // Besides being present, the entries must stand in this order: section, address, ID, password.
    EXPECT_LT(section, ip);
    EXPECT_LT(ip, id);
    EXPECT_LT(id, password);
    EXPECT_EQ(std::string::npos, file.find("secret-pw")) << "the password is not in the file in clear";
}

TEST_F(MainDialogTest, FailedLoginThenFailedQueryShowsTwoBoxesAndEmptyRows)
{
    // The two results fail independently. The query is still attempted after the failed login,
    // which is why two equal boxes are expected and not one.
    fake.Script().loginResult = -1;
    fake.Script().xmlResult = 0;
    fake.SetError(7, L"接続できません");
    zentrova::CZentrovaDlg dialog;
    RunDialog(dialog, [&](HWND hwnd) {
        SetIp(hwnd, 127, 0, 0, 99);
        Click(hwnd, IDC_GET_STATUS);
        // The box text is the library's message with its error number in brackets: message plus 7
        // gives "(7)" at the end.
        const ExpectedBox error = {L"接続できません(7)", L"エラーメッセージ", MB_OK | MB_ICONERROR | MB_TASKMODAL};
        EXPECT_EQ(std::vector<ExpectedBox>({error, error}), boxes.Seen());
        // The box has no owner window. MB_TASKMODAL is what keeps the thread's other top-level
        // windows from taking input meanwhile.
        EXPECT_EQ(nullptr, boxes.boxes[0].owner);
        dlg::CListViewCtrl view;
        view.Attach(GetDlgItem(hwnd, IDC_STATUS_LIST));
        // A failed query still lists all the element names and leaves only the values blank, so
        // old values cannot remain on show.
        EXPECT_EQ(21, view.GetItemCount());
        for (int row = 0; row < 21; ++row)
            EXPECT_EQ(L"", view.GetItemText(row, 2)) << "row " << row + 1;
        EXPECT_EQ(L"portFailure", view.GetItemText(20, 1));
    });
    EXPECT_NE(std::string::npos, ReadFileBytes(iniPath).find("IP_Address=127.0.0.99"))
        << "values are saved even when the login fails";
}

TEST_F(MainDialogTest, RestartQuestionAnsweredCancelSendsAndWritesNothing)
{
    // Answers are used up in order, one for each box. This one is given to the restart question.
    boxes.answers = {IDCANCEL};
    zentrova::CZentrovaDlg dialog;
    RunDialog(dialog, [&](HWND hwnd) {
        SetIp(hwnd, 127, 0, 0, 1);
        Click(hwnd, IDC_REBOOT);
    });
    ASSERT_EQ(1u, boxes.boxes.size());
    // The question names port 1 because no port was clicked, and that is the one checked at start.
    EXPECT_EQ(L"127.0.0.1 の 1 番ポートをリブートしますか？", boxes.boxes[0].text);
    EXPECT_EQ(L"確 認", boxes.boxes[0].title);
    EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL), boxes.boxes[0].type);
    EXPECT_NE(nullptr, boxes.boxes[0].owner);
    // Cancelling has to stop the work before the login, not just before the restart request.
    EXPECT_EQ(nullptr, LastCallOf(FakeCallKind::Login));
    EXPECT_EQ(nullptr, LastCallOf(FakeCallKind::StdXmlConfig));
    EXPECT_FALSE(FileExists(iniPath));
}

TEST_F(MainDialogTest, RestartQuestionAnsweredOkRestartsThePortAndShowsTheOutcome)
{
    zentrova::CZentrovaDlg dialog;
    RunDialog(dialog, [&](HWND hwnd) {
        SetIp(hwnd, 127, 0, 0, 1);
        // Port 24 is shown only in the last layout, so the model is chosen before the port is
        // clicked. No answer is set for the question, and the recorder then lets it go ahead as
        // OK.
        ChooseModel(hwnd, 3);
        Click(hwnd, IDC_PORT24);
        Click(hwnd, IDC_REBOOT);
    });
    // The titles differ by one space: the question has it between the two characters, the outcome
    // does not.
    const std::vector<ExpectedBox> expected = {
        {L"127.0.0.1 の 24 番ポートをリブートしますか？", L"確 認", MB_OKCANCEL},
        {L"24 番ポートをリブートしました。", L"確認", MB_OK | MB_TASKMODAL},
    };
    EXPECT_EQ(expected, boxes.Seen());
    const FakeCall* call = LastCallOf(FakeCallKind::StdXmlConfig);
    ASSERT_NE(nullptr, call);
    EXPECT_STREQ("PUT /ISAPI/Transfers/Switches/portCfg/portControl?format=json", call->request);
    // The comma after the number matters: without it, a longer number beginning with 24 would
    // match too.
    EXPECT_NE(nullptr, strstr(call->body, "\"id\":24,"));
    EXPECT_TRUE(FileExists(iniPath));
}

struct ModelCase {
    const char* name;
    // Position in the model list, counted from 0, as ChooseModel takes it.
    int item;
    int ports;
    // Right and bottom hold a width and a height here, not edges, so this must not be handed to
    // functions that expect a real rectangle.
    RECT group;
    SIZE window;
};

// Column x of port n for the two-row layouts.
int TwoRowX(int port)
{
    // Ports come in blocks of eight, and two neighbouring ports share a column. Port 11 gives
    // block 1 and column (10 % 8) / 2 = 1, so x = 340 + 70 = 410, and port 12 gets the same. Valid
    // for ports 1 to 24, as there are three blocks.
    int block = (port - 1) / 8;
    int column = ((port - 1) % 8) / 2;
    int blockX[] = {40, 340, 640};
    return blockX[block] + column * 70;
}

class PortSelectorTest : public MainDialogTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(PortSelectorTest, ModelShowsItsPortsGroupAndSize)
{
    const ModelCase& c = GetParam();
    zentrova::CZentrovaDlg dialog;
    RunDialog(dialog, [&](HWND hwnd) {
        ChooseModel(hwnd, 3);  // start from another layout: each one is made from scratch
        ChooseModel(hwnd, c.item);
        for (int port = 1; port <= 24; ++port) {
            HWND button = GetDlgItem(hwnd, IDC_PORT1 + port - 1);
            ASSERT_EQ(port <= c.ports, IsWindowVisible(button) != FALSE) << "Port" << port;
            if (port > c.ports)
                continue;
            RECT r = uitest::ChildRect(button);
            // The four-port model has a single row, so port 4 stands at 40 + 3 * 70 = 250. The
            // other models use the two-row columns.
            int x = c.ports == 4 ? 40 + (port - 1) * 70 : TwoRowX(port);
            // In two rows the even ports are on top at 65 and the odd ones below at 95.
            int y = c.ports == 4 ? 70 : (port % 2 ? 95 : 65);
            EXPECT_EQ(x, r.left) << "Port" << port;
            EXPECT_EQ(y, r.top) << "Port" << port;
            EXPECT_EQ(63, r.right - r.left);
            EXPECT_EQ(15, r.bottom - r.top);
        }
        HWND group = GetDlgItem(hwnd, IDC_PORT_GROUP);
        EXPECT_TRUE(IsWindowVisible(group));
        RECT g = uitest::ChildRect(group);
        EXPECT_EQ(c.group.left, g.left);
        EXPECT_EQ(c.group.top, g.top);
        // The measured rectangle has edges, so its width is worked out before it is compared with
        // the width stored in the case.
        EXPECT_EQ(c.group.right, g.right - g.left) << "group width";
        EXPECT_EQ(c.group.bottom, g.bottom - g.top) << "group height";
        RECT w;
        GetWindowRect(hwnd, &w);
        EXPECT_EQ(c.window.cx, w.right - w.left);
        EXPECT_EQ(c.window.cy, w.bottom - w.top);
    });
}

// group: x, y, width, height
INSTANTIATE_TEST_SUITE_P(Models, PortSelectorTest,
                         ::testing::Values(ModelCase{"FourPorts", 0, 4, {20, 40, 300, 65}, {610, 470}},
                                           ModelCase{"EightPorts", 1, 8, {20, 40, 300, 90}, {610, 470}},
                                           ModelCase{"SixteenPorts", 2, 16, {20, 40, 600, 90}, {670, 470}},
                                           ModelCase{"TwentyFourPorts", 3, 24, {20, 40, 900, 90}, {970, 470}}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return info.param.name; });

// Port 1 is checked at start as an automatic radio button still: a click on
// another port takes the check from it.
TEST_F(MainDialogTest, PortOneCheckedAtStartGivesWayToAClickedPort)
{
    zentrova::CZentrovaDlg dialog;
    RunDialog(dialog, [&](HWND hwnd) {
        HWND port1 = GetDlgItem(hwnd, IDC_PORT1);
        // The button type sits in the low bits of the style. The mask removes the other style
        // bits, which would otherwise spoil the comparison.
        EXPECT_EQ(BS_AUTORADIOBUTTON, GetWindowLongW(port1, GWL_STYLE) & BS_TYPEMASK);
        Click(hwnd, IDC_PORT3);
        for (int port = 1; port <= 4; ++port)
            EXPECT_EQ(port == 3 ? BST_CHECKED : BST_UNCHECKED,
                      SendMessageW(GetDlgItem(hwnd, IDC_PORT1 + port - 1), BM_GETCHECK, 0, 0))
                << "Port" << port;
        // Going back to port 1 shows that the buttons exclude each other in both directions, not
        // just away from the initial choice.
        Click(hwnd, IDC_PORT1);
        EXPECT_EQ(BST_CHECKED, SendMessageW(port1, BM_GETCHECK, 0, 0));
        EXPECT_EQ(BST_UNCHECKED, SendMessageW(GetDlgItem(hwnd, IDC_PORT3), BM_GETCHECK, 0, 0));
    });
}

TEST_F(MainDialogTest, HiddenPortStaysCheckedAndIsTheOneAskedFor)
{
    zentrova::CZentrovaDlg dialog;
    RunDialog(dialog, [&](HWND hwnd) {
        SetIp(hwnd, 127, 0, 0, 1);
        ChooseModel(hwnd, 1);
        Click(hwnd, IDC_PORT6);
        // Returning to the four-port layout hides port 6 without touching its check, so the
        // selection does not follow what is visible.
        ChooseModel(hwnd, 0);
        HWND port6 = GetDlgItem(hwnd, IDC_PORT6);
        EXPECT_FALSE(IsWindowVisible(port6));
        EXPECT_EQ(BST_CHECKED, SendMessageW(port6, BM_GETCHECK, 0, 0));
        Click(hwnd, IDC_GET_STATUS);
        EXPECT_STREQ("GET /ISAPI/Transfers/Switches/workState/portState/6",
                     LastCallOf(FakeCallKind::StdXmlConfig)->request);

        ChooseModel(hwnd, 1);
        EXPECT_TRUE(IsWindowVisible(port6));
        EXPECT_EQ(BST_CHECKED, SendMessageW(port6, BM_GETCHECK, 0, 0));
        // A click on a visible port must also clear a check made under another layout, or the
        // query would still ask for port 6.
        Click(hwnd, IDC_PORT2);
        Click(hwnd, IDC_GET_STATUS);
        EXPECT_STREQ("GET /ISAPI/Transfers/Switches/workState/portState/2",
                     LastCallOf(FakeCallKind::StdXmlConfig)->request);
    });
}

TEST_F(MainDialogTest, AboutBoxOpensFromTheWindowMenuAlsoForCommand0x13)
{
    zentrova::CZentrovaDlg dialog;
    RunDialog(dialog, [&](HWND hwnd) {
        // Windows uses the low four bits of a system command itself, so they have to be masked off
        // before comparing: 0x0013 & 0xFFF0 is 0x0010.
        for (WPARAM command : {WPARAM(IDM_ABOUTBOX), WPARAM(0x0013)}) {
            bool seen = false;
            // The sent message does not return until the modal box closes, so the second callback
            // has to find the box and end it meanwhile. The flag catches a box that never
            // appeared, when none of the inner checks would have run.
            uitest::WithPopup([&] { SendMessageW(hwnd, WM_SYSCOMMAND, command, 0); },
                              [&](HWND about) {
                                  seen = true;
                                  EXPECT_EQ(L"Zentrova について", uitest::WindowText(about));
                                  EXPECT_EQ(hwnd, GetWindow(about, GW_OWNER)) << "owned by the main dialog";
                                  EXPECT_FALSE(IsWindowEnabled(hwnd)) << "modal over the main dialog";
                                  EXPECT_EQ(L"OK", uitest::WindowText(GetDlgItem(about, IDOK)));
                                  SendMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                              },
                              hwnd);
            EXPECT_TRUE(seen) << "command " << command;
            EXPECT_TRUE(IsWindowEnabled(hwnd)) << "takes input again";
        }
    });
}

TEST_F(MainDialogTest, ExitQuestionCancelKeepsTheDialogAndOkEndsIt)
{
    // One answer for each way of closing tried below: the button, the cancel command, the
    // caption's close and WM_CLOSE. Only the fourth lets the dialog end.
    boxes.answers = {IDCANCEL, IDCANCEL, IDCANCEL, IDOK};
    zentrova::CZentrovaDlg dialog;
    INT_PTR result = RunDialog(
        dialog,
        [&](HWND hwnd) {
            // Enter gives the OK command: nothing happens.
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            EXPECT_TRUE(boxes.boxes.empty());

            Click(hwnd, IDCANCEL);
            EXPECT_EQ(1u, boxes.boxes.size());
            EXPECT_TRUE(IsWindowVisible(hwnd));
            // Escape, then the caption's close: Wine may post the cancel command.
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            EXPECT_EQ(2u, boxes.boxes.size());
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            // Waits for up to two seconds but stops as soon as the third question was recorded,
            // since the command may arrive later as a posted message.
            uitest::Pump(2000, [&] { return boxes.boxes.size() >= 3; });
            EXPECT_EQ(3u, boxes.boxes.size());
            EXPECT_TRUE(IsWindowVisible(hwnd));
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
            uitest::Pump(2000, [&] { return boxes.boxes.size() >= 4; });
        },
        true);
    // The dialog ends with IDCANCEL as its result, even though the question itself was answered
    // with OK.
    EXPECT_EQ(IDCANCEL, result);
    const ExpectedBox question = {L"アプリケーションを終了しますか？", L"確 認", MB_OKCANCEL};
    EXPECT_EQ(std::vector<ExpectedBox>(4, question), boxes.Seen());
}

TEST_F(MainDialogTest, ModelListIsYellowWithOneBrushAndOthersKeepTheirColours)
{
    zentrova::CZentrovaDlg dialog;
    RunDialog(dialog, [&](HWND hwnd) {
        // A new memory context starts with a white background, so yellow found in it later must
        // have been set by the dialog's handler.
        HDC dc = CreateCompatibleDC(nullptr);
        HWND combo = GetDlgItem(hwnd, IDC_PORT_MODEL);
        // The handler's return value is the brush for the background. The test only compares and
        // reads it and does not delete it, because the dialog goes on using it.
        LRESULT first =
            SendMessageW(hwnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(RGB(255, 255, 0), GetBkColor(dc));
        EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), GetTextColor(dc)) << "readable text on yellow";
        LRESULT second =
            SendMessageW(hwnd, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(first, second) << "one brush, made once";
        LOGBRUSH brush{};
        GetObjectW(reinterpret_cast<HBRUSH>(first), sizeof(brush), &brush);
        EXPECT_EQ(RGB(255, 255, 0), brush.lbColor);

        // A second context is needed because the first still carries the yellow background colour
        // and would make the check on the ID field meaningless.
        HDC other = CreateCompatibleDC(nullptr);
        LRESULT edit = SendMessageW(hwnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(other),
                                    reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDC_LOGIN_ID)));
        EXPECT_NE(first, edit);
        EXPECT_NE(RGB(255, 255, 0), GetBkColor(other));
        DeleteDC(other);
        DeleteDC(dc);
    });
}

TEST_F(MainDialogTest, ScreenshotAfterAStatusQuery)
{
    fake.SetAnswer(FullAnswer("1"));
    zentrova::CZentrovaDlg dialog;
    std::wstring path = ExeSibling(L"-status.bmp");
    RunDialog(dialog, [&](HWND hwnd) {
        SetIp(hwnd, 127, 0, 0, 1);
        ChooseModel(hwnd, 3);
        Click(hwnd, IDC_GET_STATUS);
        // Repaints the window and its children before returning, and the short pump after it
        // handles messages still waiting, so the picture shows the filled list.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        uitest::Pump(300);
        EXPECT_TRUE(SaveWindowBitmap(hwnd, path));
    });
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    // 970 by 470 is the window size of the 24-port layout chosen above. At three bytes a pixel
    // that is 1,367,700 bytes, and the bitmap's headers take the file beyond it.
    EXPECT_GT(data.nFileSizeLow, 970u * 470u * 3u) << "a picture of the whole window";
}

}  // namespace
