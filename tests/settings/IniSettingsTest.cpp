// The settings store against real files in a fresh temporary folder: most
// cases make a store for a Zentrova.exe path in that folder; the last group
// starts a real copy of an executable there, so that its own path is the source.
#include "IniSettings.h"
#include "ProtectedText.h"

#include "SettingsFiles.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace settings_test;

constexpr wchar_t kSection[] = L"PoE_HUB";
constexpr wchar_t kIp[] = L"IP_Address";
constexpr wchar_t kId[] = L"Login_ID";
constexpr wchar_t kPassword[] = L"Login_Passwd";
// Its 13 units are also the count that the NoPath test expects from ReadString, so a change of
// this address has to change that number too.
constexpr wchar_t kDefaultIp[] = L"127.100.0.232";
constexpr wchar_t kDefaultId[] = L"admin";
// DeliveredDefaultsFile compares this with the defaults file that the build places, so the two
// must change together.
constexpr wchar_t kDefaultPassword[] = L"Rt4082#ke";

// Gives gtest the std::string it takes as the last part of a parameterised test's name. The name
// may hold only ASCII letters, digits and underscores, and must be unique within its suite.
std::string NameOf(const char* name)
{
    return std::string(name);
}

// A temporary folder standing for the executable's folder.
class StoreFolder : public testing::Test {
protected:
    // Must stay the first member: the paths below are initialised from it in order of declaration.
    TempFolder folder;
    // No file is ever created at this path. The store takes only the text of the path, from which
    // it derives the names of the two files beside it.
    const fs::path exe = folder.Path() / L"Zentrova.exe";
    const fs::path ini = folder.Path() / L"Zentrova.ini";
    const fs::path defaults = folder.Path() / L"Zentrova.defaults.ini";

    std::wstring Read(settings::CIniSettings& store, const wchar_t* key, const wchar_t* defaultValue)
    {
        const int count = store.ReadString(kSection, key, defaultValue);
        EXPECT_EQ(static_cast<int>(std::wcslen(store.Value())), count);
        return store.Value();
    }

    // Writes the three values in the main dialog's order; true when all succeeded.
    static bool WriteAll(settings::CIniSettings& store, const wchar_t* ip, const wchar_t* id, const wchar_t* password)
    {
        const BOOL a = store.WriteString(kSection, kIp, ip);
        const BOOL b = store.WriteString(kSection, kId, id);
        const BOOL c = store.WriteString(kSection, kPassword, password);
        return a && b && c;
    }

    // Checks that the file does not hold the password in clear, in any encoding.
    void ExpectNoClearPassword(const std::wstring& password)
    {
        // Looks for the password in two forms, one byte per unit and UTF-16. The first form
        // narrows each unit to a byte, so it suits only ASCII passwords such as the ones used
        // here.
        const std::string bytes = ReadBytes(ini);
        EXPECT_FALSE(Contains(bytes, std::string(password.begin(), password.end())));
        EXPECT_FALSE(Contains(bytes, Utf16Bytes(password)));
    }
};

// ---- The file's path -----------------------------------------------------------

struct PathCase {
    const char* name;
    std::wstring modulePath;
    std::wstring iniPath;
};

class IniPath : public testing::TestWithParam<PathCase> {};

TEST_P(IniPath, IsTheExecutablesPathWithTheEndingIni)
{
    settings::CIniSettings store(GetParam().modulePath.c_str());
    EXPECT_EQ(GetParam().iniPath, std::wstring(store.IniPath()));
}

// 3 units for the drive, 243 for the name and 1 for the last backslash make 247. With the 12 units
// of Zentrova.exe that is 259, which together with the ending zero just fills MAX_PATH (260).
const std::wstring kLongFolder = L"C:\\" + std::wstring(243, L'd') + L"\\";  // 247 units

// Only a dot in the last part of the path starts an ending: D:\v1.2\Zen.trova.exe keeps the dots
// in v1.2 and Zen.trova and loses only .exe. A name without an ending gets .ini appended.
INSTANTIATE_TEST_SUITE_P(
    ModulePaths, IniPath,
    testing::Values(PathCase{"DriveAndFolder", L"C:\\Tools\\Zentrova.exe", L"C:\\Tools\\Zentrova.ini"},
                    PathCase{"DotsInNames", L"D:\\v1.2\\Zen.trova.exe", L"D:\\v1.2\\Zen.trova.ini"},
                    PathCase{"NetworkShare", L"\\\\server\\share\\tools\\Zentrova.exe",
                             L"\\\\server\\share\\tools\\Zentrova.ini"},
                    PathCase{"NoExtension", L"C:\\Tools\\Zentrova", L"C:\\Tools\\Zentrova.ini"},
                    PathCase{"LongestPath", kLongFolder + L"Zentrova.exe", kLongFolder + L"Zentrova.ini"}),
    [](const testing::TestParamInfo<PathCase>& info) { return NameOf(info.param.name); });

// ---- No path for the executable -------------------------------------------

struct NoPathCase {
    const char* name;
    // A raw pointer, so that a case can pass null. The text must outlive the test run, which holds
    // for literals and for the namespace-scope kTooLongPath.
    const wchar_t* modulePath;
};

class NoPath : public testing::TestWithParam<NoPathCase> {};

const std::wstring kTooLongPath = kLongFolder + L"Zentrova-.exe";  // 260 units: no room for the zero

TEST_P(NoPath, ReadsGiveDefaultsAndWritesDoNothing)
{
    TempFolder work;
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(work.Path().c_str());

    settings::CIniSettings store(GetParam().modulePath);
    EXPECT_STREQ(L"", store.IniPath());

    EXPECT_EQ(13, store.ReadString(kSection, kIp, kDefaultIp));
    EXPECT_STREQ(kDefaultIp, store.Value());
    const std::wstring longDefault(600, L'v');
    EXPECT_EQ(511, store.ReadString(kSection, kId, longDefault.c_str()));
    EXPECT_EQ(longDefault.substr(0, 511), std::wstring(store.Value()));
    EXPECT_EQ(0, store.ReadString(kSection, kPassword, nullptr));
    EXPECT_STREQ(L"", store.DefaultPassword());

    EXPECT_FALSE(store.WriteString(kSection, kIp, L"127.0.0.1"));
    EXPECT_FALSE(store.WriteString(kSection, kPassword, L"Secret-1"));

    // A bare name would have sent the profile service to the Windows folder.
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_FALSE(FileExists(fs::path(windows) / L"ZentrovaNoPath.ini"));
    EXPECT_TRUE(fs::is_empty(work.Path()));
    SetCurrentDirectoryW(previous);
}

// None and Empty give no name at all, BareName has no folder, DriveRelative has a drive but
// depends on that drive's current folder, and CutShort is one unit longer than the longest path
// accepted above.
INSTANTIATE_TEST_SUITE_P(ModulePaths, NoPath,
                         testing::Values(NoPathCase{"None", nullptr}, NoPathCase{"Empty", L""},
                                         NoPathCase{"BareName", L"ZentrovaNoPath.exe"},
                                         NoPathCase{"DriveRelative", L"C:ZentrovaNoPath.exe"},
                                         NoPathCase{"CutShort", kTooLongPath.c_str()}),
                         [](const testing::TestParamInfo<NoPathCase>& info) { return NameOf(info.param.name); });

// ---- Reading files as they are found --------------------------------------

struct ReadCase {
    const char* name;
    std::optional<std::string> file;  // none: no file
    const wchar_t* key;
    const wchar_t* defaultValue;
    std::wstring expected;
};

// WithParamInterface adds only GetParam. TestWithParam would bring in testing::Test a second time,
// next to the one inherited through StoreFolder.
class ReadingFiles : public StoreFolder, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadingFiles, DeliverTheValueOrTheDefault)
{
    const ReadCase& c = GetParam();
    if (c.file)
        WriteBytes(ini, *c.file);
    const std::string before = ReadBytes(ini);

    settings::CIniSettings store(exe.c_str());
    EXPECT_EQ(c.expected, Read(store, c.key, c.defaultValue));

    EXPECT_EQ(c.file.has_value(), FileExists(ini)) << "reading must not create the file";
    EXPECT_EQ(before, ReadBytes(ini)) << "reading must not change the file";
}

// Longer than 65535, so a line length kept in 16 bits would overflow.
const std::string kLongLine(70000, 'x');
// The digit changes at unit 500, so the place of the cut is visible: the first 511 units are 500
// ones and 11 twos, which is kValue511.
const std::string kValue600 = std::string(500, '1') + std::string(100, '2');
const std::wstring kValue511 = std::wstring(500, L'1') + std::wstring(11, L'2');
// Puts control bytes, stray brackets, two overlong lines and an unclosed section header before the
// one good key. The key must still be found under the properly closed header. Uses kLongLine,
// which therefore has to be defined first.
const std::string kGarbageFile = "\x01\x02garbage \xff\xfe\x80 line without equals\r\n"
                                 "==== \t ]]][[ \x7f\r\n" +
                                 kLongLine + "\r\n[PoE_HUB\r\n[PoE_HUB]\r\n" + kLongLine +
                                 "=long\r\nIP_Address=127.20.30.40\r\n\x1a";

// A password without the DPAPI: marker is delivered as it stands, while a marked one that cannot
// be turned back gives the default and never the raw marked text. Names match in any letter case
// and with blanks around them, and a bare line feed ends a line as well. JapaneseLoginId needs 932
// as the active code page.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadingFiles,
    testing::Values(ReadCase{"NoFile", std::nullopt, kIp, kDefaultIp, kDefaultIp},
                    ReadCase{"NoFilePassword", std::nullopt, kPassword, kDefaultPassword, kDefaultPassword},
                    ReadCase{"EmptyFile", "", kId, kDefaultId, kDefaultId},
                    ReadCase{"MissingSection", "[Other]\r\nIP_Address=127.0.0.1\r\n", kIp, kDefaultIp, kDefaultIp},
                    ReadCase{"MissingKey", "[PoE_HUB]\r\nLogin_ID=operator\r\n", kIp, kDefaultIp, kDefaultIp},
                    ReadCase{"LowerCaseNames", "[poe_hub]\r\nip_address=127.1.2.3\r\n", kIp, kDefaultIp, L"127.1.2.3"},
                    ReadCase{"UpperCaseNames", "[POE_HUB]\r\nLOGIN_ID=operator\r\n", kId, kDefaultId, L"operator"},
                    ReadCase{"BlanksAroundNames", "[PoE_HUB]\n  Login_ID  =  operator\n", kId, kDefaultId, L"operator"},
                    ReadCase{"PlainPassword", "[PoE_HUB]\r\nLogin_Passwd=OldPlain#1\r\n", kPassword, kDefaultPassword,
                             L"OldPlain#1"},
                    ReadCase{"PlainPasswordLowerCaseKey", "[PoE_HUB]\r\nlogin_passwd=OldPlain#1\r\n", kPassword,
                             kDefaultPassword, L"OldPlain#1"},
                    ReadCase{"Value600", "[PoE_HUB]\r\nLogin_ID=" + kValue600 + "\r\n", kId, kDefaultId, kValue511},
                    ReadCase{"PlainPassword600", "[PoE_HUB]\r\nLogin_Passwd=" + kValue600 + "\r\n", kPassword,
                             kDefaultPassword, kValue511},
                    ReadCase{"GarbageAndLongLines", kGarbageFile, kIp, kDefaultIp, L"127.20.30.40"},
                    ReadCase{"ProtectedNotBase64", "[PoE_HUB]\r\nLogin_Passwd=DPAPI:not*base64!\r\n", kPassword,
                             kDefaultPassword, kDefaultPassword},
                    ReadCase{"ProtectedMarkerOnly", "[PoE_HUB]\r\nLogin_Passwd=DPAPI:\r\n", kPassword, kDefaultPassword,
                             kDefaultPassword},
                    ReadCase{"ProtectedNotABlob", "[PoE_HUB]\r\nLogin_Passwd=DPAPI:QUJDREVGR0hJSktMTU5PUA==\r\n",
                             kPassword, kDefaultPassword, kDefaultPassword},
                    ReadCase{"JapaneseLoginId", "[PoE_HUB]\r\nLogin_ID=\x8a\xc7\x97\x9d\x8e\xd2\r\n", kId, kDefaultId,
                             L"管理者"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return NameOf(info.param.name); });

TEST_F(StoreFolder, SecondReadLeavesOnlyTheSecondValue)
{
    WriteBytes(ini, "[PoE_HUB]\r\nLogin_ID=" + std::string(400, 'i') + "\r\nIP_Address=127.0.0.7\r\n");
    settings::CIniSettings store(exe.c_str());
    EXPECT_EQ(400, store.ReadString(kSection, kId, kDefaultId));
    EXPECT_EQ(9, store.ReadString(kSection, kIp, kDefaultIp));
    EXPECT_STREQ(L"127.0.0.7", store.Value());
    // Nothing of the first value is left behind the second one's end.
    const wchar_t* value = store.Value();
    for (int i = 9; i < settings::CIniSettings::kValueSize; ++i)
        ASSERT_EQ(L'\0', value[i]) << "at unit " << i;

    // The default may be the store's own last value.
    EXPECT_EQ(9, store.ReadString(kSection, L"Missing", store.Value()));
    EXPECT_STREQ(L"127.0.0.7", store.Value());
}

// ---- Writing ----------------------------------------------------------------

TEST_F(StoreFolder, FirstWriteCreatesSectionAndKeysInOrder)
{
    settings::CIniSettings store(exe.c_str());
    ASSERT_TRUE(WriteAll(store, L"127.0.0.10", L"operator", L"Zx9!Secret"));

    const std::vector<std::string> lines = NonBlankLines(ReadBytes(ini));
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("[PoE_HUB]", lines[0]);
    EXPECT_EQ("IP_Address=127.0.0.10", lines[1]);
    EXPECT_EQ("Login_ID=operator", lines[2]);
    EXPECT_EQ(0u, lines[3].find("Login_Passwd=DPAPI:")) << lines[3];
    ExpectNoClearPassword(L"Zx9!Secret");

    settings::CIniSettings next(exe.c_str());
    EXPECT_EQ(L"127.0.0.10", Read(next, kIp, kDefaultIp));
    EXPECT_EQ(L"operator", Read(next, kId, kDefaultId));
    EXPECT_EQ(L"Zx9!Secret", Read(next, kPassword, kDefaultPassword));
}

TEST_F(StoreFolder, ExistingKeysKeepTheirPlaceAndOtherLinesStay)
{
    WriteBytes(ini, "; written by hand\r\n[Other]\r\nIP_Address=127.1.1.1\r\n[PoE_HUB]\r\nLogin_ID=old\r\n"
                    "Extra=keep\r\n[Last]\r\nx=1\r\n");
    settings::CIniSettings store(exe.c_str());
    ASSERT_TRUE(WriteAll(store, L"127.0.0.2", L"new", L"Pw-2"));

    const std::vector<std::string> lines = NonBlankLines(ReadBytes(ini));
    ASSERT_EQ(10u, lines.size());
    EXPECT_EQ("; written by hand", lines[0]);
    EXPECT_EQ("[Other]", lines[1]);
    EXPECT_EQ("IP_Address=127.1.1.1", lines[2]);
    EXPECT_EQ("[PoE_HUB]", lines[3]);
    EXPECT_EQ("Login_ID=new", lines[4]);
    EXPECT_EQ("Extra=keep", lines[5]);
    EXPECT_EQ("IP_Address=127.0.0.2", lines[6]);
    EXPECT_EQ(0u, lines[7].find("Login_Passwd=DPAPI:")) << lines[7];
    EXPECT_EQ("[Last]", lines[8]);
    EXPECT_EQ("x=1", lines[9]);
}

TEST_F(StoreFolder, PlainPasswordIsDeliveredThenReplacedByItsProtectedForm)
{
    WriteBytes(ini, "[PoE_HUB]\r\nIP_Address=127.0.0.3\r\nLogin_ID=operator\r\nLogin_Passwd=OldPlain#1\r\n");
    settings::CIniSettings store(exe.c_str());
    EXPECT_EQ(L"OldPlain#1", Read(store, kPassword, kDefaultPassword));

    ASSERT_TRUE(WriteAll(store, L"127.0.0.3", L"operator", store.Value()));
    ExpectNoClearPassword(L"OldPlain#1");
    EXPECT_EQ(0u, LineValue(ReadBytes(ini), "Login_Passwd").find("DPAPI:"));
    EXPECT_EQ(L"OldPlain#1", Read(store, kPassword, kDefaultPassword));
}

TEST_F(StoreFolder, PasswordKeyInAnyLetterCaseIsProtected)
{
    const wchar_t* keys[] = {L"LOGIN_PASSWD", L"login_passwd", L" Login_Passwd\t"};
    for (const wchar_t* key : keys) {
        SCOPED_TRACE(testing::Message() << "key of " << std::wcslen(key) << " units");
        settings::CIniSettings store(exe.c_str());
        ASSERT_TRUE(store.WriteString(kSection, key, L"Case#Pw7"));
        ExpectNoClearPassword(L"Case#Pw7");
        EXPECT_EQ(L"Case#Pw7", Read(store, kPassword, kDefaultPassword));
        EXPECT_EQ(L"Case#Pw7", Read(store, key, kDefaultPassword));
    }
}

TEST_F(StoreFolder, DamagedProtectedPasswordGivesTheDefaultAndKeepsTheOtherValues)
{
    {
        settings::CIniSettings store(exe.c_str());
        ASSERT_TRUE(WriteAll(store, L"127.0.0.4", L"operator", L"Good#Pw4"));
    }
    // Change one byte of the encrypted part at the blob's end.
    const std::string bytes = ReadBytes(ini);
    const std::string stored = LineValue(bytes, "Login_Passwd");
    const std::wstring text(stored.begin(), stored.end());
    std::vector<BYTE> blob(settings::kProtectedTextSize);
    DWORD blobSize = 0;
    ASSERT_TRUE(settings::DecodeProtectedText(text.c_str(), blob.data(), settings::kProtectedTextSize, &blobSize));
    blob[blobSize - 8] ^= 0x5A;
    std::vector<wchar_t> damaged(settings::kProtectedTextSize);
    ASSERT_NE(0u, settings::EncodeProtectedText(blob.data(), blobSize, damaged.data(), settings::kProtectedTextSize));
    const std::wstring damagedText(damaged.data());
    std::string edited = bytes;
    edited.replace(edited.find(stored), stored.size(), std::string(damagedText.begin(), damagedText.end()));
    WriteBytes(ini, edited);

    settings::CIniSettings store(exe.c_str());
    EXPECT_EQ(L"127.0.0.4", Read(store, kIp, kDefaultIp));
    EXPECT_EQ(L"operator", Read(store, kId, kDefaultId));
    EXPECT_EQ(kDefaultPassword, Read(store, kPassword, kDefaultPassword));
    EXPECT_EQ(edited, ReadBytes(ini)) << "reading must not repair or remove the value";
}

TEST_F(StoreFolder, JapaneseLoginIdIsStoredInCodePage932)
{
    ASSERT_EQ(932u, GetACP()) << "run under LANG=ja_JP.UTF-8 with the ja_JP.UTF-8 locale generated";
    settings::CIniSettings store(exe.c_str());
    ASSERT_TRUE(WriteAll(store, L"127.0.0.5", L"管理者", L"Pw5"));
    EXPECT_TRUE(Contains(ReadBytes(ini), "\r\nLogin_ID=\x8a\xc7\x97\x9d\x8e\xd2\r\n"));

    settings::CIniSettings next(exe.c_str());
    EXPECT_EQ(L"管理者", Read(next, kId, kDefaultId));
}

TEST_F(StoreFolder, ValueWithALineBreakIsNotWritten)
{
    settings::CIniSettings store(exe.c_str());
    ASSERT_TRUE(store.WriteString(kSection, kIp, L"127.0.0.6"));
    const std::string before = ReadBytes(ini);
    EXPECT_FALSE(store.WriteString(kSection, kId, L"admin\r\nLogin_Passwd=clear"));
    EXPECT_FALSE(store.WriteString(kSection, kId, L"admin\nx=1"));
    EXPECT_EQ(before, ReadBytes(ini));
    // A password is stored protected, so any text is fine for it.
    EXPECT_TRUE(store.WriteString(kSection, kPassword, L"two\r\nlines"));
    EXPECT_EQ(L"two\r\nlines", Read(store, kPassword, kDefaultPassword));
}

// ---- A write that fails ---------------------------------------------------

enum class Obstacle { DirectoryInPlace, FileLockedByAnotherProgram };

struct FailCase {
    const char* name;
    Obstacle obstacle;
};

// Each case puts something at the ini path that keeps it from being opened, then tries a write of
// each of the three values.
class FailingWrite : public StoreFolder, public testing::WithParamInterface<FailCase> {};

TEST_P(FailingWrite, ReturnsZeroAndLeavesTheFileAsItWas)
{
    const std::string old = "[PoE_HUB]\r\nIP_Address=127.9.9.9\r\nLogin_ID=before\r\n";
    HANDLE lock = INVALID_HANDLE_VALUE;
    if (GetParam().obstacle == Obstacle::DirectoryInPlace) {
        fs::create_directory(ini);
    } else {
        WriteBytes(ini, old);
        lock = CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    }

    settings::CIniSettings store(exe.c_str());
    EXPECT_FALSE(store.WriteString(kSection, kIp, L"127.1.1.1"));
    EXPECT_FALSE(store.WriteString(kSection, kId, L"after"));
    EXPECT_FALSE(store.WriteString(kSection, kPassword, L"Pw#fail"));
    // While the file cannot be opened, reads give the defaults.
    EXPECT_EQ(kDefaultIp, Read(store, kIp, kDefaultIp));

    if (lock != INVALID_HANDLE_VALUE) {
        CloseHandle(lock);
        EXPECT_EQ(old, ReadBytes(ini));
        settings::CIniSettings next(exe.c_str());
        EXPECT_EQ(L"127.9.9.9", Read(next, kIp, kDefaultIp));
        EXPECT_EQ(L"before", Read(next, kId, kDefaultId));
        EXPECT_EQ(kDefaultPassword, Read(next, kPassword, kDefaultPassword));
    } else {
        EXPECT_TRUE(fs::is_directory(ini));
        EXPECT_TRUE(fs::is_empty(ini));
    }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, FailingWrite,
                         testing::Values(FailCase{"DirectoryInPlace", Obstacle::DirectoryInPlace},
                                         FailCase{"FileLocked", Obstacle::FileLockedByAnotherProgram}),
                         [](const testing::TestParamInfo<FailCase>& info) { return NameOf(info.param.name); });

// ---- The installation's default password ----------------------------------

struct DefaultsCase {
    const char* name;
    const char* file;  // nullptr: no defaults file
    std::wstring expected;
};

class DefaultsFile : public StoreFolder, public testing::WithParamInterface<DefaultsCase> {};

TEST_P(DefaultsFile, GivesTheDefaultPassword)
{
    const DefaultsCase& c = GetParam();
    if (c.file != nullptr)
        WriteBytes(defaults, c.file);
    const std::string before = ReadBytes(defaults);

    settings::CIniSettings store(exe.c_str());
    EXPECT_EQ(c.expected, std::wstring(store.DefaultPassword()));
    EXPECT_EQ(c.expected, Read(store, kPassword, store.DefaultPassword()));

    // Saving the settings never touches the defaults file.
    ASSERT_TRUE(WriteAll(store, L"127.0.0.8", L"operator", L"Saved#8"));
    EXPECT_EQ(c.file != nullptr, FileExists(defaults));
    EXPECT_EQ(before, ReadBytes(defaults));
    EXPECT_EQ(L"Saved#8", Read(store, kPassword, store.DefaultPassword()));
    EXPECT_EQ(c.expected, std::wstring(store.DefaultPassword()));
}

// Without the file, the section or the key, the default password is empty. The defaults file is
// plain text throughout: a DPAPI: marker is part of the password there, while in the ini file it
// announces a protected value.
INSTANTIATE_TEST_SUITE_P(
    Files, DefaultsFile,
    testing::Values(DefaultsCase{"Present", "[PoE_HUB]\r\nLogin_Passwd=Site#Default1\r\n", L"Site#Default1"},
                    DefaultsCase{"Absent", nullptr, L""},
                    DefaultsCase{"WithoutKey", "; no password here\r\n[PoE_HUB]\r\nLogin_ID=x\r\n", L""},
                    DefaultsCase{"OtherSection", "[Defaults]\r\nLogin_Passwd=elsewhere\r\n", L""},
                    DefaultsCase{"MarkerTakenLiterally", "[PoE_HUB]\r\nLogin_Passwd=DPAPI:QUJD\r\n", L"DPAPI:QUJD"}),
    [](const testing::TestParamInfo<DefaultsCase>& info) { return NameOf(info.param.name); });

TEST(DeliveredDefaultsFile, OffersTheDeliveredPassword)
{
    // The build places it at the top of the build tree, beside Zentrova.exe;
    // the test binaries sit one folder below.
    const fs::path delivered = ModuleFolder().parent_path() / L"Zentrova.defaults.ini";
    ASSERT_TRUE(FileExists(delivered));
    TempFolder folder;
    fs::copy_file(delivered, folder.Path() / L"Zentrova.defaults.ini");

    settings::CIniSettings store((folder.Path() / L"Zentrova.exe").c_str());
    EXPECT_STREQ(kDefaultPassword, store.DefaultPassword());
}

// ---- A real executable, started from elsewhere ----------------------------

class RealExecutable : public testing::Test {
protected:
    TempFolder root;
    const fs::path app = root.Path() / L"app";
    const fs::path work = root.Path() / L"work";
    // The copy is named Zentrova.exe because the names of the ini and defaults files follow from
    // the executable's own path.
    const fs::path exe = app / L"Zentrova.exe";

    void SetUp() override
    {
        fs::create_directory(app);
        fs::create_directory(work);
        // TRUE makes the copy fail if the target exists. A failed ASSERT in SetUp keeps the test
        // body from running without its executable.
        ASSERT_TRUE(CopyFileW((ModuleFolder() / L"settings_child.exe").c_str(), exe.c_str(), TRUE));
    }

    // Starts the copy in the working folder; returns its exit code (-1: not started).
    int Run(const std::wstring& arguments, const fs::path& workingFolder)
    {
        // The path is quoted because the temporary folder may contain blanks. The text is a local,
        // writable string because CreateProcessW may change the buffer it is given.
        std::wstring commandLine = L"\"" + exe.wstring() + L"\" " + arguments;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, workingFolder.c_str(),
                            &startup, &process)) {
            return -1;
        }
        // Waits for a minute at most. If the child is still running then, the code read below is
        // STILL_ACTIVE (259), which matches none of the expected results.
        WaitForSingleObject(process.hProcess, 60000);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return static_cast<int>(code);
    }
};

// Exit code bits of settings_child: 1 address, 2 login ID, 4 password, 8 no path.
TEST_F(RealExecutable, FirstStartGivesTheDefaultsAndCreatesNoFile)
{
    WriteBytes(app / L"Zentrova.defaults.ini", "[PoE_HUB]\r\nLogin_Passwd=Rt4082#ke\r\n");
    EXPECT_EQ(0, Run(L"expect 127.0.0.232 admin Rt4082#ke", work));
    EXPECT_FALSE(FileExists(app / L"Zentrova.ini"));
    EXPECT_FALSE(FileExists(work / L"Zentrova.ini"));

    // With the defaults file gone the next start must expect an empty password, passed as a quoted
    // empty argument. The child therefore takes the default from the file and has none of its own.
    fs::remove(app / L"Zentrova.defaults.ini");
    EXPECT_EQ(0, Run(L"expect 127.0.0.232 admin \"\"", work));
}

TEST_F(RealExecutable, KeepsItsFileBesideTheExecutableWhateverTheWorkingFolder)
{
    // The password holds a blank, hence the quotes. The login ID travels as wide text and reaches
    // the file as code page 932 bytes.
    EXPECT_EQ(0, Run(L"write 127.0.0.9 管理者 \"Run#Pw 9\"", work));
    ASSERT_TRUE(FileExists(app / L"Zentrova.ini"));
    EXPECT_FALSE(FileExists(work / L"Zentrova.ini"));
    const std::string bytes = ReadBytes(app / L"Zentrova.ini");
    EXPECT_EQ("127.0.0.9", LineValue(bytes, "IP_Address"));
    EXPECT_EQ("\x8a\xc7\x97\x9d\x8e\xd2", LineValue(bytes, "Login_ID"));
    EXPECT_FALSE(Contains(bytes, "Run#Pw 9"));
    EXPECT_FALSE(Contains(bytes, Utf16Bytes(L"Run#Pw 9")));

    // Written from work, then read from app and from root: three working folders and one file, the
    // one beside the executable.
    EXPECT_EQ(0, Run(L"expect 127.0.0.9 管理者 \"Run#Pw 9\"", app));
    EXPECT_EQ(0, Run(L"expect 127.0.0.9 管理者 \"Run#Pw 9\"", root.Path()));
    // Exactly 4 means that only the password differs; a wrong address as well would give 1 + 4 =
    // 5. This also shows that the zeros above come from a real comparison.
    EXPECT_EQ(4, Run(L"expect 127.0.0.9 管理者 Other#Pw", work));
}

}  // namespace
