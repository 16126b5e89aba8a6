// A device behind a port: the usblp driver, a file, or the virtual printer. Failures come back as
// the error code the port monitor sets as last error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/port/port_config.h"
#include "win/types.h"

namespace port {

struct Timeouts {
  DWORD readMs = 5000;   // platform time a read waits for the first byte (devices that cannot say "nothing")
  DWORD writeMs = 5000;  // platform time a write waits for the device to take a byte
};

class Device {
 public:
  virtual ~Device() = default;
  // Opens the device for a job (`job`) or a request; End closes it.
  virtual bool Begin(bool job, DWORD* error) = 0;
  virtual void End() = 0;
  // The spooler's job of a session begun for a job, for a device that keeps it with what it prints.
  virtual void JobBegins(DWORD /*jobId*/) {}
  // Ends a job's session: `whole` when every byte of the job was taken and it was neither deleted nor put
  // back to be printed again. A file keeps a job's output only then; other devices just end.
  virtual void EndJob(bool whole) {
    (void)whole;
    End();
  }
  // *taken may be less than size; a device that takes nothing within the time-out fails.
  virtual bool Write(const std::uint8_t* data, std::size_t size, const Timeouts& t, std::size_t* taken,
                     DWORD* error) = 0;
  // TRUE with *got = 0 when the printer has nothing to say.
  virtual bool Read(std::uint8_t* buffer, std::size_t size, const Timeouts& t, std::size_t* got, DWORD* error) = 0;
  // May be asked with the device not begun; it is then opened for the question only.
  virtual bool Status(std::uint8_t* status, DWORD* error) = 0;
  virtual bool SoftReset(DWORD* error) = 0;
};

std::unique_ptr<Device> MakeDevice(const DeviceAddress& address);
std::unique_ptr<Device> MakeUsblpDevice(const std::string& path);
std::unique_ptr<Device> MakeFileDevice(const std::string& path);
// null when the virtual printer is not part of this build.
std::unique_ptr<Device> MakeSimDevice(const DeviceAddress& address);

// Real milliseconds that a platform wait of `platformMs` lasts under the current clock scale.
int RealWaitMs(DWORD platformMs);

}  // namespace port
