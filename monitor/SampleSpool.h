// Every sample since the monitor opened, as CSV lines in a temporary file that
// the system deletes when the spool is destroyed (the window destroys it when
// it closes) or the process ends: "CSV保存..." writes the whole run, while the
// monitor's memory stays flat however long it runs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "ScopedHandle.h"

namespace monitor {

class CSampleSpool {
public:
    // Makes the file in the temporary folder; without it Ready() is false
    // and Append does nothing.
    CSampleSpool();
    CSampleSpool(const CSampleSpool&) = delete;
    CSampleSpool& operator=(const CSampleSpool&) = delete;

    bool Ready() const { return static_cast<bool>(m_file); }
    // Adds one CSV line; a line that cannot be written makes the spool not
    // ready, so that a save never passes off a gap as the whole run.
    void Append(const std::string& line);
    uint64_t Lines() const { return m_lines; }

    // Writes `leading` and then, when ready, every line so far into a new
    // file at `path`.
    bool SaveAs(const wchar_t* path, const std::string& leading);

private:
    base::ScopedFileHandle m_file;
    uint64_t m_lines = 0;
};

}  // namespace monitor
