// The endpoint's pages (a table of path, content type and the source of the
// text) and the bytes of the answer to one request head. Plain C++ without
// Windows headers: the native tree tests it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "HttpRequestHead.h"

namespace agent {

struct Page {
    std::string path;  // "/metrics"
    std::string contentType;
    std::function<std::string()> source;  // called for each GET or HEAD of the path
    std::string fields;                   // more header lines of its answers, each with its CRLF
};

struct Answer {
    std::string bytes;   // status line, fields and body
    bool close = false;  // the connection is closed once the bytes are written
};

// GET and HEAD of a page get 200 (HEAD without the body); every other path
// or method 404; a refused head its status (400, 431, 505), closing.
Answer AnswerRequest(const RequestHead& head, const std::vector<Page>& pages);

// 408 for a head that did not arrive within its deadline, closing.
Answer TimedOutAnswer();

}  // namespace agent
