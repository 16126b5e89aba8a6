#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "tests/port/port_fixture.h"

namespace {

TEST_F(PortTest, DevicesThatAreNotThereFailToStartWithAReason) {
  struct Case {
    const char* port;
    std::string uri;
    DWORD error;
  };
  const Case cases[] = {
      {"USB011", "usblp:/nonexistent/usb/lp0", ERROR_DEVICE_NOT_CONNECTED},
      {"USB012", "sim:unix:" + dir_ + "/no-server.sock", ERROR_DEVICE_NOT_CONNECTED},
      {"FILE:", "file:" + dir_ + "/missing/folder/out.prn", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    HANDLE h = OpenBound(c.port, c.uri);
    ASSERT_NE(h, nullptr) << c.uri;
    SetLastError(0xDEAD);
    EXPECT_FALSE(Start(h)) << c.uri;
    EXPECT_EQ(GetLastError(), c.error) << c.uri;
    if (std::string(c.port) != "FILE:") {
      EXPECT_EQ(Status(h, IOCTL_USBPRINT_GET_LPT_STATUS), -1) << c.uri;
    }
    EXPECT_TRUE(table_.pfnClosePort(h));
  }
  std::u16string unbound = u"USB099";
  HANDLE h = nullptr;
  SetLastError(0xDEAD);
  EXPECT_FALSE(table_.pfnOpenPort(unbound.data(), &h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
}

// A FIFO stands in for a usblp node: it takes bytes until its buffer is full and answers nothing.
TEST_F(PortTest, AUsblpDeviceThatStopsTakingOrAnsweringTimesOutInsteadOfHanging) {
  const std::string node = dir_ + "/lp0";
  ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
  HANDLE h = OpenBound("USB005", "usblp:" + node);
  ASSERT_TRUE(Start(h)) << GetLastError();
  int drain = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);  // our own reader keeps the written bytes out of ReadPort
  ASSERT_GE(drain, 0);

  DWORD taken = 0;
  ASSERT_TRUE(Write(h, "\x1bV\r", &taken));
  EXPECT_EQ(taken, 3u);
  char sink[8];
  EXPECT_EQ(::read(drain, sink, sizeof sink), 3);

  const auto begin = std::chrono::steady_clock::now();
  BYTE answer[16];
  DWORD got = 0;
  SetLastError(0xDEAD);
  EXPECT_FALSE(table_.pfnReadPort(h, answer, sizeof answer, &got));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  EXPECT_EQ(got, 0u);

  // Fill the pipe, then a write that the device never takes.
  std::string block(65536, 'x');
  while (Write(h, block, &taken) && taken > 0) {
  }
  SetLastError(0xDEAD);
  EXPECT_FALSE(Write(h, block, &taken));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(taken, 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));  // 5 s of platform time each

  // A node that is not a printer has no status to give.
  SetLastError(0xDEAD);
  EXPECT_EQ(Status(h, IOCTL_USBPRINT_GET_LPT_STATUS), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_TRUE(table_.pfnEndDocPort(h));
  EXPECT_TRUE(table_.pfnClosePort(h));
  ::close(drain);
}

}  // namespace
