// set-password and another holder of the configuration's lock: the real
// zentrova-agent.exe (named by ZENTROVA_AGENT_EXE) started while this test
// holds the lock says that it waits, reads the file only once the lock is
// free, and so keeps the change the holder made meanwhile.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ConfigReplace.h"
#include "Console.h"
#include "ExeFolder.h"
#include "ScopedHandle.h"
#include "UserLanguage.h"
#include "Utf8.h"

namespace {

constexpr char kConfig[] = "; 現場\r\n[Switch a]\r\nAddress=127.0.0.1\r\nLogin_Passwd=old ; replaced\r\n\r\n"
                           "[Switch b]\r\nAddress=127.0.0.2\r\nPort3.Name=before\r\n";

std::string ReadAll(HANDLE file)
{
    std::string bytes;
    char chunk[512];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    return bytes;
}

std::string ReadFileBytes(const std::wstring& path)
{
    const base::ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return file ? ReadAll(file.get()) : std::string();
}

// Bytes in a code page, as UTF-8.
std::string FromCodePage(const std::string& bytes, UINT codePage)
{
    const int units = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(units > 0 ? static_cast<size_t>(units) : 0, L'\0');
    if (units > 0)
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], units);
    return utf8::FromWide(wide);
}

// A pipe whose `child` end the started program inherits.
struct Pipe {
    base::ScopedHandle read;
    base::ScopedHandle write;
};

Pipe MakePipe(bool childReads)
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    EXPECT_TRUE(CreatePipe(&read, &write, &inherit, 0));
    SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
    return {base::ScopedHandle(read), base::ScopedHandle(write)};
}

TEST(ConfigLockTest, SetPasswordWaitsForTheHolderAndKeepsItsChange)
{
    const char* exe = std::getenv("ZENTROVA_AGENT_EXE");
    ASSERT_NE(exe, nullptr) << "ZENTROVA_AGENT_EXE names zentrova-agent.exe";
    const std::wstring folder = base::ExeFolder() + L"config-lock-case\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"Zentrova.agent.ini";
    {
        const base::ScopedFileHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        ASSERT_TRUE(file && WriteFile(file.get(), kConfig, sizeof(kConfig) - 1, &written, nullptr));
    }

    std::optional<agent::CConfigLock> held(std::in_place);
    std::string problem;
    ASSERT_TRUE(held->Take(path, "the test's file", problem)) << problem;

    Pipe input = MakePipe(true);
    Pipe errors = MakePipe(false);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.read.get();
    startup.hStdOutput = errors.write.get();
    startup.hStdError = errors.write.get();
    std::wstring command = L"\"" + utf8::ToWide(exe) + L"\" set-password a --config \"" + path + L"\"";
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started))
        << GetLastError();
    const base::ScopedHandle process(started.hProcess);
    const base::ScopedHandle thread(started.hThread);
    input.read.reset();
    errors.write.reset();
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(input.write.get(), "Pw-lock-1\n", 10, &written, nullptr));
    input.write.reset();

    // Its first line on standard error says it waits; were it not to wait, it
    // would end and the pipe would end without that line.
    std::string said;
    char c = 0;
    DWORD read = 0;
    while (said.find('\n') == std::string::npos && ReadFile(errors.read.get(), &c, 1, &read, nullptr) && read == 1)
        said += c;
    // Redirected, in the console's code page; the test's user is the agent's.
    const std::string line = FromCodePage(said, base::ShellCodePage());
    const char* waiting = base::InUserLanguage("別の set-password が ", "waiting for another set-password to finish");
    ASSERT_NE(line.find(waiting), std::string::npos) << "it said: " << line;

    // The holder's own change, made while the other run waits.
    std::string changed = kConfig;
    changed.replace(changed.find("before"), 6, "after");
    DWORD error = 0;
    ASSERT_TRUE(agent::ReplaceWholeFile(path, changed, error)) << error;
    held.reset();

    said += ReadAll(errors.read.get());
    ASSERT_EQ(WaitForSingleObject(process.get(), INFINITE), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 0u) << said;
    EXPECT_EQ(said.find("Pw-lock-1"), std::string::npos) << "the password was shown";
    const std::string after = ReadFileBytes(path);
    EXPECT_NE(after.find("Port3.Name=after\r\n"), std::string::npos) << "the holder's change was lost:\n" << after;
    EXPECT_NE(after.find("Login_Passwd=DPAPI-MACHINE:"), std::string::npos) << "no password stored:\n" << after;
    EXPECT_NE(after.find(" ; replaced\r\n\r\n[Switch b]"), std::string::npos) << after;
}

}  // namespace
