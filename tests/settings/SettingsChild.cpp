// A stand-in for Zentrova.exe in the settings tests: the tests copy it into a
// temporary folder under the name Zentrova.exe and start it from another
// working directory, so that the store finds its file through the real
// executable path. It prints nothing (the arguments hold test passwords).
//
//   settings_child write  <ip> <id> <password>   writes the three values
//   settings_child expect <ip> <id> <password>   reads them with the main
//       dialog's defaults ("127.0.0.232", "admin", the default password)
//
// Exit code: 0 when all three succeeded; else bit 0, 1, 2 set for the IP
// address, login ID and password that failed or differed; bit 3 when the
// store found no path; 64 for a wrong command line.
#include "IniSettings.h"

#include <shellapi.h>

#include <cwchar>

namespace {

constexpr wchar_t kSection[] = L"PoE_HUB";
constexpr const wchar_t* kKeys[3] = {L"IP_Address", L"Login_ID", L"Login_Passwd"};
constexpr int kUsage = 64;
constexpr int kNoPath = 8;

int Run(int argc, wchar_t** argv)
{
    if (argc != 5)
        return kUsage;
    const bool write = std::wcscmp(argv[1], L"write") == 0;
    if (!write && std::wcscmp(argv[1], L"expect") != 0)
        return kUsage;

    settings::CIniSettings store;
    int failed = store.IniPath()[0] == L'\0' ? kNoPath : 0;
    for (int i = 0; i < 3; ++i) {
        const wchar_t* wanted = argv[2 + i];
        if (write) {
            if (!store.WriteString(kSection, kKeys[i], wanted))
                failed |= 1 << i;
            continue;
        }
        const wchar_t* defaultValue = i == 0 ? L"127.0.0.232" : i == 1 ? L"admin" : store.DefaultPassword();
        store.ReadString(kSection, kKeys[i], defaultValue);
        if (std::wcscmp(store.Value(), wanted) != 0)
            failed |= 1 << i;
    }
    return failed;
}

}  // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr)
        return kUsage;
    const int result = Run(argc, argv);
    LocalFree(argv);
    return result;
}
