// Which device each port is bound to, kept in the system root.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/types.h"

namespace port {

enum class DeviceKind { None, Usblp, File, SimInProcess, SimSocket };

struct DeviceAddress {
  DeviceKind kind = DeviceKind::None;
  std::string path;  // device node, output file or socket; empty for the in-process printer
};

// Shared with the spooler, which checks addresses and compares port names the same way.
// false (with a reason) for an address that names no device we know.
PLATFORM_API bool ParseDeviceAddress(const std::string& uri, DeviceAddress* out, std::string* error);
bool IsBidirectional(DeviceKind kind);
bool PortNeedsBidirectional(const std::string& portName);
PLATFORM_API bool SamePortName(const std::string& a, const std::string& b);

bool BindPort(const std::string& portName, const std::string& uri, std::string* error);
bool UnbindPort(const std::string& portName);
std::string PortDevice(const std::string& portName);
std::vector<std::pair<std::string, std::string>> ListPorts();

}  // namespace port
