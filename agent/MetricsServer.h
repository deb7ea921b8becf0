// The metrics endpoint: GET /metrics on the Listen address, nothing else
// (404). Each scrape writes the snapshots it is given at that moment; it
// never waits on a switch. One thread owns every connection on non-blocking
// sockets, under the limits of ConnectionGuard.h, so no client can hold it.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HttpAnswer.h"

namespace agent {

class CMetricsServer {
public:
    // Called on the server's thread for each scrape: the exposition's text.
    using Source = std::function<std::string()>;

    // Serves `source` at /metrics.
    explicit CMetricsServer(Source source);
    // Serves each page of the table.
    explicit CMetricsServer(std::vector<Page> pages);
    ~CMetricsServer();
    CMetricsServer(const CMetricsServer&) = delete;
    CMetricsServer& operator=(const CMetricsServer&) = delete;

    // Binds to the address and starts answering; false when the address
    // cannot be bound (taken, or not the machine's).
    bool Start(const std::string& address, int port);
    // Ends the thread at once and closes every connection.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::thread m_thread;
};

}  // namespace agent
