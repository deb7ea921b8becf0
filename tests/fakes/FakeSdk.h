// Access to the recording fake HCNetSDK.dll that sits beside the test binary.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

#include "FakeSdkControl.h"

// Loads the fake by full path. If the code under test loads the same file, both share one module
// and its globals, which is how the script set here reaches that code.
class FakeSdk {
public:
    FakeSdk()
    {
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        *(wcsrchr(path, L'\\') + 1) = L'\0';
        // The path was cut after its last backslash, so the folder keeps it: "C:\t\a.exe" gives
        // "C:\t\", and a file name can be appended directly.
        m_folder = path;
        m_module = LoadLibraryW((m_folder + L"HCNetSDK.dll").c_str());
        if (!m_module)
            return;
        m_reset = reinterpret_cast<PFN_Fake_Reset>(reinterpret_cast<void*>(GetProcAddress(m_module, "Fake_Reset")));
        m_script = reinterpret_cast<PFN_Fake_Script>(reinterpret_cast<void*>(GetProcAddress(m_module, "Fake_Script")));
        m_count =
            reinterpret_cast<PFN_Fake_CallCount>(reinterpret_cast<void*>(GetProcAddress(m_module, "Fake_CallCount")));
        m_call = reinterpret_cast<PFN_Fake_Call>(reinterpret_cast<void*>(GetProcAddress(m_module, "Fake_Call")));
        m_holding =
            reinterpret_cast<PFN_Fake_Holding>(reinterpret_cast<void*>(GetProcAddress(m_module, "Fake_Holding")));
        // The module may still be loaded from an earlier user, with its script and calls; each
        // FakeSdk starts from a clean state.
        if (m_reset)
            m_reset();
    }
    ~FakeSdk()
    {
        if (m_module)
            FreeLibrary(m_module);
    }

    // Must be true before Script, CallCount or Call is used, as they call through their pointers
    // unchecked. Fake_Holding is not required: Holding gives 0 without it.
    bool Loaded() const { return m_module && m_reset && m_script && m_count && m_call; }
    // Refers to the library's own global, so it must not be kept beyond the life of this object.
    FakeScript& Script() { return *m_script(); }
    size_t CallCount() const { return m_count(); }
    const FakeCall& Call(size_t i) const { return *m_call(i); }
    // The newest recorded call of that kind, or nullptr.
    const FakeCall* LastCallOf(FakeCallKind kind) const
    {
        // Compares before it decrements, so an unsigned index works: a count of 3 visits 2, 1, 0,
        // and a count of 0 ends at once.
        for (size_t i = CallCount(); i-- > 0;)
            if (Call(i).kind == kind)
                return &Call(i);
        return nullptr;
    }
    const std::wstring& Folder() const { return m_folder; }

    // A folder without HCNetSDK.dll, for pointing the loader at a missing library.
    static std::wstring FolderWithoutLibrary()
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::wstring empty = std::wstring(temp) + L"zentrova-no-sdk\\";
        // The result is not needed: after the first run the folder exists already and the call
        // fails harmlessly.
        CreateDirectoryW(empty.c_str(), nullptr);
        return empty;
    }
    long Holding() const { return m_holding ? m_holding() : 0; }
    // The status answer of port 1-8 (the others keep the common answer).
    void SetPortAnswer(int port, const std::string& answer)
    {
        // Cuts the answer to the 1024 bytes of a slot. The port must be 1-8, as it is used as an
        // index unchecked. An empty answer sets length 0, which brings back the common answer.
        size_t n = answer.size() < sizeof(Script().portAnswers[0]) ? answer.size() : sizeof(Script().portAnswers[0]);
        memcpy(Script().portAnswers[port - 1], answer.data(), n);
        Script().portAnswerLengths[port - 1] = n;
    }

    // Sets the error the fake reports: message in code page 932 from UTF-16.
    void SetError(uint32_t code, const wchar_t* message)
    {
        Script().lastError = code;
        // The length of -1 converts the terminator too, so a shorter message does not keep the
        // tail of a longer one.
        WideCharToMultiByte(932, 0, message, -1, Script().errorMessage, sizeof(Script().errorMessage), nullptr,
                            nullptr);
    }
    void SetAnswer(const std::string& answer)
    {
        size_t n = answer.size() < sizeof(Script().answer) ? answer.size() : sizeof(Script().answer);
        memcpy(Script().answer, answer.data(), n);
        Script().answerLength = n;
    }

private:
    HMODULE m_module = nullptr;
    std::wstring m_folder;
    PFN_Fake_Reset m_reset = nullptr;
    PFN_Fake_Script m_script = nullptr;
    PFN_Fake_CallCount m_count = nullptr;
    PFN_Fake_Call m_call = nullptr;
    PFN_Fake_Holding m_holding = nullptr;
};
