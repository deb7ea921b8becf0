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
