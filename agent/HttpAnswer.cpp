/*
 * Turns a parsed request head into the full bytes of an answer. AnswerRequest sends refused heads
 * to Refusal, looks the path of a GET or HEAD up in the page table and falls back to 404;
 * TimedOutAnswer covers a head that came too late. Each answer is put together in MakeAnswer,
 * which keeps the close flag and the Connection field in step.
 */
#include "HttpAnswer.h"

namespace agent {

namespace {

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 431:
        return "Request Header Fields Too Large";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

Answer MakeAnswer(int status, const std::string& contentType, const std::string& body, bool withBody, bool close,
                  const std::string& fields = std::string())
{
    Answer answer;
    answer.close = close;
    answer.bytes.reserve(160 + fields.size() + (withBody ? body.size() : 0));
    answer.bytes += "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    answer.bytes += "Content-Type: " + contentType + "\r\n";
    // HEAD gets the length the GET's body would have.
    answer.bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // Each of these lines needs its own CRLF, or the Connection field would run into it.
    answer.bytes += fields;
    answer.bytes += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (withBody)
        answer.bytes += body;
    return answer;
}

Answer Refusal(int status, const char* text)
{
    // A refused head carries no method, so the text is sent even to a HEAD.
    return MakeAnswer(status, "text/plain", text, true, true);
}

}  // namespace

Answer AnswerRequest(const RequestHead& head, const std::vector<Page>& pages)
{
    switch (head.state) {
    case HeadState::kComplete:
        break;
    case HeadState::kTooLarge:
        return Refusal(431, "request head too large\n");
    case HeadState::kVersionRefused:
        return Refusal(505, "HTTP/1.x only\n");
    case HeadState::kBad:
    case HeadState::kIncomplete:
        return Refusal(400, "bad request\n");
    }
    const bool get = head.method == "GET";
    const bool headOnly = head.method == "HEAD";
    if (get || headOnly) {
        // The first page with exactly this path wins; "/metrics/" does not match "/metrics".
        for (const Page& page : pages)
            if (page.path == head.path)
                return MakeAnswer(200, page.contentType, page.source(), get, !head.keepAlive, page.fields);
    }
    return MakeAnswer(404, "text/plain", "not found\n", !headOnly, !head.keepAlive);
}

Answer TimedOutAnswer()
{
    return Refusal(408, "request head timed out\n");
}

}  // namespace agent
