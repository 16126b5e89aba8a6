// The port monitor's logic behind its MONITOR table, as plain functions returning error codes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/port/device.h"
#include "win/monitor.h"

namespace port {

struct PortHandle {
  std::string name;
  std::unique_ptr<Device> device;
  Timeouts timeouts;
  std::mutex mutex;  // one device operation at a time: the job thread and requests share the port
  int sessions = 0;  // StartDocPort calls not yet ended (a job, or requests while no job runs)
  DWORD jobId = 0;   // the job the device was begun for; 0 for requests
  bool jobWhole = false;  // the spooler said the job was offered whole
};

DWORD OpenPortByName(const std::string& name, PortHandle** out);
PortHandle* LookupPort(HANDLE handle);
DWORD ClosePortHandle(HANDLE handle);
DWORD BeginSession(PortHandle* port, DWORD jobId);  // 0: a request
DWORD EndSession(PortHandle* port);
DWORD WriteToPort(PortHandle* port, const std::uint8_t* data, DWORD size, DWORD* written);
DWORD ReadFromPort(PortHandle* port, std::uint8_t* buffer, DWORD size, DWORD* read);
DWORD DeviceControl(PortHandle* port, DWORD code, std::uint8_t* out, DWORD outSize, DWORD* returned);
void SetDefaultTimeouts(DWORD readMs, DWORD writeMs);

}  // namespace port
