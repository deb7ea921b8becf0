// httplib.h brings Winsock's headers, which must come before windows.h.
#include <httplib.h>

#include "MetricsServer.h"
#include "MetricsText.h"

namespace agent {

struct CMetricsServer::Impl {
    httplib::Server server;
};

CMetricsServer::CMetricsServer(Source source) : m_impl(std::make_unique<Impl>())
{
    // Two threads: scrapes are rare and each one takes well under a millisecond.
    m_impl->server.new_task_queue = [] { return new httplib::ThreadPool(2); };
    // The listener looks at its socket every 10 ms on Windows by default: a
    // hundred wake-ups a second for nothing. Stop() closes the socket, which
    // ends the wait at once (measured under Wine: docs/wine.md); the
    // interval only bounds a stop that would not.
    m_impl->server.set_idle_interval(std::chrono::seconds(5));
    // A scraper that keeps its connection (Prometheus does) keeps it for more
    // than five scrapes.
    m_impl->server.set_keep_alive_max_count(1000);
    m_impl->server.Get("/metrics", [source](const httplib::Request&, httplib::Response& response) {
        response.set_content(source(), kMetricsContentType);
    });
    // Any other path or method: 404 with no body worth reading.
    m_impl->server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 405)
            response.status = 404;
        response.set_content("not found\n", "text/plain");
    });
}

CMetricsServer::~CMetricsServer()
{
    Stop();
}

bool CMetricsServer::Start(const std::string& address, int port)
{
    if (!m_impl->server.bind_to_port(address, port))
        return false;
    m_thread = std::thread([this]() { m_impl->server.listen_after_bind(); });
    return true;
}

void CMetricsServer::Stop()
{
    m_impl->server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace agent
