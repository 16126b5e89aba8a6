// The usual test fixture: a fresh system root, the given clock speed and a scripted user.
#pragma once

#include <gtest/gtest.h>

#include "fast_clock.h"
#include "scripted_user_scope.h"
#include "temp_system_root.h"

namespace testsupport {

class SystemFixture : public ::testing::Test {
 protected:
  explicit SystemFixture(double clockFactor = host::kInstantClock) : clock_(clockFactor) {}

  host::ScriptedUser& user() { return user_.user(); }
  const TempSystemRoot& root() const { return root_; }

 private:
  TempSystemRoot root_;
  FastClock clock_;
  ScriptedUserScope user_;
};

}  // namespace testsupport
