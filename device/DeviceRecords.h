// The device client's byte-level pieces: the request texts of the two port
// commands, the filling of the library's records, and the texts of the
// failures it reports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HCNetSDK.h"

namespace device {

constexpr size_t kRequestSize = 256;
constexpr size_t kBodySize = 1024;
// The library writes at most this much; one more byte always stays zero.
constexpr uint32_t kAnswerCapacity = 4096;
constexpr size_t kErrorTextSize = 256;

// Zeroes `request` and formats the status query of `port` into it.
void FormatStatusRequest(char* request, size_t size, int32_t port);
// Zeroes `request` and puts the restart request into it; formats the
// restart body of `port`, which carries the port number.
void FormatRestartRequest(char* request, size_t size, char* body, size_t bodySize, int32_t port);

// Zeroes both exchange records and the answer buffer (capacity + 1 bytes),
// then points the records at the request, the body (none when null) and the
// answer buffer.
void PrepareExchange(SdkXmlInput& input, SdkXmlOutput& output, const char* request, const char* body, char* answer,
                     uint32_t capacity);

// Why a login value cannot go into its field of the login record.
enum class LoginFieldProblem { kNone, kTooLong, kUnrepresentable };

// Copies one value, already converted to code page 932 (`converted` false
// when that failed), into its zero-terminated field. Nothing is cut: a value
// that does not fit is refused.
LoginFieldProblem FillLoginField(char* field, size_t fieldSize, const char* value, bool converted);

// The operator's text for a refused login value; `what` names the value.
void FormatLoginFieldProblem(LoginFieldProblem problem, const wchar_t* what, size_t fieldSize, wchar_t* text,
                             size_t textSize);

// "message(code)" in kErrorTextSize units; a message too long is cut so that
// the code always shows.
void FormatLibraryError(const wchar_t* message, int32_t code, wchar_t* text);

}  // namespace device
