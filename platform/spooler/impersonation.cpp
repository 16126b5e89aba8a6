/*
 * Remembers for each thread whose identity it acts under and, when the process runs as root,
 * applies it to the thread's file-system ids. The two scope classes save the current identity and
 * put it back when they end, so they must end on the same thread, in reverse order. Tokens carry
 * an identity between calls and are known through one set shared by all threads.
 */
#include "platform/spooler/impersonation.h"

#include <sys/fsuid.h>
#include <unistd.h>

#include <mutex>
#include <set>

namespace spooler {
namespace {

struct Token {
  Identity identity;
};

struct ThreadState {
  // Needed because a default Identity is 0/0, which would otherwise read as root.
  bool set = false;
  Identity identity;
};
thread_local ThreadState t_state;

std::mutex g_tokensMutex;
std::set<Token*>& LiveTokens() {
  // Allocated and never deleted, so the set still exists for threads that run during process exit.
  static auto* tokens = new std::set<Token*>();
  return *tokens;
}

}  // namespace

Identity SelfIdentity() { return Identity{static_cast<std::uint32_t>(::geteuid()), static_cast<std::uint32_t>(::getegid())}; }

Identity ThreadIdentity() { return t_state.set ? t_state.identity : SelfIdentity(); }

bool CanSwitchIdentity() { return ::geteuid() == 0; }

void SwitchThreadIdentity(Identity identity) {
  t_state.set = true;
  t_state.identity = identity;
  if (!CanSwitchIdentity()) return;
  // The file-system ids belong to the calling thread alone, so other threads keep their rights.
  ::setfsgid(static_cast<gid_t>(identity.gid));
  ::setfsuid(static_cast<uid_t>(identity.uid));
}

HANDLE NewToken(Identity identity) {
  auto* token = new Token{identity};
  std::lock_guard<std::mutex> lock(g_tokensMutex);
  LiveTokens().insert(token);
  return token;
}

bool TakeToken(HANDLE handle, Identity* identity) {
  auto* token = static_cast<Token*>(handle);
  {
    std::lock_guard<std::mutex> lock(g_tokensMutex);
    // The handle is only compared with the live ones until it is found, so a stale or null handle
    // gives false without being read. Of two threads taking one token, one wins.
    if (!LiveTokens().erase(token)) return false;
  }
  *identity = token->identity;
  delete token;
  return true;
}

}  // namespace spooler

namespace spooler {

namespace {
bool Same(Identity a, Identity b) { return a.uid == b.uid && a.gid == b.gid; }
}  // namespace

// The comparison reads saved_, which works because saved_ is declared before switched_. A nested
// scope finds equal identities and skips both switches.
AsSpooler::AsSpooler() : saved_(ThreadIdentity()), switched_(!Same(saved_, SelfIdentity())) {
  if (switched_) SwitchThreadIdentity(SelfIdentity());
}

AsSpooler::~AsSpooler() {
  if (switched_) SwitchThreadIdentity(saved_);
}

AsClient::AsClient(Identity client) : saved_(ThreadIdentity()) { SwitchThreadIdentity(client); }
AsClient::~AsClient() { SwitchThreadIdentity(saved_); }

}  // namespace spooler
