// Installs a scripted user for one test; open boxes are answered and the user uninstalled at the end.
#pragma once

#include "host/scripted_user.h"

namespace testsupport {

class ScriptedUserScope {
 public:
  ScriptedUserScope() : previous_(host::InstallUser(&user_)) {}
  ~ScriptedUserScope() {
    user_.ReleaseAll();
    host::InstallUser(previous_);
  }
  ScriptedUserScope(const ScriptedUserScope&) = delete;
  ScriptedUserScope& operator=(const ScriptedUserScope&) = delete;

  host::ScriptedUser& user() { return user_; }

 private:
  host::ScriptedUser user_;
  host::User* previous_;
};

}  // namespace testsupport
