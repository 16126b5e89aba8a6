/*
 * Gives PAPPL the callbacks for two URI schemes, which list card printers and check that a chosen
 * one is present. Listing builds a URI and opening takes it apart again through DevicePath, so
 * both must agree on the prefixes. No handle or other state is kept between calls, so both schemes
 * share the remaining callbacks.
 */
#include "device_schemes.h"

#include <pappl/pappl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace cardipp {
namespace {

constexpr const char* kDeviceId = "MFG:Quilo Tessel;MDL:Card Printer;CMD:QTCARD;";

bool ListSim(pappl_device_cb_t cb, void* data, pappl_deverror_cb_t, void*) {
  return cb("Virtual card printer", "sim:", kDeviceId, data);
}

bool ListUsblp(pappl_device_cb_t cb, void* data, pappl_deverror_cb_t, void*) {
  std::error_code ec;
  // With the error code passed, a missing /dev/usb gives an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/usb", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("lp", 0) != 0) continue;
    const std::string uri = "usblp:" + entry.path().string();
    // A true from the callback ends the listing early; /dev/usb/lp0 is offered as
    // usblp:/dev/usb/lp0.
    if (cb(("Card printer on " + entry.path().string()).c_str(), uri.c_str(), kDeviceId, data)) return true;
  }
  return false;
}

// The path after "sim:unix:" or "usblp:", or "" for the in-process printer.
std::string DevicePath(const char* uri) {
  const std::string text = uri;
  if (text.rfind("sim:unix:", 0) == 0) return text.substr(9);
  if (text.rfind("usblp:", 0) == 0) return text.substr(6);
  return "";
}

bool OpenSim(pappl_device_t* device, const char* uri, const char*) {
  const std::string text = uri;
  if (text == "sim:") return true;
  const std::string path = DevicePath(uri);
  struct stat st {};
  // The socket test must come last, since st is filled in only once stat succeeds.
  if (text.rfind("sim:unix:", 0) != 0 || path.empty() || stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
    papplDeviceError(device, "No virtual card printer is served at '%s'.", path.c_str());
    return false;
  }
  return true;
}

bool OpenUsblp(pappl_device_t* device, const char* uri, const char*) {
  const std::string path = DevicePath(uri);
  // access only tests for write permission, so the port stays free for others.
  if (path.rfind("/dev/usb/lp", 0) != 0 || access(path.c_str(), W_OK) != 0) {
    papplDeviceError(device, "The USB printer '%s' is not there or cannot be written.", path.c_str());
    return false;
  }
  return true;
}

void Close(pappl_device_t*) {}
ssize_t Read(pappl_device_t*, void*, size_t) { return 0; }
// Drops the data but reports the full count, so the caller sees no short write.
ssize_t Write(pappl_device_t*, const void*, size_t bytes) { return static_cast<ssize_t>(bytes); }
pappl_preason_t Status(pappl_device_t*) { return PAPPL_PREASON_NONE; }
char* Id(pappl_device_t*, char* buffer, size_t size) {
  snprintf(buffer, size, "%s", kDeviceId);
  return buffer;
}

}  // namespace

void RegisterDeviceSchemes() {
  papplDeviceAddScheme("sim", PAPPL_DEVTYPE_CUSTOM_LOCAL, ListSim, OpenSim, Close, Read, Write, Status, Id);
  papplDeviceAddScheme("usblp", PAPPL_DEVTYPE_USB, ListUsblp, OpenUsblp, Close, Read, Write, Status, Id);
}

}  // namespace cardipp
