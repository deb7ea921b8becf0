// Checks Zentrova's compiled resources, linked into this test program: the
// About entry's text, the icon and the logos, the version information, the
// manifest, and the two dialog templates, both as windres wrote them and as
// the dialog manager builds windows from them: the ids, texts, styles, places
// and sizes the dialogs are defined with, every control inside its dialog,
// ids unique, texts whole.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "resource.h"
#include "version.h"

namespace {

// A null name gives the module of the running executable, which is where the tested resources are
// linked in.
HINSTANCE Self()
{
    return GetModuleHandleW(nullptr);
}

// Registers the common control classes the dialogs use, once for the process.
class CommonControlsEnvironment : public ::testing::Environment {
public:
    // GoogleTest runs this before the first test and owns the environment object. The list view
    // and the IP address field need their classes registered, because a dialog with a control of
    // an unknown class is not created.
    void SetUp() override
    {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&icc));
    }
};
::testing::Environment* const kCommonControls = ::testing::AddGlobalTestEnvironment(new CommonControlsEnvironment);

// The bytes of one resource of this program, empty when it is missing.
std::string ResourceBytes(LPCWSTR name, LPCWSTR type)
{
    // Finding, loading and locking lead to a pointer into the loaded module, so there is nothing
    // to free. Each step that fails gives the empty string.
    HRSRC info = FindResourceW(Self(), name, type);
    if (!info)
        return {};
    HGLOBAL data = LoadResource(Self(), info);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes)
        return {};
    // The size is passed explicitly because resource data may hold zero bytes, which would end a
    // plain C string.
    return std::string(static_cast<const char*>(bytes), SizeofResource(Self(), info));
}

// ---------------------------------------------------------------- strings

TEST(StringTable, AboutEntryText)
{
    wchar_t text[64] = {};
    // LoadStringW returns the number of characters copied, and 0 when the string does not exist.
    ASSERT_GT(LoadStringW(Self(), IDS_ABOUTBOX, text, 64), 0);
    EXPECT_STREQ(L"Zentrovaについて(&A)...", text);
}

TEST(StringTable, NoApplicationTitle)
{
    // Without string 0xE000 the program's name comes from the executable's.
    wchar_t text[64] = {};
    EXPECT_EQ(0, LoadStringW(Self(), 0xE000, text, 64));
}

// ---------------------------------------------------------------- icon

#pragma pack(push, 2)
struct GroupIconEntry {
    // The packing of 2 keeps the entry at its stored 14 bytes: four single bytes, two words, a
    // double word and a word. Default alignment would pad it to 16.
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    // The id of the RT_ICON resource that holds this entry's image.
    WORD id;
};
// Six bytes, with the first entry directly behind them.
struct GroupIconHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

// An icon is stored in two parts: the group resource lists the images, and each entry's id leads
// to the image data. The test follows that path and compares both descriptions.
TEST(AppIcon, HoldsOne48By48ImageOf32Bits)
{
    std::string dir = ResourceBytes(MAKEINTRESOURCEW(IDR_MAINFRAME), RT_GROUP_ICON);
    ASSERT_GE(dir.size(), sizeof(GroupIconHeader) + sizeof(GroupIconEntry));
    GroupIconHeader header;
    // Copied rather than cast, since the string's bytes need not be aligned for these structures.
    std::memcpy(&header, dir.data(), sizeof(header));
    EXPECT_EQ(1, header.type);
    ASSERT_EQ(1, header.count);
    GroupIconEntry entry;
    std::memcpy(&entry, dir.data() + sizeof(header), sizeof(entry));
    EXPECT_EQ(48, entry.width);
    EXPECT_EQ(48, entry.height);
    EXPECT_EQ(32, entry.bitCount);

    std::string image = ResourceBytes(MAKEINTRESOURCEW(entry.id), RT_ICON);
    // An icon image begins directly with its bitmap header, without the file header of a .bmp
    // file.
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, image.data(), sizeof(bih));
    EXPECT_EQ(48, bih.biWidth);
    EXPECT_EQ(96, bih.biHeight);  // colour and mask
    EXPECT_EQ(32, bih.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), bih.biCompression);
}

TEST(AppIcon, LoadsAt48By48WithSoftEdges)
{
    // With both sizes 0 and no LR_DEFAULTSIZE flag, LoadImageW keeps the size stored in the
    // resource. The 48 expected below is therefore the icon's own and not the system's icon size.
    HICON icon = static_cast<HICON>(LoadImageW(Self(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 0, 0, 0));
    ASSERT_NE(nullptr, icon);
    ICONINFO info = {};
    // GetIconInfo makes copies of the colour and mask bitmaps that belong to the caller, so both
    // are deleted below along with the icon.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    ASSERT_NE(nullptr, info.hbmColor);
    BITMAP bm = {};
    ASSERT_EQ(static_cast<int>(sizeof(bm)), GetObjectW(info.hbmColor, sizeof(bm), &bm));
    EXPECT_EQ(48, bm.bmWidth);
    EXPECT_EQ(48, bm.bmHeight);

    // The colour image keeps the alpha channel: clear corner, solid body,
    // and partly covered pixels along the curved edges.
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 48;
    // With the top row first, the pixel at x, y is found at y * 48 + x.
    bi.bmiHeader.biHeight = -48;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel fills one DWORD and rows need no padding, so 48 * 48 elements hold the
    // whole image.
    std::vector<DWORD> pixels(48 * 48);
    HDC dc = GetDC(nullptr);
    int rows = GetDIBits(dc, info.hbmColor, 0, 48, pixels.data(), &bi, DIB_RGB_COLORS);
    // Everything is released before the row count is asserted, because a failed ASSERT returns
    // from the test at once.
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    ASSERT_EQ(48, rows);
    // The top byte of a 32-bit pixel is its alpha: 0 is clear and 255 solid.
    auto alpha = [&](int x, int y) { return pixels[y * 48 + x] >> 24; };
    EXPECT_EQ(0u, alpha(0, 0));
    EXPECT_EQ(255u, alpha(24, 30));
    int partial = 0;
    // Each comparison adds 1 or 0, so this counts the pixels that are neither clear nor solid.
    for (DWORD p : pixels)
        partial += (p >> 24) > 0 && (p >> 24) < 255;
    // An icon with only hard edges would count 0 here.
    EXPECT_GT(partial, 40);
}

// ---------------------------------------------------------------- bitmaps

struct BitmapCase {
    const char* name;
    int id;
    int width, height;
};

class Logo : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(Logo, Is24BitsOfTheGivenSize)
{
    const BitmapCase& c = GetParam();
    // LR_CREATEDIBSECTION keeps the resource's own colour depth. Without it the bitmap would be
    // converted to suit the display, and the 24-bit checks would say nothing about the resource.
    HBITMAP bmp =
        static_cast<HBITMAP>(LoadImageW(Self(), MAKEINTRESOURCEW(c.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(nullptr, bmp);
    DIBSECTION ds = {};
    int got = GetObjectW(bmp, sizeof(ds), &ds);
    // The bitmap can go now because GetObjectW has copied its description; only sizes and depths
    // are read from the copy.
    DeleteObject(bmp);
    // GetObjectW fills a whole DIBSECTION only for a bitmap of that kind; for others it returns
    // the smaller size of BITMAP.
    ASSERT_EQ(static_cast<int>(sizeof(ds)), got);
    EXPECT_EQ(c.width, ds.dsBm.bmWidth);
    EXPECT_EQ(c.height, ds.dsBm.bmHeight);
    EXPECT_EQ(24, ds.dsBm.bmBitsPixel);
    EXPECT_EQ(24, ds.dsBmih.biBitCount);
}

// Sizes are in pixels, unlike the dialog tables below, where the same logos are given in dialog
// units.
const BitmapCase kLogos[] = {
    {"MainDialog", IDB_LOGO, 160, 24},
    {"AboutBox", IDB_ABOUT_LOGO, 86, 41},
};
INSTANTIATE_TEST_SUITE_P(Bitmaps, Logo, ::testing::ValuesIn(kLogos),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- version

// The version block of this program's own file, read as the shell reads it.
class VersionInfo : public ::testing::Test {
protected:
    // Reads the block once per suite. A failure leaves block_ empty instead of asserting here, and
    // SetUp then reports it for each test.
    static void SetUpTestSuite()
    {
        wchar_t path[MAX_PATH] = {};
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        // A result equal to the buffer size means that the path was cut off and would name the
        // wrong file.
        if (n == 0 || n >= MAX_PATH)
            return;
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeW(path, &ignored);
        if (size == 0)
            return;
        block_.resize(size);
        if (!GetFileVersionInfoW(path, 0, size, block_.data()))
            block_.clear();
    }
    // VersionString inherits this fixture and so shares the same static block. Each of the two
    // suites fills it at its start and empties it at its end.
    static void TearDownTestSuite() { block_.clear(); }

    void SetUp() override { ASSERT_FALSE(block_.empty()) << "no version information"; }

    // The value under sub-block path, or nullptr.
    static const void* Query(const wchar_t* sub, UINT* length)
    {
        // The pointer returned leads into block_ and holds only until that is cleared. The length
        // counts bytes for binary values but characters for strings.
        void* value = nullptr;
        *length = 0;
        if (!VerQueryValueW(block_.data(), sub, &value, length))
            return nullptr;
        return value;
    }

    // Static because GoogleTest makes a new fixture object for each test, while the block is read
    // once per suite.
    static std::vector<BYTE> block_;
};
std::vector<BYTE> VersionInfo::block_;

// Each 32-bit half holds two 16-bit numbers, so 0x00010000 and 0x00000001 together read as version
// 1.0.0.1.
TEST_F(VersionInfo, FixedPartIs1001)
{
    UINT length = 0;
    auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\", &length));
    ASSERT_NE(nullptr, fixed);
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0x00000001u, fixed->dwFileVersionLS);
    EXPECT_EQ(0x00010000u, fixed->dwProductVersionMS);
    EXPECT_EQ(0x00000001u, fixed->dwProductVersionLS);
    EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);
    EXPECT_EQ(static_cast<DWORD>(VOS_NT_WINDOWS32), fixed->dwFileOS);
}

TEST_F(VersionInfo, TranslationIsJapaneseUnicode)
{
    UINT length = 0;
    auto* pairs = static_cast<const WORD*>(Query(L"\\VarFileInfo\\Translation", &length));
    ASSERT_NE(nullptr, pairs);
    // Four bytes are exactly one pair of language and code page; a second translation would make
    // it eight.
    ASSERT_EQ(4u, length);
    EXPECT_EQ(0x0411, pairs[0]);
    // Code page 1200 is UTF-16, in hexadecimal 04B0. Together with language 0411 it forms the name
    // of the string block that VersionString reads.
    EXPECT_EQ(1200, pairs[1]);
}

struct VersionStringCase {
    const char* name;
    const wchar_t* key;
    const wchar_t* expected;  // nullptr: a placeholder, any text but empty
};

class VersionString : public VersionInfo, public ::testing::WithParamInterface<VersionStringCase> {};

TEST_P(VersionString, HasItsValue)
{
    const VersionStringCase& c = GetParam();
    // The block name is the translation pair in hexadecimal, language first, so it must agree with
    // TranslationIsJapaneseUnicode.
    std::wstring sub = std::wstring(L"\\StringFileInfo\\041104B0\\") + c.key;
    UINT length = 0;
    auto* text = static_cast<const wchar_t*>(Query(sub.c_str(), &length));
    ASSERT_NE(nullptr, text) << "missing";
    ASSERT_GT(length, 0u);
    // The reported length may include the closing zero, so the text is taken up to the first zero
    // and never beyond the length.
    std::wstring value(text, wcsnlen(text, length));
    if (c.expected)
        EXPECT_EQ(std::wstring(c.expected), value);
    else
        EXPECT_FALSE(value.empty());
}

// The wide literal in front of the version macro makes the joined text wide. The three entries
// with nullptr only have to exist and hold some text.
const VersionStringCase kVersionStrings[] = {
    {"FileVersion", L"FileVersion", L"" ZENTROVA_VERSION_TEXT},
    {"ProductVersion", L"ProductVersion", L"" ZENTROVA_VERSION_TEXT},
    {"FileDescription", L"FileDescription", L"Zentrova"},
    {"InternalName", L"InternalName", L"Zentrova.exe"},
    {"OriginalFilename", L"OriginalFilename", L"Zentrova.exe"},
    {"CompanyName", L"CompanyName", nullptr},
    {"ProductName", L"ProductName", nullptr},
    {"LegalCopyright", L"LegalCopyright", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Strings, VersionString, ::testing::ValuesIn(kVersionStrings),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- manifest

struct ManifestCase {
    const char* name;
    const char* text;
};

class Manifest : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(Manifest, Says)
{
    // Type 24 is RT_MANIFEST, and 1 is the id under which Windows looks for an executable's own
    // manifest.
    std::string manifest = ResourceBytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty());
    // A plain search in the bytes: spacing, quotes and the order of attributes must match the
    // table's text exactly.
    EXPECT_NE(std::string::npos, manifest.find(GetParam().text)) << GetParam().text;
}

const ManifestCase kManifest[] = {
    {"CommonControls", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""},
    {"Amd64", "processorArchitecture=\"amd64\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\""},
    {"AsInvoker", "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"},
    {"DpiAware", ">true</dpiAware>"},
};
INSTANTIATE_TEST_SUITE_P(Items, Manifest, ::testing::ValuesIn(kManifest),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ManifestEffect, CommonControlsComeFromVersion6Assembly)
{
    // The loader takes comctl32.dll from the side-by-side store of the
    // assembly the manifest names, not from the system folder. (Wine's copy
    // there reports 5.81 from DllGetVersion, so the file is what tells.)
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(nullptr, comctl);
    wchar_t path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(comctl, path, MAX_PATH);
    ASSERT_TRUE(n > 0 && n < MAX_PATH);
    // wcsstr is case-sensitive while Windows paths are not, so the path is lowered to match the
    // lower-case name searched for.
    CharLowerW(path);
    EXPECT_NE(nullptr, wcsstr(path, L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."))
        << "comctl32 loaded from " << std::string(path, path + n);
}

// ---------------------------------------------------------------- dialogs

// The numbers the program's resources are known by; the code and the
// template below use the names.
static_assert(IDD_ABOUTBOX == 100 && IDS_ABOUTBOX == 101 && IDD_ZENTROVA_DIALOG == 102, "dialogs, About text");
static_assert(IDR_MAINFRAME == 128 && IDB_LOGO == 130 && IDB_ABOUT_LOGO == 133, "icon and logos");
// The ids must run without a gap, since the tables and the tests reach button n as IDC_PORT1 + n -
// 1.
static_assert(IDC_PORT1 == 1000 && IDC_PORT24 == IDC_PORT1 + 23, "port buttons");
static_assert(IDC_STATUS_LIST == 1024 && IDC_LOGIN_ID == 1025 && IDC_PASSWORD == 1026 && IDC_IP_ADDRESS == 1027 &&
                  IDC_GET_STATUS == 1028 && IDC_REBOOT == 1029 && IDC_PORT_MODEL == 1030 && IDC_PORT_GROUP == 1031,
              "the main dialog's other controls");

// Which of a control's template numbers are fixed; the others are the
// layout's own, checked by what they must give (inside the dialog, the text
// whole, a label before its field).
enum class Fixed {
    PlaceAndSize,
    // The x and y in the table are zeros that nothing compares; the button must still lie inside
    // the dialog.
    Size,  // a port button: the dialog places it
    // Neither place nor size is compared with the table, but the text must fit and the label must
    // stand before its field.
    None,  // a label widened to show its text whole
};

// How the window built from a control's template entry takes its size.
enum class Sizing {
    Template,     // its template size
    ClosedCombo,  // the template height includes the dropped-down list
    Picture,      // a picture takes the size of its bitmap or icon
};

// One expected control. The template test and the window test both use it, and they match controls
// by position in the list rather than by id, because several share IDC_STATIC.
struct ControlCase {
    int id;
    const wchar_t* cls;
    const wchar_t* text;  // template text; nullptr for a picture, whose
                          // window text is not compared
    int image;            // picture: the resource it shows
    // Compared as a whole with the template, so a bit added to or dropped from the resource must
    // be changed here too.
    DWORD style;          // the template's style, exactly
    DWORD exStyle;
    Fixed fixed;
    // In dialog units, which grow with the dialog's font; the window tests convert them to pixels.
    short x, y, cx, cy;  // where fixed
    Sizing sizing;
    // Used in place of `text` for the built window only. The IP address field needs it: its
    // template text is empty, yet its window reads 0.0.0.0.
    const wchar_t* windowText;  // when the control shows another text
};

struct DialogCase {
    const char* name;
    int id;
    const wchar_t* caption;
    DWORD style;
    DWORD exStyle;
    // The size of the client area in dialog units, without caption and frame.
    short cx, cy;
    std::vector<ControlCase> controls;
};

// Stated for each control because styles are compared exactly, including these two bits.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The order of the entries is itself tested: it is the order of the template, of the child windows
// and of the tab stops. Moving an entry here without moving it in the resource fails the tests.
std::vector<ControlCase> MainDialogControls()
{
    std::vector<ControlCase> c;
    c.push_back({IDCANCEL, L"Button", L"終 了", 0, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, Fixed::PlaceAndSize, 55, 247,
                 54, 14, Sizing::Template, nullptr});
    static const wchar_t* const kPortLabels[24] = {L"Port1",  L"Port2",  L"Port3",  L"Port4",  L"Port5",  L"Port6",
                                                   L"Port7",  L"Port8",  L"Port9",  L"Port10", L"Port11", L"Port12",
                                                   L"Port13", L"Port14", L"Port15", L"Port16", L"Port17", L"Port18",
                                                   L"Port19", L"Port20", L"Port21", L"Port22", L"Port23", L"Port24"};
    for (int port = 1; port <= 24; ++port) {
        // WS_GROUP on Port1 starts the radio group. None of the other port buttons has it, so the
        // group goes on until the next control that does.
        DWORD style = kChild | BS_AUTORADIOBUTTON | (port == 1 ? WS_GROUP : 0);
        // Labels from Port10 on have one more digit and get 3 more units of width.
        short width = port <= 9 ? 36 : 39;
        c.push_back({IDC_PORT1 + port - 1, L"Button", kPortLabels[port - 1], 0, style, 0, Fixed::Size, 0, 0, width, 10,
                     Sizing::Template, nullptr});
    }
    // WS_GROUP here ends the radio group after Port24. Without it the group would run on into the
    // controls that follow.
    c.push_back({IDC_STATUS_LIST, L"SysListView32", L"", 0, kChild | LVS_REPORT | WS_BORDER | WS_GROUP | WS_TABSTOP, 0,
                 Fixed::PlaceAndSize, 140, 100, 193, 162, Sizing::Template, nullptr});
    c.push_back({IDC_LOGIN_ID, L"Edit", L"", 0, kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0,
                 Fixed::PlaceAndSize, 55, 128, 54, 14, Sizing::Template, nullptr});
    c.push_back({IDC_PASSWORD, L"Edit", L"", 0,
                 kChild | ES_LEFT | ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, Fixed::PlaceAndSize, 55,
                 152, 54, 14, Sizing::Template, nullptr});
    c.push_back({IDC_STATIC, L"Static", L"ID：", 0, kChild | SS_LEFT | WS_GROUP, 0, Fixed::PlaceAndSize, 25, 131, 11, 8,
                 Sizing::Template, nullptr});
    // The zeros stand for numbers that are not compared, as the label's place and width are left
    // to the layout.
    c.push_back({IDC_STATIC, L"Static", L"パスワード：", 0, kChild | SS_LEFT | WS_GROUP, 0, Fixed::None, 0, 0, 0, 0,
                 Sizing::Template, nullptr});
    c.push_back({IDC_IP_ADDRESS, L"SysIPAddress32", L"", 0, kChild | WS_TABSTOP, 0, Fixed::PlaceAndSize, 48, 99, 78, 15,
                 Sizing::Template, L"0.0.0.0"});
    c.push_back({IDC_GET_STATUS, L"Button", L"ステータス獲得", 0, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0,
                 Fixed::PlaceAndSize, 55, 186, 54, 14, Sizing::Template, nullptr});
    c.push_back({IDC_REBOOT, L"Button", L"リブート", 0, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, Fixed::PlaceAndSize, 55,
                 219, 54, 14, Sizing::Template, nullptr});
    // The height of 54 units includes the list when dropped down, so the closed window must come
    // out lower than that.
    c.push_back({IDC_PORT_MODEL, L"ComboBox", L"", 0, kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0,
                 Fixed::PlaceAndSize, 112, 7, 48, 54, Sizing::ClosedCombo, nullptr});
    // A picture has no text; its resource id is compared instead. The 91 by 16 units are checked
    // in the template only, since the window takes the bitmap's 160 by 24 pixels.
    c.push_back({IDC_STATIC, L"Static", nullptr, IDB_LOGO, kChild | SS_BITMAP, 0, Fixed::PlaceAndSize, 6, 5, 91, 16,
                 Sizing::Picture, nullptr});
    c.push_back({IDC_PORT_GROUP, L"Button", L"【 PoE HUB 】", 0, kChild | BS_GROUPBOX,
                 WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME, Fixed::PlaceAndSize, 6, 24, 48, 40, Sizing::Template,
                 nullptr});
    c.push_back({IDC_STATIC, L"Static", L"IPアドレス：", 0, kChild | SS_LEFT | WS_GROUP, 0, Fixed::None, 0, 0, 0, 0,
                 Sizing::Template, nullptr});
    return c;
}

std::vector<ControlCase> AboutBoxControls()
{
    return {
        {IDC_STATIC, L"Static", nullptr, IDR_MAINFRAME, kChild | SS_ICON, 0, Fixed::PlaceAndSize, 18, 61, 18, 21,
         Sizing::Picture, nullptr},
        {IDC_STATIC, L"Static", L"© 2026 Velmora & Zentrova", 0, kChild | SS_LEFT | SS_NOPREFIX | WS_GROUP, 0,
         Fixed::PlaceAndSize, 70, 21, 114, 8, Sizing::Template, nullptr},
        {IDC_STATIC, L"Static", L"Velmora PoE HUB ツール", 0, kChild | SS_LEFT | WS_GROUP, 0, Fixed::PlaceAndSize, 46,
         67, 114, 8, Sizing::Template, nullptr},
        {IDOK, L"Button", L"OK", 0, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 0, Fixed::PlaceAndSize, 84, 91,
         50, 14, Sizing::Template, nullptr},
        {IDC_STATIC, L"Static", nullptr, IDB_ABOUT_LOGO, kChild | SS_BITMAP, 0, Fixed::PlaceAndSize, 12, 12, 49, 27,
         Sizing::Picture, nullptr},
    };
}

// A static inside a function is built on first use. The test suites take its address while globals
// are still being initialised, and the pointer stays valid until the program ends.
const DialogCase& MainDialog()
{
    static const DialogCase d = {"Main",
                                 IDD_ZENTROVA_DIALOG,
                                 L"Velmora PoE HUB ツール",
                                 DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                 WS_EX_APPWINDOW,
                                 636,
                                 306,
                                 MainDialogControls()};
    return d;
}

const DialogCase& AboutBox()
{
    static const DialogCase d = {
        "About", IDD_ABOUTBOX, L"Zentrova について", DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
        222,     126,          AboutBoxControls()};
    return d;
}

// Names a control by its position as well as its id, because the id alone does not tell the
// IDC_STATIC ones apart.
std::string Label(const DialogCase& d, size_t index)
{
    const ControlCase& c = d.controls[index];
    return std::string(d.name) + " control #" + std::to_string(index) + " (id " + std::to_string(c.id) + ")";
}

std::string RectText(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Each control that the code addresses has an id of its own.
void ExpectUniqueIds(const std::vector<int>& ids)
{
    for (size_t i = 0; i < ids.size(); ++i) {
        // Testing ids[i] alone is enough: if only ids[j] is IDC_STATIC the two differ anyway.
        for (size_t j = i + 1; j < ids.size() && ids[i] != IDC_STATIC; ++j)
            EXPECT_NE(ids[i], ids[j]) << "controls #" << i << " and #" << j;
    }
}

// --- The template as stored (DLGTEMPLATEEX).

class TemplateReader {
public:
    // Reads the template's fields strictly in order from its own copy of the bytes. Once a read
    // fails, ok() stays false and further reads give zero, so the test can read a run of fields
    // and check once at the end.
    explicit TemplateReader(std::string bytes) : bytes_(std::move(bytes)) {}
    bool ok() const { return ok_; }
    size_t offset() const { return pos_; }

    WORD Word() { return Read<WORD>(); }
    DWORD Dword() { return Read<DWORD>(); }
    // Places and sizes are signed 16-bit numbers in the template.
    short Short() { return static_cast<short>(Read<WORD>()); }
    BYTE Byte() { return Read<BYTE>(); }
    // Rounds up to a multiple of four and leaves an exact one alone: 29 becomes 32, while 28 stays
    // 28.
    void AlignDword() { pos_ = (pos_ + 3) & ~static_cast<size_t>(3); }
    void Skip(size_t n)
    {
        if (n > bytes_.size() - pos_)
            ok_ = false;
        else
            pos_ += n;
    }

    // A name or ordinal field: the text, or the ordinal in *ordinal.
    std::wstring NameOrOrdinal(int* ordinal)
    {
        *ordinal = -1;
        // The first word decides: 0xFFFF means that an ordinal follows, zero is an empty field,
        // and anything else is the first character of a zero-terminated text. An *ordinal of -1
        // tells the caller that the field was not an ordinal.
        WORD first = Word();
        if (first == 0xFFFF) {
            *ordinal = Word();
            return {};
        }
        std::wstring text;
        // A read that fails returns zero, so a text cut off by the end of the data ends the loop
        // as well.
        for (WORD ch = first; ok_ && ch != 0; ch = Word())
            text += static_cast<wchar_t>(ch);
        return text;
    }

private:
    template <typename T> T Read()
    {
        T value{};
        if (!ok_ || sizeof(T) > bytes_.size() - pos_) {
            ok_ = false;
            return value;
        }
        // Copied because a field's offset, after texts of varying length, need not suit the type's
        // alignment.
        std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }

    std::string bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// The class names that a template may give as ordinals.
std::wstring ClassOrdinalName(int ordinal)
{
    // An unknown ordinal becomes a text such as #134, which matches no class in the tables, so the
    // class check fails.
    switch (ordinal) {
    case 0x80:
        return L"Button";
    case 0x81:
        return L"Edit";
    case 0x82:
        return L"Static";
    case 0x83:
        return L"ListBox";
    case 0x84:
        return L"ScrollBar";
    case 0x85:
        return L"ComboBox";
    default:
        return L"#" + std::to_wstring(ordinal);
    }
}

bool SameClass(const std::wstring& a, const wchar_t* b)
{
    // Window class names ignore case, so a template may spell them differently from the table.
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

class DialogTemplate : public ::testing::TestWithParam<const DialogCase*> {};

// Walks the stored template from header to last control. The fields have no fixed offsets, as
// texts vary in length, so each one has to be read even when its value is not compared.
TEST_P(DialogTemplate, HoldsItsControlsInOrderInsideTheDialog)
{
    const DialogCase& d = *GetParam();
    TemplateReader t(ResourceBytes(MAKEINTRESOURCEW(d.id), RT_DIALOG));
    // The words 1 and 0xFFFF mark the extended form. The plain form lays its fields out
    // differently, so nothing after this could be read correctly and the test stops.
    ASSERT_EQ(1, t.Word()) << "not an extended template";
    ASSERT_EQ(0xFFFF, t.Word());
    t.Dword();  // help ID
    EXPECT_EQ(d.exStyle, t.Dword());
    EXPECT_EQ(d.style, t.Dword());
    WORD count = t.Word();
    EXPECT_EQ(0, t.Short());
    EXPECT_EQ(0, t.Short());
    EXPECT_EQ(d.cx, t.Short());
    EXPECT_EQ(d.cy, t.Short());
    int ordinal = 0;
    EXPECT_EQ(L"", t.NameOrOrdinal(&ordinal)) << "menu";
    EXPECT_EQ(-1, ordinal);
    EXPECT_EQ(L"", t.NameOrOrdinal(&ordinal)) << "window class";
    EXPECT_EQ(std::wstring(d.caption), t.NameOrOrdinal(&ordinal));
    // The font fields are present only because both dialogs have DS_SETFONT in their style.
    EXPECT_EQ(9, t.Word());     // points
    EXPECT_EQ(400, t.Word());   // weight
    EXPECT_EQ(0, t.Byte());     // italic
    EXPECT_EQ(0x80, t.Byte());  // Shift-JIS character set
    EXPECT_EQ(L"MS UI Gothic", t.NameOrOrdinal(&ordinal));
    ASSERT_TRUE(t.ok());
    // Must hold before the loop, which reads one template entry for each control in the table.
    ASSERT_EQ(d.controls.size(), count);

    std::vector<int> ids;
    for (size_t i = 0; i < d.controls.size(); ++i) {
        SCOPED_TRACE(Label(d, i));
        const ControlCase& c = d.controls[i];
        // Each control entry starts on a multiple of four bytes; without this step, the fields
        // after a text of odd length would be read shifted.
        t.AlignDword();
        t.Dword();  // help ID
        // The extended form stores the extended style before the style. Declarations in one
        // statement are evaluated from left to right, so the reads keep that order, here and for
        // the four numbers below.
        DWORD exStyle = t.Dword(), style = t.Dword();
        EXPECT_EQ(c.exStyle, exStyle) << std::hex << "got 0x" << exStyle << ", want 0x" << c.exStyle;
        EXPECT_EQ(c.style, style) << std::hex << "got 0x" << style << ", want 0x" << c.style;
        short x = t.Short(), y = t.Short(), cx = t.Short(), cy = t.Short();
        if (c.fixed == Fixed::PlaceAndSize) {
            EXPECT_EQ(c.x, x);
            EXPECT_EQ(c.y, y);
        }
        if (c.fixed != Fixed::None) {
            EXPECT_EQ(c.cx, cx);
            EXPECT_EQ(c.cy, cy);
        }
        // Applies to each control, whether its numbers are fixed or not; touching the dialog's
        // edge is allowed.
        EXPECT_TRUE(x >= 0 && y >= 0 && cx > 0 && cy > 0 && x + cx <= d.cx && y + cy <= d.cy)
            << "at " << x << "," << y << " size " << cx << " x " << cy << ": not inside the dialog";
        const DWORD id = t.Dword();
        // IDC_STATIC is -1, which is stored as 0xFFFFFFFF; the cast gives the table's value the
        // same form.
        EXPECT_EQ(static_cast<DWORD>(c.id), id);
        ids.push_back(static_cast<int>(id));
        std::wstring cls = t.NameOrOrdinal(&ordinal);
        if (ordinal >= 0)
            cls = ClassOrdinalName(ordinal);
        EXPECT_TRUE(SameClass(cls, c.cls)) << "class";
        // For a picture this field holds the ordinal of the bitmap or icon in place of a text.
        std::wstring text = t.NameOrOrdinal(&ordinal);
        if (c.text) {
            EXPECT_EQ(std::wstring(c.text), text);
            EXPECT_EQ(-1, ordinal);
        } else {
            EXPECT_EQ(c.image, ordinal) << "picture resource";
        }
        // The word gives the number of bytes that follow it. They have to be passed over to reach
        // the next control.
        t.Skip(t.Word());  // creation data
        ASSERT_TRUE(t.ok());
    }
    ExpectUniqueIds(ids);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTemplate, ::testing::Values(&MainDialog(), &AboutBox()),
                         [](const auto& info) { return std::string(info.param->name); });

// --- The windows the dialog manager builds from the template.

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    // TRUE for WM_INITDIALOG lets the dialog manager set the first focus; zero for any other
    // message leaves it to the default handling.
    return message == WM_INITDIALOG;
}

// A dialog made modeless from a template of this program, shown without
// activation, destroyed with the object.
class OpenDialog {
public:
    // The handle is null when creation fails, and the tests check get() before using it.
    explicit OpenDialog(int id) : hwnd_(CreateDialogParamW(Self(), MAKEINTRESOURCEW(id), nullptr, PlainDialogProc, 0))
    {
        if (hwnd_)
            ShowWindow(hwnd_, SW_SHOWNA);
    }
    ~OpenDialog()
    {
        if (hwnd_)
            DestroyWindow(hwnd_);
    }
    // A copy would destroy the same window a second time.
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;
    HWND get() const { return hwnd_; }

private:
    HWND hwnd_;
};

std::wstring WindowText(HWND hwnd)
{
    // Longer texts are cut at 255 characters, well above the texts in the tables.
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// The child's window rectangle in the dialog's client coordinates.
RECT ChildRect(HWND dialog, HWND child)
{
    RECT rc = {};
    GetWindowRect(child, &rc);
    // A null source window means screen coordinates, and the count of 2 maps the rectangle's two
    // corners in one call.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// x, y, cx and cy in pixels, as left, top, right and bottom.
RECT DialogUnitsToPixels(HWND dialog, int x, int y, int cx, int cy)
{
    // MapDialogRect scales left and right by the horizontal unit and top and bottom by the
    // vertical one. A size put in right and bottom is therefore converted correctly as well.
    RECT rc = {x, y, cx, cy};
    MapDialogRect(dialog, &rc);
    return rc;
}

// The size of `text` in the control's font.
SIZE TextExtent(HWND control, const std::wstring& text)
{
    HDC dc = GetDC(control);
    // A new device context holds the system's default font, so the control's own must be selected
    // before measuring, and the old one put back before release.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return extent;
}

// A label's or a push button's text shows whole: a label's would wrap, a
// button's be cut.
void ExpectTextFits(HWND dialog, HWND child)
{
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    const std::wstring cls = ClassOf(child);
    // SS_LEFT is zero, so it can only be recognised by comparing the masked type bits; testing for
    // the bit would never succeed.
    const bool label = SameClass(cls, L"Static") && (style & SS_TYPEMASK) == SS_LEFT;
    const bool push = SameClass(cls, L"Button") &&
                      ((style & BS_TYPEMASK) == BS_PUSHBUTTON || (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    const std::wstring text = WindowText(child);
    // Other kinds of control, such as group boxes and radio buttons, are not measured.
    if (!(label || push) || text.empty())
        return;
    SIZE extent = TextExtent(child, text);
    RECT r = ChildRect(dialog, child);
    EXPECT_LE(extent.cx, r.right - r.left) << "the text is " << extent.cx << " pixels wide";
    EXPECT_LE(extent.cy, r.bottom - r.top) << "the text is " << extent.cy << " pixels high";
}

class DialogWindow : public ::testing::TestWithParam<const DialogCase*> {};

TEST_P(DialogWindow, IsBuiltAsTheTemplateSays)
{
    const DialogCase& d = *GetParam();
    OpenDialog dialog(d.id);
    HWND dlg = dialog.get();
    ASSERT_NE(nullptr, dlg) << "CreateDialogParamW failed: " << GetLastError();

    EXPECT_EQ(std::wstring(d.caption), WindowText(dlg));
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_STYLE));
    // Only these bits are compared because the window gains others, such as WS_VISIBLE when shown.
    // The maximise box and sizing border are in the mask to prove that they are absent.
    const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
    EXPECT_EQ(d.style & frame, style & frame);
    EXPECT_EQ(d.exStyle & WS_EX_APPWINDOW, static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_EXSTYLE)) & WS_EX_APPWINDOW);

    RECT client = {};
    GetClientRect(dlg, &client);
    // The template gives the client size, so the comparison leaves out the frame. With x and y at
    // 0, right and bottom are the width and height.
    RECT want = DialogUnitsToPixels(dlg, 0, 0, d.cx, d.cy);
    EXPECT_EQ(want.right, client.right);
    EXPECT_EQ(want.bottom, client.bottom);

    LOGFONTW font = {};
    HFONT hfont = reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0));
    ASSERT_NE(nullptr, hfont);
    ASSERT_GT(GetObjectW(hfont, sizeof(font), &font), 0);
    EXPECT_STREQ(L"MS UI Gothic", font.lfFaceName);
    HDC dc = GetDC(dlg);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(dlg, dc);
    // Points to pixels: at 96 dpi, 9 * 96 / 72 gives 12, so -12 is expected. The minus sign means
    // character height rather than cell height.
    EXPECT_EQ(-MulDiv(9, dpi, 72), font.lfHeight);

    std::vector<int> ids;
    // The dialog manager creates the children in template order, so stepping through the siblings
    // keeps pace with the table.
    HWND child = GetWindow(dlg, GW_CHILD);
    for (size_t i = 0; i < d.controls.size(); ++i, child = GetWindow(child, GW_HWNDNEXT)) {
        SCOPED_TRACE(Label(d, i));
        const ControlCase& c = d.controls[i];
        ASSERT_NE(nullptr, child) << "fewer windows than controls";
        // The id of a static control may come back as -1 or 65535; cut to 16 bits, both are -1.
        // The other ids are small enough not to change.
        EXPECT_EQ(c.id, static_cast<short>(GetDlgCtrlID(child)));
        ids.push_back(static_cast<short>(GetDlgCtrlID(child)));
        EXPECT_TRUE(SameClass(ClassOf(child), c.cls)) << "class";
        // Both are null for a picture, whose window text is then not compared.
        const wchar_t* text = c.windowText ? c.windowText : c.text;
        if (text) {
            EXPECT_EQ(std::wstring(text), WindowText(child));
        }

        RECT got = ChildRect(dlg, child);
        EXPECT_TRUE(got.left >= 0 && got.top >= 0 && got.right <= client.right && got.bottom <= client.bottom)
            << "at " << RectText(got) << ", outside the client area " << RectText(client);
        ExpectTextFits(dlg, child);
        int width = got.right - got.left, height = got.bottom - got.top;
        if (c.sizing == Sizing::ClosedCombo) {
            // The window rectangle covers only the closed box, so it must be lower than the
            // template height of 54 units in pixels.
            EXPECT_LT(height, DialogUnitsToPixels(dlg, 0, 0, c.cx, c.cy).bottom) << "the list is not dropped down";
        } else if (c.image && (c.style & SS_TYPEMASK) == SS_BITMAP) {
            // This bitmap belongs to the control and is not deleted here. The second one, loaded
            // below for comparison, is the test's own and is.
            HBITMAP shown = reinterpret_cast<HBITMAP>(SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0));
            ASSERT_NE(nullptr, shown) << "picture without its bitmap";
            BITMAP bm = {};
            ASSERT_GT(GetObjectW(shown, sizeof(bm), &bm), 0);
            HBITMAP own = static_cast<HBITMAP>(LoadImageW(Self(), MAKEINTRESOURCEW(c.image), IMAGE_BITMAP, 0, 0, 0));
            BITMAP ownBm = {};
            GetObjectW(own, sizeof(ownBm), &ownBm);
            DeleteObject(own);
            EXPECT_EQ(ownBm.bmWidth, bm.bmWidth);
            EXPECT_EQ(ownBm.bmHeight, bm.bmHeight);
            EXPECT_EQ(bm.bmWidth, width);
            EXPECT_EQ(bm.bmHeight, height);
        } else if (c.image) {
            EXPECT_NE(0, SendMessageW(child, STM_GETICON, 0, 0)) << "picture without its icon";
            // The static control loads its icon at the system's icon size and takes that size
            // itself, whatever the template says.
            EXPECT_EQ(GetSystemMetrics(SM_CXICON), width);
            EXPECT_EQ(GetSystemMetrics(SM_CYICON), height);
        }
    }
    // After the last control the walk must have run out of siblings.
    EXPECT_EQ(nullptr, child) << "more windows than controls";
    ExpectUniqueIds(ids);
}

TEST_P(DialogWindow, TabOrderIsTemplateOrderOfTabStops)
{
    const DialogCase& d = *GetParam();
    OpenDialog dialog(d.id);
    HWND dlg = dialog.get();
    ASSERT_NE(nullptr, dlg);
    std::vector<int> want;
    for (const ControlCase& c : d.controls)
        if (c.style & WS_TABSTOP)
            want.push_back(c.id);
    // Guards against a table without tab stops, for which two empty lists could agree.
    ASSERT_FALSE(want.empty());

    // The first tab stop is where the dialog manager puts the focus at start.
    std::vector<int> got;
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    // The walk ends when it comes back to the first item. The size limit allows one item more than
    // expected, so a surplus shows as a difference and a chain that never returns to the start
    // cannot loop forever.
    for (HWND h = first; h && got.size() <= want.size();) {
        got.push_back(GetDlgCtrlID(h));
        h = GetNextDlgTabItem(dlg, h, FALSE);
        if (h == first)
            break;
    }
    EXPECT_EQ(want, got);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogWindow, ::testing::Values(&MainDialog(), &AboutBox()),
                         [](const auto& info) { return std::string(info.param->name); });

// --- The main dialog's labels: each stands on its field's row, ends before
// the field begins and shows its text whole.

struct FieldLabelCase {
    const char* name;
    // The label is found by this text, because all labels share IDC_STATIC.
    const wchar_t* text;
    int field;
};

class FieldLabel : public ::testing::TestWithParam<FieldLabelCase> {};

TEST_P(FieldLabel, StandsBeforeItsField)
{
    const FieldLabelCase& c = GetParam();
    OpenDialog dialog(IDD_ZENTROVA_DIALOG);
    HWND dlg = dialog.get();
    ASSERT_NE(nullptr, dlg);
    HWND label = FindWindowExW(dlg, nullptr, L"Static", c.text);
    ASSERT_NE(nullptr, label) << "no label";
    HWND field = GetDlgItem(dlg, c.field);
    ASSERT_NE(nullptr, field);
    RECT l = ChildRect(dlg, label), f = ChildRect(dlg, field);
    // The label may touch the field but not overlap it. The ID label ends at 25 + 11 = 36 units
    // and its field begins at 55.
    EXPECT_LE(l.right, f.left) << "label " << RectText(l) << ", field " << RectText(f);
    // Comparing the label's middle lets a low label stand beside a higher field: the ID label
    // covers 131 to 139 units, and its middle, 135, lies within the field's 128 to 142.
    const LONG middle = (l.top + l.bottom) / 2;
    EXPECT_TRUE(middle >= f.top && middle < f.bottom) << "label " << RectText(l) << ", field " << RectText(f);
    EXPECT_LE(TextExtent(label, c.text).cx, l.right - l.left) << "the text does not show whole";
}

const FieldLabelCase kFieldLabels[] = {
    {"IpAddress", L"IPアドレス：", IDC_IP_ADDRESS},
    {"LoginId", L"ID：", IDC_LOGIN_ID},
    {"Password", L"パスワード：", IDC_PASSWORD},
};
INSTANTIATE_TEST_SUITE_P(MainDialog, FieldLabel, ::testing::ValuesIn(kFieldLabels),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The port buttons.

class PortButtons : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(nullptr, dialog_.get()); }
    // n runs from 1 to 24; a number outside would reach another control or none.
    HWND Port(int n) const { return GetDlgItem(dialog_.get(), IDC_PORT1 + n - 1); }

    // Each test gets a new fixture and so a fresh dialog, which means that clicks in one test do
    // not carry over to another.
    OpenDialog dialog_{IDD_ZENTROVA_DIALOG};
};

TEST_F(PortButtons, FormOneRadioGroupOfTwentyFour)
{
    HWND dlg = dialog_.get();
    // The group runs from Port1 to Port24 and wraps around within them.
    EXPECT_EQ(Port(1), GetNextDlgGroupItem(dlg, Port(24), FALSE));
    // TRUE asks for the previous item, so from Port1 the search must wrap back to Port24.
    EXPECT_EQ(Port(24), GetNextDlgGroupItem(dlg, Port(1), TRUE));
    for (int n = 1; n < 24; ++n)
        EXPECT_EQ(Port(n + 1), GetNextDlgGroupItem(dlg, Port(n), FALSE)) << "after Port" << n;
}

TEST_F(PortButtons, ClickingOneUnchecksTheOthers)
{
    // The order makes both ends and two neighbours take over from one another: 24 must clear 1,
    // and 10 must clear 9.
    for (int chosen : {1, 24, 9, 10}) {
        SCOPED_TRACE("Port" + std::to_string(chosen));
        // The dialog procedure does nothing with the click. The buttons clear each other by
        // themselves, which needs both the automatic radio style and the unbroken group.
        SendMessageW(Port(chosen), BM_CLICK, 0, 0);
        for (int n = 1; n <= 24; ++n)
            EXPECT_EQ(n == chosen ? BST_CHECKED : BST_UNCHECKED, SendMessageW(Port(n), BM_GETCHECK, 0, 0))
                << "Port" << n;
    }
}

}  // namespace
