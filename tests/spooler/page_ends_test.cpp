// A job's page ends: kept beside its record, eight bytes a page, so ending a page costs the same however
// many came before, and read by the despool thread as they come.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "host/system_root.h"
#include "platform/spooler/page_ends.h"
#include "tests/spooler/spooler_fixture.h"

namespace {

constexpr unsigned kWait = 20000;  // real milliseconds; a guard, never a protocol delay

struct Within {
  std::uint64_t bytes;
  DWORD pages;
};

// Asked in no particular order, as another process's GetJob may ask.
TEST(PageEnds, PagesWithinCountsTheEndsAtOrBeforeTheBytes) {
  const std::vector<std::uint64_t> ends = {100, 200, 200, 350};
  const Within cases[] = {{0, 0}, {99, 0}, {100, 1}, {199, 1}, {200, 3}, {349, 3}, {350, 4},
                          {std::numeric_limits<std::uint64_t>::max(), 4}, {150, 1}};
  char pattern[] = "/tmp/page-ends-XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  for (DWORD i = 0; i < ends.size(); ++i) ASSERT_TRUE(spooler::WritePageEnd(fd, i, ends[i]));
  spooler::PageEndsReader reader(pattern);
  for (const Within& c : cases) {
    EXPECT_EQ(spooler::PagesWithin(ends, c.bytes), c.pages) << c.bytes;
    EXPECT_EQ(reader.PagesWithin(c.bytes), c.pages) << c.bytes;
  }
  ::close(fd);
  ::unlink(pattern);
}

// The reader follows a file another process appends to: what is new is read when the port gets past the
// last end it knows; an entry not yet whole counts only once it is.
TEST(PageEnds, TheReaderTakesNewEntriesAndLeavesATornTail) {
  char dir[] = "/tmp/page-ends-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/1.pages";
  spooler::PageEndsReader reader(path);
  EXPECT_EQ(reader.PagesWithin(1000), 0u);  // no file yet: no page has ended

  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  for (DWORD i = 0; i < 600; ++i) ASSERT_TRUE(spooler::WritePageEnd(fd, i, 10 * (i + 1)));
  EXPECT_EQ(reader.PagesWithin(5), 0u);
  EXPECT_EQ(reader.PagesWithin(6000), 600u);  // more than one read's worth

  // Three bytes of the next entry, as a writer interrupted halfway (or a full disk) leaves them.
  const std::uint8_t torn[3] = {0x70, 0x17, 0};
  ASSERT_EQ(::pwrite(fd, torn, sizeof torn, 600 * spooler::kPageEndBytes), 3);
  EXPECT_EQ(reader.PagesWithin(std::numeric_limits<std::uint64_t>::max()), 600u);
  // The entry written again whole where it belongs.
  ASSERT_TRUE(spooler::WritePageEnd(fd, 600, 6010));
  ASSERT_TRUE(spooler::WritePageEnd(fd, 601, 6020));
  EXPECT_EQ(reader.PagesWithin(6009), 600u);
  EXPECT_EQ(reader.PagesWithin(6010), 601u);
  EXPECT_EQ(reader.PagesWithin(7000), 602u);
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, static_cast<off_t>(602 * spooler::kPageEndBytes));
  ::close(fd);
  std::filesystem::remove_all(dir);
}

struct ManyPages {
  const char* name;
  bool spoolerRunning;  // the job is printed while it spools, its progress stored at every page
};
void PrintTo(const ManyPages& c, std::ostream* os) { *os << c.name; }

class ManyPagesTest : public SpoolerTest, public ::testing::WithParamInterface<ManyPages> {};

// What ending a page writes to the job's files stays the same at the two thousandth page as at the
// first: the record does not grow, the page ends grow by one entry.
TEST_P(ManyPagesTest, EachPageEndAddsOneEntryAndTheRecordStaysItsSize) {
  constexpr DWORD kPages = 2000;
  AddFilePrinter("Pages");
  ASSERT_TRUE(host::SetPrinterAttributes("Pages", PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS));
  if (GetParam().spoolerRunning) {
    ASSERT_TRUE(host::StartSpooler());
  }
  HANDLE h = Open("Pages");
  std::u16string doc = u"many pages", raw = u"RAW";
  DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
  const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(id, 0u);
  const std::string jobs = host::RootFolderPath(host::RootFolder::Spool) + "/jobs/" + std::to_string(id);
  const std::string record = jobs + ".job", pageEnds = jobs + ".pages";
  auto page = Pattern(10);
  off_t smallest = std::numeric_limits<off_t>::max(), largest = 0;
  for (DWORD n = 1; n <= kPages; ++n) {
    DWORD written = 0;
    ASSERT_TRUE(StartPagePrinter(h));
    ASSERT_TRUE(WritePrinter(h, page.data(), static_cast<DWORD>(page.size()), &written));
    ASSERT_TRUE(EndPagePrinter(h));
    struct stat st {};
    ASSERT_EQ(::stat(pageEnds.c_str(), &st), 0);
    ASSERT_EQ(st.st_size, static_cast<off_t>(n * spooler::kPageEndBytes)) << "page " << n;
    ASSERT_EQ(::stat(record.c_str(), &st), 0);
    smallest = std::min(smallest, st.st_size);
    largest = std::max(largest, st.st_size);
  }
  // Only the digits of the progress (bytes and pages printed) may grow.
  EXPECT_LE(largest - smallest, 8);
  ASSERT_TRUE(EndDocPrinter(h));
  ClosePrinter(h);
  if (!GetParam().spoolerRunning) {
    ASSERT_TRUE(host::StartSpooler());
  }
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  host::StopSpooler();
  auto kept = host::ListJobs("Pages");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].pages, kPages);
  EXPECT_EQ(kept[0].pagesPrinted, kPages);
  EXPECT_EQ(kept[0].bytesPrinted, kPages * page.size());
  // Removed with the job.
  EXPECT_TRUE(host::DeleteJob(id));
  EXPECT_FALSE(std::filesystem::exists(pageEnds));
  EXPECT_FALSE(std::filesystem::exists(record));
}

INSTANTIATE_TEST_SUITE_P(Cases, ManyPagesTest,
                         ::testing::Values(ManyPages{"queued", false}, ManyPages{"printed_as_it_spools", true}),
                         [](const ::testing::TestParamInfo<ManyPages>& info) { return std::string(info.param.name); });

// A record written before the page ends had a file of their own kept them in a field: such a job is
// still listed and printed, the field ignored.
TEST_F(SpoolerTest, ARecordWithPageEndsInsideIsStillPrinted) {
  const std::string out = AddFilePrinter("Earlier");
  HANDLE h = Open("Earlier");
  const auto data = Pattern(300);
  const DWORD id = Spool(h, "from before", data);
  ClosePrinter(h);
  const std::string jobs = host::RootFolderPath(host::RootFolder::Spool) + "/jobs/" + std::to_string(id);
  ASSERT_TRUE(std::filesystem::remove(jobs + ".pages"));
  {
    std::ofstream record(jobs + ".job", std::ios::app);
    record << "page_ends=100 200 300\n";
  }
  auto listed = host::ListJobs("Earlier");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].pages, 1u);
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  host::StopSpooler();
  EXPECT_EQ(FileBytes(out), data);
}

}  // namespace
