#include "SampleSpool.h"

#include <vector>

namespace {

bool WriteAll(HANDLE file, const char* data, size_t size)
{
    while (size > 0) {
        DWORD chunk = size > 1u << 20 ? 1u << 20 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

CSampleSpool::CSampleSpool()
{
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH || !GetTempFileNameW(folder, L"zpm", 0, path))
        return;
    // Nobody else may open it, and it goes when the handle closes, also
    // when the process ends without closing the monitor.
    m_file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        DeleteFileW(path);
}

CSampleSpool::~CSampleSpool()
{
    if (Ready())
        CloseHandle(m_file);
}

void CSampleSpool::Append(const std::string& line)
{
    if (!Ready())
        return;
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(m_file, end, nullptr, FILE_END) || !WriteAll(m_file, line.data(), line.size())) {
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
        return;
    }
    ++m_lines;
}

bool CSampleSpool::SaveAs(const wchar_t* path, const std::string& leading)
{
    HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    bool ok = WriteAll(out, leading.data(), leading.size());
    LARGE_INTEGER start{};
    ok = ok && (!Ready() || SetFilePointerEx(m_file, start, nullptr, FILE_BEGIN));
    std::vector<char> buffer(64 * 1024);
    while (ok && Ready()) {
        DWORD got = 0;
        ok = ReadFile(m_file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != FALSE;
        if (!ok || got == 0)
            break;
        ok = WriteAll(out, buffer.data(), got);
    }
    ok = CloseHandle(out) && ok;
    if (!ok)
        DeleteFileW(path);
    return ok;
}
