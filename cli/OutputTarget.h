// Where a command's output goes: standard output, or the file of --output,
// which is written beside its place and put there whole at the end, so that
// a reader never finds it half-written and a failed command leaves it as it
// was.
#pragma once

#include <windows.h>

#include <string>

#include "Encoding.h"
#include "ScopedHandle.h"

namespace cli {

class COutputTarget {
public:
    // Standard output (nothing at all when `quiet`) when `path` (UTF-8) is
    // empty, else that file. `json`: characters the encoding cannot hold
    // become \u escapes instead of "?".
    COutputTarget(const std::string& path, Encoding encoding, bool quiet, bool json);
    COutputTarget(const COutputTarget&) = delete;
    COutputTarget& operator=(const COutputTarget&) = delete;
    // A file not finished: the copy beside is removed, the file left as it was.
    ~COutputTarget();

    // For a file: makes the new copy beside it. False, after the one line on
    // standard error, when it cannot.
    bool Open();
    // False, after the one line on standard error, when not all was written.
    bool Write(const std::string& utf8);
    // For a file that was written to: puts it in place of the old one. False
    // after the one line; true when there is nothing to do.
    bool Finish();

private:
    void ReportFailure() const;

    std::wstring m_path;  // empty: standard output
    std::string m_shownPath;
    std::wstring m_fresh;  // the copy beside it
    base::ScopedFileHandle m_file;
    Encoding m_encoding;
    bool m_quiet;
    bool m_json;
    bool m_written = false;
    bool m_failed = false;  // a write failed: the file is never put in place
};

// The one line for an output that cannot be written (exit kExitOutputFailed);
// if standard error cannot be written either, nothing more is tried.
void ReportOutputFailure();

}  // namespace cli
