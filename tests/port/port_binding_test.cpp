/*
 * Exercises port binding and the file port through the monitor's function table. A binding made
 * with host::BindPort goes into a table under the test's own root, and opening a port looks its
 * device up by name. From there the calls run in a fixed order: open, start a document, write, end
 * the document, close. The file tests follow a job's bytes along that path and check when they
 * become visible at the destination. The last test makes calls out of that order or with bad
 * arguments, and expects each to fail with its own error code.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/port/port_fixture.h"

namespace {

TEST_F(PortTest, PortsBindOnlyToDevicesTheyCanUse) {
  struct Case {
    const char* port;
    const char* uri;
    bool accepted;
  };
  const Case cases[] = {
      {"USB001", "sim:", true},
      {"USB002", "sim:unix:/run/card.sock", true},
      {"USB003", "usblp:/dev/usb/lp0", true},
      {"USB004", "file:/tmp/out.prn", false},  // a USB port must be able to answer
      {"FILE:", "file:/tmp/out.prn", true},
      {"FILE:", "file:relative.prn", false},
      {"LPT1:", "usblp:dev/usb/lp0", false},
      {"LPT1:", "sim:unix:relative.sock", false},
      {"LPT1:", "tcp://printer:9100", false},
      {"", "sim:", false},
  };
  // A refused binding must also say why, so the error text is checked for those rows alone.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(host::BindPort(c.port, c.uri, &error), c.accepted) << c.port << " " << c.uri;
    if (!c.accepted) {
      EXPECT_FALSE(error.empty()) << c.uri;
    }
  }
  // Names compare without regard to case: a second binding replaces the first.
  EXPECT_TRUE(host::BindPort("usb003", "sim:"));
  // USB003 was bound to usblp:/dev/usb/lp0 in the loop, so reading sim: here shows that the entry
  // was replaced and not added beside the old one.
  EXPECT_EQ(host::PortDevice("USB003"), "sim:");
  EXPECT_TRUE(host::UnbindPort("Usb003"));
  // A name without a binding reads as an empty string.
  EXPECT_EQ(host::PortDevice("USB003"), "");
}

TEST_F(PortTest, NamesWithAnySeparatorKeepTheirBinding) {
  // The table keeps name and device on one line with '=' between them, so a name holding '=' or a
  // backslash must be told apart from the separator. The names put '=' in the middle, at the
  // start, at the end and after backslashes.
  const char* names[] = {"A=B", "=LPT", "LPT=", "back\\slash=", "x\\=y"};
  // All names are bound before one is read back, so an entry that spoils its neighbours shows up
  // too.
  for (const char* name : names) ASSERT_TRUE(host::BindPort(name, std::string("file:/tmp/") + name + ".prn")) << name;
  for (const char* name : names) EXPECT_EQ(host::PortDevice(name), std::string("file:/tmp/") + name + ".prn") << name;
  EXPECT_EQ(host::ListPorts().size(), std::size(names));
  // Cutting "A=B" at its first '=' would produce a port called A.
  EXPECT_EQ(host::PortDevice("A"), "");
}

TEST_F(PortTest, APortTableThatIsNoRegularFileIsNotRead) {
  const std::string table = host::RootFolderPath(host::RootFolder::Spool) + "/ports.txt";
  std::filesystem::create_directories(host::RootFolderPath(host::RootFolder::Spool));
  // /dev/zero never ends, so a reader that took the link for a table would not come back.
  std::filesystem::create_symlink("/dev/zero", table);
  EXPECT_EQ(host::PortDevice("LPT1:"), "");
  EXPECT_TRUE(host::ListPorts().empty());
  // Removes the link itself; otherwise the next line would write through it into /dev/zero.
  std::filesystem::remove(table);
  { std::ofstream(table) << std::string(2u << 20, 'x') << "=file:/tmp/big.prn\n"; }  // beyond any port table
  // The line has the usual name=device form, but its name is 2 << 20 = 2097152 characters long, so
  // its size alone has to keep it out of the list.
  EXPECT_TRUE(host::ListPorts().empty());
}

TEST_F(PortTest, TheTableHasTheEntriesOfAPortMonitor) {
  EXPECT_NE(table_.pfnOpenPort, nullptr);
  EXPECT_NE(table_.pfnStartDocPort, nullptr);
  EXPECT_NE(table_.pfnWritePort, nullptr);
  EXPECT_NE(table_.pfnReadPort, nullptr);
  EXPECT_NE(table_.pfnEndDocPort, nullptr);
  EXPECT_NE(table_.pfnClosePort, nullptr);
  EXPECT_NE(table_.pfnGetPrinterDataFromPort, nullptr);
  EXPECT_EQ(table_.pfnOpenPortEx, nullptr);  // language monitors only
}

TEST_F(PortTest, AFilePortReceivesExactlyTheBytesAndIsAlwaysReady) {
  const std::string out = dir_ + "/out.prn";
  HANDLE h = OpenBound("FILE:", "file:" + out);
  std::string stream;
  // As 7 is odd, every 256 steps run through all byte values, NUL, CR and LF included, so a text
  // conversion or a stop at NUL would change the file.
  for (int i = 0; i < 2000; ++i) stream += static_cast<char>(i * 7);
  ASSERT_TRUE(Start(h));
  DWORD taken = 0;
  ASSERT_TRUE(Write(h, stream.substr(0, 1500), &taken));
  EXPECT_EQ(taken, 1500u);
  ASSERT_TRUE(Write(h, stream.substr(1500), &taken));
  BYTE answer[16];
  // Starts at 99 so that the zero below must come from the call.
  DWORD got = 99;
  EXPECT_TRUE(table_.pfnReadPort(h, answer, sizeof answer, &got));
  EXPECT_EQ(got, 0u);
  // No device stands behind a file, yet both status codes answer with the same byte, 0x18.
  EXPECT_EQ(Status(h, IOCTL_USBPRINT_GET_LPT_STATUS), 0x18);
  EXPECT_EQ(Status(h, IOCTL_PAR_QUERY_INFORMATION), 0x18);
  DWORD returned = 0;
  BYTE reset[4] = {};
  EXPECT_TRUE(table_.pfnGetPrinterDataFromPort(h, IOCTL_PAR_SOFT_RESET, nullptr, nullptr, 0,
                                               reinterpret_cast<LPWSTR>(reset), 4, &returned));
  EXPECT_TRUE(table_.pfnEndDocPort(h));
  // The file is read only after EndDocPort, because a file job takes its place at the end of the
  // document.
  EXPECT_EQ(FileText(out), stream);

  // The next job starts the file afresh.
  ASSERT_TRUE(Start(h, 8));
  // Six bytes after a job of 2000: leftovers of the first job would show behind them. The handle
  // is the same one, so a port can carry several jobs.
  ASSERT_TRUE(Write(h, "second", &taken));
  EXPECT_TRUE(table_.pfnEndDocPort(h));
  EXPECT_EQ(FileText(out), "second");
  EXPECT_TRUE(table_.pfnClosePort(h));
}

// A job is written beside the file and takes its place only when the spooler says it was offered whole; the
// earlier output stays otherwise, and a link keeps pointing at the file it named.
TEST_F(PortTest, AFileJobReplacesTheOutputOnlyWhenItEndedWhole) {
  // Static, so that the lambda can use it without a capture.
  static bool whole;
  // Only job 7 can count as whole, so the first case also proves that the id given to StartDocPort
  // reaches this question.
  host::SetJobOfferedWhole([](DWORD jobId) { return whole && jobId == 7; });
  struct Case {
    const char* name;
    bool offeredWhole;
    bool closedBeforeTheEnd;
    const char* after;
  };
  const Case cases[] = {
      {"whole", true, false, "new job"},
      {"not whole", false, false, "earlier output"},
      {"port closed before the end", true, true, "earlier output"},
  };
  // The port is bound to the link, while the checks look at the real file behind it.
  const std::string file = dir_ + "/real.prn", link = dir_ + "/out.prn";
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the starting content that the case before may have replaced; the temporary stream
    // closes at the end of the statement, so the text is on disk before the job starts.
    std::ofstream(file, std::ios::trunc) << "earlier output";
    ::chmod(file.c_str(), 0640);
    whole = c.offeredWhole;
    HANDLE h = OpenBound("FILE:", "file:" + link);
    ASSERT_TRUE(Start(h, 7));
    DWORD taken = 0;
    ASSERT_TRUE(Write(h, "new job", &taken));
    EXPECT_EQ(FileText(file), "earlier output");  // nothing of the job shows until it ends
    // The unfinished job lies beside the link's target, not beside the link.
    EXPECT_EQ(FileText(host::FileInProgressPath(file)), "new job");
    // Without EndDocPort the job must be dropped even though it was offered whole, as in the third
    // case.
    if (!c.closedBeforeTheEnd) {
      EXPECT_TRUE(table_.pfnEndDocPort(h));
    }
    EXPECT_TRUE(table_.pfnClosePort(h));
    EXPECT_EQ(FileText(link), c.after);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // The replacement must take over the mode 0640 set above, not the default mode of a new file.
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
    EXPECT_FALSE(std::filesystem::exists(host::FileInProgressPath(file)));
  }
  // The fixture's TearDown does not reset this hook, so it is taken back here before other tests
  // run.
  host::SetJobOfferedWhole(nullptr);
}

// What is no regular file (a pipe, a device) cannot be replaced: the job is written into it as it comes.
TEST_F(PortTest, AFileJobIntoAPipeIsWrittenInPlace) {
  const std::string pipe = dir_ + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reader is opened first: a FIFO opened for writing blocks, or fails when non-blocking,
  // while nobody has it open for reading. O_NONBLOCK lets this open return without a writer.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  HANDLE h = OpenBound("FILE:", "file:" + pipe);
  ASSERT_TRUE(Start(h));
  DWORD taken = 0;
  ASSERT_TRUE(Write(h, "through", &taken));
  // Zeroed, so the seven bytes read are followed by the NUL that the string comparison needs.
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 7);
  EXPECT_STREQ(got, "through");
  EXPECT_TRUE(table_.pfnEndDocPort(h));
  EXPECT_TRUE(table_.pfnClosePort(h));
  ::close(reader);
  EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
  EXPECT_FALSE(std::filesystem::exists(host::FileInProgressPath(pipe)));
}

TEST_F(PortTest, CallsOutsideTheirPlaceFailWithAReason) {
  HANDLE h = OpenBound("FILE:", "file:" + dir_ + "/x.prn");
  DWORD taken = 0;
  // The marker value shows that the code checked afterwards was set by the failing call and is not
  // left over from an earlier one.
  SetLastError(0xDEAD);
  EXPECT_FALSE(Write(h, "early", &taken));  // no StartDocPort yet
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
  SetLastError(0xDEAD);
  EXPECT_FALSE(table_.pfnEndDocPort(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  DWORD returned = 0;
  SetLastError(0xDEAD);
  EXPECT_FALSE(table_.pfnGetPrinterDataFromPort(h, 0, nullptr, nullptr, 0, nullptr, 0, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  SetLastError(0xDEAD);
  // The control code is a known one this time, so the missing output buffer is what gets refused.
  EXPECT_FALSE(table_.pfnGetPrinterDataFromPort(h, IOCTL_USBPRINT_GET_LPT_STATUS, nullptr, nullptr, 0, nullptr, 0,
                                                &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_TRUE(table_.pfnClosePort(h));
  // A valid address that OpenPort never handed out: the monitor has to recognise its own handles,
  // not just reject null.
  int notAPort = 0;
  SetLastError(0xDEAD);
  EXPECT_FALSE(table_.pfnStartDocPort(&notAPort, nullptr, 1, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
