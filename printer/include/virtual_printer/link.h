// How a port device reaches the virtual card printer: in the same process or over its socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vprinter {

// What a port device needs of a printer, in-process or over the socket.
class Link {
 public:
  virtual ~Link() = default;
  // Offer bytes; the printer may take fewer (fault "short writes"). false = device failure.
  virtual bool Write(const std::uint8_t* data, std::size_t size, std::size_t* taken) = 0;
  // Answer bytes waiting; *got = 0 when there is nothing. false = device failure.
  virtual bool Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* got) = 0;
  // Port status byte (0x18 ready; 0x08 no error, 0x10 selected, 0x20 paper empty). false = unreadable.
  virtual bool Status(std::uint8_t* status) = 0;
  // Soft reset of the port (device control 0x160014).
  virtual bool SoftReset() = 0;
};

// One shared printer per state directory per process (several ports/threads may hold it).
std::shared_ptr<Link> OpenInProcess(const std::string& stateDir);
// Client of the server below; nullptr (with a reason in *error) when no server answers.
std::unique_ptr<Link> ConnectSocket(const std::string& socketPath, std::string* error);
// Runs one control line (RunControl's language) on the printer served at socketPath, on a connection
// of its own. false when the line was refused or no server answers; *reply then says which.
bool ControlAtSocket(const std::string& socketPath, const std::string& line, std::string* reply);

}  // namespace vprinter
