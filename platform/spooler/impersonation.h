// Whose rights a spooler thread uses for files: the client of a request or job, or the spooler itself.
// Where the process may (it runs as root) the thread's file-system identity really switches; otherwise the
// identity is only recorded, so callers can still see whose behalf they act on.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace spooler {

struct Identity {
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
};

Identity SelfIdentity();
Identity ThreadIdentity();
void SwitchThreadIdentity(Identity identity);
bool CanSwitchIdentity();

// Tokens of RevertToPrinterSelf: each carries the identity the thread had; ImpersonatePrinterClient
// takes it back and frees the token.
HANDLE NewToken(Identity identity);
bool TakeToken(HANDLE token, Identity* identity);

}  // namespace spooler

namespace spooler {

// For the spooler's own files (the root's printers, jobs, spool files, registry): the calling thread
// works as the spooler while the object lives, then returns to whoever it was.
class AsSpooler {
 public:
  AsSpooler();
  ~AsSpooler();
  AsSpooler(const AsSpooler&) = delete;
  AsSpooler& operator=(const AsSpooler&) = delete;
  Identity client() const { return saved_; }

 private:
  Identity saved_;
  bool switched_;
};

// The reverse, inside an AsSpooler: a call made on the client's behalf (into a monitor).
class AsClient {
 public:
  explicit AsClient(Identity client);
  ~AsClient();
  AsClient(const AsClient&) = delete;
  AsClient& operator=(const AsClient&) = delete;

 private:
  Identity saved_;
};

}  // namespace spooler
