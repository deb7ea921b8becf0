// The debug trace: 8-bit text to the debugger's output. Tests may catch it.
#pragma once

namespace dlg {

using TraceHandler = void (*)(const char* text);

// Writes text (code page 932) to the debug output.
void Trace(const char* text);
TraceHandler SetTraceHandler(TraceHandler handler);

}  // namespace dlg
