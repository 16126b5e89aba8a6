// Framing of the printer socket: a code byte, a 32-bit little-endian length, the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vprinter {

// Requests.
inline constexpr std::uint8_t kFrameWrite = 'W';    // payload: bytes; reply payload: u32 taken
inline constexpr std::uint8_t kFrameRead = 'R';     // payload: u32 capacity; reply payload: bytes
inline constexpr std::uint8_t kFrameStatus = 'S';   // reply payload: the status byte
inline constexpr std::uint8_t kFrameReset = 'T';    // soft reset of the port
inline constexpr std::uint8_t kFrameControl = 'C';  // payload: control line; reply payload: text
// Reply codes.
inline constexpr std::uint8_t kReplyOk = 1;
inline constexpr std::uint8_t kReplyFailed = 0;

inline constexpr std::size_t kFrameLimit = 1 << 20;

bool SendFrame(int fd, std::uint8_t code, const std::string& payload);
// false when the peer closed, the read failed or the payload exceeds kFrameLimit.
bool ReceiveFrame(int fd, std::uint8_t* code, std::string* payload);
std::string EncodeU32(std::uint32_t value);
bool DecodeU32(const std::string& payload, std::uint32_t* value);

}  // namespace vprinter
