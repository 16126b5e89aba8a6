#include "system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "win/errors.h"

namespace cardprint {
namespace {

// Words first, the number only in brackets after them: "error 1013" alone tells a person nothing.
TEST(SystemErrorText, SaysWhatFailedAndKeepsTheNumberInBrackets) {
  const struct {
    DWORD code;
    const char* text;
  } cases[] = {
      {ERROR_CANTWRITE, "the system root could not be written (is it read-only or full?) (error 1013)"},
      {ERROR_INVALID_PRINTER_NAME, "no printer has that name (error 1801)"},
      {ERROR_TIMEOUT, "the printer did not answer in time (error 1460)"},
      {4242, "a system call failed (error 4242)"},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.code), c.text) << c.code;
  EXPECT_EQ(ErrnoText(EROFS), "read-only file system (error 30)");
  EXPECT_EQ(ErrnoText(EACCES), "permission denied (error 13)");
}

}  // namespace
}  // namespace cardprint
