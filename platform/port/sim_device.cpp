#include "platform/port/device.h"

#include <chrono>
#include <thread>

#include "host/system_root.h"
#include "platform/port/sim_access.h"
#include "virtual_printer/link.h"
#include "virtual_printer/printer.h"
#include "win/errors.h"

namespace port {
namespace {

// The virtual card printer, in this process (state in <root>/virtual-printer) or behind its server's socket.
class SimDevice : public Device {
 public:
  explicit SimDevice(DeviceAddress address) : address_(std::move(address)) {}

  bool Begin(bool, DWORD* error) override {
    if (link_) return true;
    return Connect(error);
  }

  void End() override {
    if (printer_) printer_->EndJob();
    printer_.reset();
    link_.reset();
  }

  // The port is this program's for the job: the printer of the root takes up what other programs left.
  void JobBegins(DWORD jobId) override {
    if (printer_) printer_->BeginJob(jobId);
  }

  bool Write(const std::uint8_t* data, std::size_t size, const Timeouts& t, std::size_t* taken, DWORD* error) override {
    *taken = 0;
    if (!link_) {
      *error = ERROR_NOT_READY;
      return false;
    }
    if (size == 0) return true;
    // A printer that takes nothing is asked again until the write time-out has passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RealWaitMs(t.writeMs));
    for (;;) {
      if (!link_->Write(data, size, taken)) {
        *error = ERROR_DEVICE_NOT_CONNECTED;
        return false;
      }
      if (*taken > 0) {
        if (*taken > size) *taken = size;
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        *error = ERROR_TIMEOUT;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  bool Read(std::uint8_t* buffer, std::size_t size, const Timeouts& t, std::size_t* got, DWORD* error) override {
    *got = 0;
    if (!link_) {
      *error = ERROR_NOT_READY;
      return false;
    }
    // As a USB port does, a read waits up to its time-out for the printer to say something; a printer
    // that stays silent gives a successful read of nothing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RealWaitMs(t.readMs));
    for (;;) {
      if (!link_->Read(buffer, size, got)) {
        *error = ERROR_DEVICE_NOT_CONNECTED;
        return false;
      }
      if (*got > 0 || size == 0 || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (*got > size) *got = size;
    return true;
  }

  bool Status(std::uint8_t* status, DWORD* error) override {
    const bool opened = !link_;
    if (opened && !Connect(error)) return false;
    const bool ok = link_->Status(status);
    if (!ok) *error = ERROR_GEN_FAILURE;
    if (opened) End();
    return ok;
  }

  bool SoftReset(DWORD* error) override {
    const bool opened = !link_;
    if (opened && !Connect(error)) return false;
    const bool ok = link_->SoftReset();
    if (!ok) *error = ERROR_GEN_FAILURE;
    if (opened) End();
    return ok;
  }

 private:
  bool Connect(DWORD* error) {
    if (address_.kind == DeviceKind::SimInProcess) {
      printer_ = InProcessPrinter();
      link_ = printer_;
    } else {
      std::string why;
      link_ = vprinter::ConnectSocket(address_.path, &why);
    }
    if (!link_) *error = ERROR_DEVICE_NOT_CONNECTED;
    return link_ != nullptr;
  }

  DeviceAddress address_;
  std::shared_ptr<vprinter::Link> link_;
  std::shared_ptr<vprinter::VirtualPrinter> printer_;  // the same, when it is in this process
};

}  // namespace

std::unique_ptr<Device> MakeSimDevice(const DeviceAddress& address) { return std::make_unique<SimDevice>(address); }

std::shared_ptr<vprinter::VirtualPrinter> InProcessPrinter() {
  // Ensuring the root also settles which root it is when the host chose none.
  if (!host::EnsureSystemRoot()) return nullptr;
  return vprinter::SharedPrinter(host::SystemRoot() + "/virtual-printer");
}

}  // namespace port
