/*
 * Keeps the table that binds port names to device addresses, stored as name and address pairs in
 * one file of the spool folder. Binding checks the name and address first, then reads, edits and
 * rewrites the table under a lock; unbinding takes the same lock. Lookups read the file afresh on
 * each call and do not take the lock. The functions in namespace host forward to those in
 * namespace port.
 */
#include "platform/port/port_config.h"

#include <cctype>

#include "host/port.h"
#include "host/system_root.h"
#include "platform/port/record_file.h"

namespace port {
namespace {

std::string ConfigPath() { return host::RootFolderPath(host::RootFolder::Spool) + "/ports.txt"; }
std::string LockPath() { return host::RootFolderPath(host::RootFolder::Spool) + "/ports.lock"; }

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool ValidPortName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  // The bytes are read as unsigned so that those from 0x80 up, as in UTF-8 names, pass; as
  // negative values they would fail the test for control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

bool SamePortName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Goes by the first three letters in either case: "usb001" counts, "LPT1" does not.
bool PortNeedsBidirectional(const std::string& portName) {
  return portName.size() >= 3 && SamePortName(portName.substr(0, 3), "USB");
}

bool IsBidirectional(DeviceKind kind) {
  return kind == DeviceKind::Usblp || kind == DeviceKind::SimInProcess || kind == DeviceKind::SimSocket;
}

// The kind is set only once the path has passed, so after a failure *out has its default kind,
// though its path may hold the rejected text.
bool ParseDeviceAddress(const std::string& uri, DeviceAddress* out, std::string* error) {
  *out = DeviceAddress{};
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  auto absolutePath = [](const std::string& p) { return !p.empty() && p[0] == '/'; };
  // Compared whole, so "sim:unix:/run/s" goes on to the next test and "sim:x" ends as an unknown
  // address.
  if (uri == "sim:") {
    out->kind = DeviceKind::SimInProcess;
    return true;
  }
  if (StartsWith(uri, "sim:unix:")) {
    // 9 is the length of "sim:unix:"; the other prefixes are cut off the same way and must keep
    // their counts in step.
    out->path = uri.substr(9);
    if (!absolutePath(out->path)) return fail("sim:unix: needs the absolute path of the server's socket");
    out->kind = DeviceKind::SimSocket;
    return true;
  }
  if (StartsWith(uri, "usblp:")) {
    out->path = uri.substr(6);
    if (!absolutePath(out->path)) return fail("usblp: needs the absolute path of the device node");
    out->kind = DeviceKind::Usblp;
    return true;
  }
  if (StartsWith(uri, "file:")) {
    out->path = uri.substr(5);
    if (!absolutePath(out->path)) return fail("file: needs an absolute path");
    out->kind = DeviceKind::File;
    return true;
  }
  return fail("unknown device address (usblp:, file:, sim: or sim:unix:)");
}

bool BindPort(const std::string& portName, const std::string& uri, std::string* error) {
  if (!ValidPortName(portName)) {
    if (error) *error = "invalid port name";
    return false;
  }
  DeviceAddress address;
  if (!ParseDeviceAddress(uri, &address, error)) return false;
  if (PortNeedsBidirectional(portName) && !IsBidirectional(address.kind)) {
    if (error) *error = "a USB port needs a device that answers (usblp:, sim: or sim:unix:)";
    return false;
  }
  if (!recfile::MakeDirectories(host::RootFolderPath(host::RootFolder::Spool))) {
    if (error) *error = "cannot create the spool folder";
    return false;
  }
  // Held from the read to the write. Otherwise two processes binding different ports could both
  // start from the same table, and the later write would drop the other's entry.
  recfile::Lock lock(LockPath());
  recfile::Fields fields;
  recfile::Read(ConfigPath(), &fields);
  bool replaced = false;
  // A rebound port keeps its place and its first spelling: binding "usb001" when "USB001" is
  // listed changes only the address.
  for (auto& [name, device] : fields)
    if (SamePortName(name, portName)) {
      device = uri;
      replaced = true;
    }
  if (!replaced) fields.emplace_back(portName, uri);
  if (!recfile::WriteAtomic(ConfigPath(), fields)) {
    if (error) *error = "cannot write the port table";
    return false;
  }
  return true;
}

bool UnbindPort(const std::string& portName) {
  recfile::Lock lock(LockPath());
  recfile::Fields fields;
  if (!recfile::Read(ConfigPath(), &fields)) return false;
  recfile::Fields kept;
  for (auto& entry : fields)
    if (!SamePortName(entry.first, portName)) kept.push_back(entry);
  // Equal sizes mean no entry matched, so the table is left unwritten and the caller gets false.
  if (kept.size() == fields.size()) return false;
  return recfile::WriteAtomic(ConfigPath(), kept);
}

std::string PortDevice(const std::string& portName) {
  recfile::Fields fields;
  recfile::Read(ConfigPath(), &fields);
  for (const auto& [name, device] : fields)
    if (SamePortName(name, portName)) return device;
  // An empty string means the port is not bound.
  return {};
}

std::vector<std::pair<std::string, std::string>> ListPorts() {
  recfile::Fields fields;
  recfile::Read(ConfigPath(), &fields);
  return fields;
}

}  // namespace port

namespace host {

bool BindPort(const std::string& port, const std::string& deviceUri, std::string* error) {
  // The parameter named port does not hide the namespace here, because a name before :: is looked
  // up only among namespaces and types.
  return port::BindPort(port, deviceUri, error);
}
bool UnbindPort(const std::string& port) { return port::UnbindPort(port); }
std::string PortDevice(const std::string& port) { return port::PortDevice(port); }
bool SamePortName(const std::string& a, const std::string& b) { return port::SamePortName(a, b); }
std::vector<std::pair<std::string, std::string>> ListPorts() { return port::ListPorts(); }

}  // namespace host
