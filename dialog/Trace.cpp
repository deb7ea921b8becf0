/*
 * Sends each text either to the installed handler or, when none is set, to the debugger, never to
 * both.
 */
#include "Trace.h"

#include <windows.h>

namespace dlg {
namespace {
TraceHandler g_traceHandler = nullptr;
}

void Trace(const char* text)
{
    if (g_traceHandler)
        g_traceHandler(text);
    else
        OutputDebugStringA(text);
}

TraceHandler SetTraceHandler(TraceHandler handler)
{
    TraceHandler previous = g_traceHandler;
    g_traceHandler = handler;
    return previous;
}

}  // namespace dlg
