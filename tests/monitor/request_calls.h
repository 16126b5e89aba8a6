// Service requests as the spooler makes them: a byte string or UTF-16 text as the value name.
#pragma once

#include <string>
#include <vector>

#include "win/last_error.h"
#include "win/monitor.h"
#include "win/types.h"

namespace monitortest {

inline constexpr DWORD kDummyError = 0xBADC0DE;

struct RequestResult {
  BOOL result = FALSE;
  DWORD error = 0;        // last error after the call (kDummyError when untouched)
  DWORD returned = 0;
  std::string answer;     // the first `returned` bytes of the output
  std::string buffer;     // the whole output buffer
};

// The value name in UTF-16 units followed by two zero units, as the spooler passes it.
inline RequestResult CallRequest(const MONITOR& table, HANDLE port, std::u16string name, DWORD outSize,
                                 DWORD controlCode = 0) {
  name.push_back(0);
  name.push_back(0);
  RequestResult r;
  std::vector<char> out(outSize + 1, '\x7f');
  SetLastError(kDummyError);
  r.result = table.pfnGetPrinterDataFromPort(port, controlCode, name.data(), nullptr, 0,
                                             reinterpret_cast<LPWSTR>(outSize ? out.data() : nullptr), outSize,
                                             &r.returned);
  r.error = GetLastError();
  r.buffer.assign(out.data(), outSize);
  r.answer.assign(out.data(), r.returned < outSize ? r.returned : outSize);
  return r;
}

// A printer command placed where the UTF-16 text would stand, with zero bytes behind it.
inline RequestResult CallByteRequest(const MONITOR& table, HANDLE port, const std::string& bytes,
                                     DWORD outSize = 64, DWORD controlCode = 0) {
  std::string padded = bytes;
  padded.append(padded.size() % 2 ? 1 : 2, '\0');
  std::u16string name(padded.size() / 2, 0);
  for (std::size_t i = 0; i < name.size(); ++i) {
    name[i] = static_cast<char16_t>(static_cast<unsigned char>(padded[2 * i]) |
                                    static_cast<unsigned char>(padded[2 * i + 1]) << 8);
  }
  while (!name.empty() && name.back() == 0) name.pop_back();
  return CallRequest(table, port, name, outSize, controlCode);
}

}  // namespace monitortest
