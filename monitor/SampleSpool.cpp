#include "SampleSpool.h"

#include <vector>

namespace monitor {

namespace {

bool WriteAll(HANDLE file, const char* data, size_t size)
{
    while (size > 0) {
        // At most 1 MiB per call, so the size fits a DWORD; a short write continues from where it
        // stopped.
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
    m_file.reset(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    // GetTempFileNameW has already created the file, so it must be removed when it cannot be
    // opened.
    if (!m_file)
        DeleteFileW(path);
}

void CSampleSpool::Append(const std::string& line)
{
    if (!Ready())
        return;
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(m_file.get(), end, nullptr, FILE_END) || !WriteAll(m_file.get(), line.data(), line.size())) {
        m_file.reset();
        return;
    }
    ++m_lines;
}

bool CSampleSpool::SaveAs(const wchar_t* path, const std::string& leading)
{
    base::ScopedFileHandle out(
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out)
        return false;
    bool ok = WriteAll(out.get(), leading.data(), leading.size());
    LARGE_INTEGER start{};
    ok = ok && (!Ready() || SetFilePointerEx(m_file.get(), start, nullptr, FILE_BEGIN));
    std::vector<char> buffer(64 * 1024);
    while (ok && Ready()) {
        DWORD got = 0;
        ok = ReadFile(m_file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != FALSE;
        if (!ok || got == 0)
            break;
        ok = WriteAll(out.get(), buffer.data(), got);
    }
    // Closed before the delete below, and checked: the last writes may fail here.
    ok = out.close() && ok;
    if (!ok)
        DeleteFileW(path);
    return ok;
}

}  // namespace monitor
