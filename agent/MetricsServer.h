// The metrics endpoint: GET /metrics on the Listen address, nothing else
// (404). Each scrape writes the snapshots it is given at that moment; it
// never waits on a switch.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace agent {

class CMetricsServer {
public:
    // Called on the server's threads for each scrape: the exposition's text.
    using Source = std::function<std::string()>;

    explicit CMetricsServer(Source source);
    ~CMetricsServer();
    CMetricsServer(const CMetricsServer&) = delete;
    CMetricsServer& operator=(const CMetricsServer&) = delete;

    // Binds to the address and starts answering; false when the address
    // cannot be bound (taken, or not the machine's).
    bool Start(const std::string& address, int port);
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::thread m_thread;
};

}  // namespace agent
