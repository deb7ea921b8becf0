// The connection the window tests open a port monitor with: the recording
// fake library answers whatever address and password it is given.
#pragma once

#include "MonitorWorker.h"

namespace uitest {

inline monitor::MonitorConnection FakeMonitorConnection(int ports)
{
    monitor::MonitorConnection connection;
    connection.address = L"127.0.0.1";
    connection.tcpPort = 8000;
    connection.user = L"admin";
    connection.password = L"pw";
    connection.ports = ports;
    return connection;
}

}  // namespace uitest
