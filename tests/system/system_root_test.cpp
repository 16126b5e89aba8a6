/*
 * Tests how a system root is created and filled with driver files. The fixture builds a source
 * tree with one library and one data file, points the host's driver sources and system root at
 * temporary paths, and restores the earlier settings afterwards, since they are shared by the
 * whole process. The tests without the fixture look at the table of driver files and at the
 * default root.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/driver_files.h"
#include "host/system_root.h"

namespace {

bool IsDirectory(const std::string& path) {
  // stat follows symbolic links, so a link to a directory counts as one; a path that does not
  // exist gives false.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Driver sources of the test's own: a library directory and a data directory with some files missing.
class DriverSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
    // holds the real path afterwards.
    char pattern[] = "/tmp/cardsrc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    sources_ = pattern;
    std::filesystem::create_directories(sources_ + "/lib");
    std::filesystem::create_directories(sources_ + "/data");
    std::ofstream(sources_ + "/lib/libcardrender.so") << "render";
    std::ofstream(sources_ + "/data/qxribbon.ini") << "[Ribbon Type]\n";
    // The old sources have to be read before SetDriverSources replaces them, or TearDown would
    // restore the test's own paths.
    previousLib_ = host::DriverLibrarySource();
    previousData_ = host::DriverDataSource();
    host::SetDriverSources(sources_ + "/lib", sources_ + "/data");
    char rootPattern[] = "/tmp/cardroot-XXXXXX";
    ASSERT_NE(mkdtemp(rootPattern), nullptr);
    root_ = rootPattern;
    previousRoot_ = host::SystemRoot();
    // mkdtemp has made root_ itself, but "fresh" below it does not exist yet, so EnsureSystemRoot
    // has to create it.
    host::SetSystemRoot(root_ + "/fresh");
  }
  void TearDown() override {
    // The settings go back before the directories are removed, so they never name a deleted path.
    host::SetSystemRoot(previousRoot_);
    host::SetDriverSources(previousLib_, previousData_);
    std::filesystem::remove_all(sources_);
    std::filesystem::remove_all(root_);
  }
  std::string sources_, root_, previousLib_, previousData_, previousRoot_;
};

TEST_F(DriverSourcesTest, FirstUseCreatesTheRootWithWhatExists) {
  ASSERT_TRUE(host::EnsureSystemRoot());
  for (host::RootFolder folder : {host::RootFolder::Registry, host::RootFolder::CommonDocuments,
                                  host::RootFolder::CommonAppData, host::RootFolder::Printers, host::RootFolder::Spool,
                                  host::RootFolder::Driver})
    EXPECT_TRUE(IsDirectory(host::RootFolderPath(folder)));
  std::string library = host::DriverFilePath(host::DriverFile::RenderLibrary);
  EXPECT_EQ(library, root_ + "/fresh/driver/libcardrender.so");
  EXPECT_TRUE(std::filesystem::is_symlink(library));
  // The library is installed as a link whose target is the file in the source directory, not as a
  // copy.
  EXPECT_EQ(std::filesystem::read_symlink(library), sources_ + "/lib/libcardrender.so");
  std::ifstream names(host::DriverFilePath(host::DriverFile::RibbonNames));
  std::string line;
  std::getline(names, line);
  EXPECT_EQ(line, "[Ribbon Type]");
  // Neither file has a source in the fixture; the setup still succeeds and leaves them out.
  EXPECT_FALSE(std::filesystem::exists(host::DriverFilePath(host::DriverFile::HelpFile)));
  EXPECT_FALSE(std::filesystem::exists(host::DriverFilePath(host::DriverFile::MonitorLibrary)));
}

TEST_F(DriverSourcesTest, ReinstallingCopiesFilesThatAppearedSince) {
  ASSERT_TRUE(host::EnsureSystemRoot());
  // The root already exists when this file appears, so InstallDriverFiles has to bring it in on a
  // root set up earlier.
  std::ofstream(sources_ + "/data/qx.chm") << "help";
  ASSERT_TRUE(host::InstallDriverFiles());
  EXPECT_TRUE(std::filesystem::exists(host::DriverFilePath(host::DriverFile::HelpFile)));
}

TEST(DriverFiles, TheTableNamesEveryFileOnce) {
  std::set<std::string> names;
  for (int i = 0; i < host::kDriverFileCount; ++i) names.insert(host::DriverFileTable()[i].name);
  // A set drops repeated names, so a size equal to the table's count proves that no name occurs
  // twice.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(host::kDriverFileCount));
  for (const char* expected : {"qxribbon.ini", "qxcc.bmp", "qxmlogo.bmp", "qx.chm", "libcardrender.so",
                               "libcardmonitor.so", "libcardprops.so"})
    EXPECT_TRUE(names.count(expected)) << expected;
  EXPECT_EQ(host::DriverFileName(host::DriverFile::Logo), "qxmlogo.bmp");
}

TEST(SystemRoot, TheDefaultRootIsPerUser) {
  std::string root = host::DefaultSystemRoot();
  EXPECT_NE(root.find("cardprinter"), std::string::npos);
}

}  // namespace
