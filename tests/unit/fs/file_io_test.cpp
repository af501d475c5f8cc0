// Safe file input and output: regular files only, replacement by rename, links, sets of files.

#include "fs/file_io.h"
#include "fs/file_set.h"
#include "fs/leftovers.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <set>

namespace varnel {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("varnel-file-io-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "in");
    fs::create_directories(dir_ / "out");
    in_ = (dir_ / "in").string() + "/";
  }
  void TearDown() override {
    SetFileFaultHook(nullptr);
    fs::remove_all(dir_);
  }
  static void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string Get(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::set<std::string> Names(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }
  fs::path dir_;
  std::string in_;
};

TEST_F(FileIoTest, ReplacesKeepingTheModeAndLeavesNothingElse) {
  fs::path p = dir_ / "in" / "a.bin";
  Put(p, "old");
  ::chmod(p.c_str(), 0640);
  ASSERT_EQ(ReplaceFile(p.string(), "new!", 4), FileStatus::Ok);
  EXPECT_EQ(Get(p), "new!");
  struct stat st;
  ::stat(p.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Names(dir_ / "in"), std::set<std::string>{"a.bin"});
  // A new file, and an empty one.
  ASSERT_EQ(ReplaceFile(in_ + "b.bin", "", 0), FileStatus::Ok);
  EXPECT_EQ(fs::file_size(dir_ / "in" / "b.bin"), 0u);
}

TEST_F(FileIoTest, LinkPolicies) {
  fs::path outside = dir_ / "out" / "target.bin";
  Put(outside, "precious");
  fs::path link = dir_ / "in" / "link.bin";
  fs::create_symlink(outside, link);

  // Replacing the link: the link becomes a file of its own, the target is untouched.
  ASSERT_EQ(ReplaceFile(link.string(), "room", 4), FileStatus::Ok);
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(Get(link), "room");
  EXPECT_EQ(Get(outside), "precious");

  // Replacing the target: the link stays and names the new content, in the target's folder.
  fs::remove(link);
  fs::create_symlink(outside, link);
  ::chmod(outside.c_str(), 0600);
  ReplaceOptions target;
  target.links = LinkPolicy::ReplaceTarget;
  ASSERT_EQ(ReplaceFile(link.string(), "image", 5, target), FileStatus::Ok);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Get(outside), "image");
  struct stat st;
  ::stat(outside.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Names(dir_ / "out"), std::set<std::string>{"target.bin"});
  EXPECT_EQ(Names(dir_ / "in"), std::set<std::string>{"link.bin"});
}

TEST_F(FileIoTest, OnlyRegularFilesAreOpenedOrReplaced) {
  fs::path fifo = dir_ / "in" / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::path folder = dir_ / "in" / "folder";
  fs::create_directory(folder);
  std::vector<uint8_t> bytes;
  for (const std::string& p : {fifo.string(), folder.string(), std::string("/dev/null")}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(ReadRegularFile(p, 16, bytes), FileStatus::NotRegular);
    FileStatus s = FileStatus::Ok;
    EXPECT_EQ(OpenRegularFileStream(p, &s), nullptr);
    EXPECT_EQ(s, FileStatus::NotRegular);
  }
  for (const std::string& p : {fifo.string(), folder.string()})
    EXPECT_EQ(ReplaceFile(p, "x", 1), FileStatus::NotRegular) << p;
  // A link to a FIFO is followed for reading, and refused.
  fs::create_symlink(fifo, dir_ / "in" / "to-fifo");
  EXPECT_EQ(ReadRegularFile(in_ + "to-fifo", 16, bytes), FileStatus::NotRegular);
  EXPECT_EQ(ReadRegularFile(in_ + "missing", 16, bytes), FileStatus::NotFound);

  Put(dir_ / "in" / "r.bin", "0123456789");
  ASSERT_EQ(ReadRegularFile(in_ + "r.bin", 4, bytes), FileStatus::Ok);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123");
  ASSERT_EQ(ReadRegularFile(in_ + "r.bin", 100, bytes), FileStatus::Ok);
  EXPECT_EQ(bytes.size(), 10u);
}

TEST_F(FileIoTest, LongestNameFitsItsTemporaryName) {
  std::string name(255, 'n');
  ASSERT_EQ(ReplaceFile(in_ + name, "abc", 3), FileStatus::Ok);
  ASSERT_EQ(ReplaceFile(in_ + name, "defg", 4), FileStatus::Ok);
  EXPECT_EQ(Get(dir_ / "in" / name), "defg");
  EXPECT_EQ(Names(dir_ / "in"), std::set<std::string>{name});
}

TEST_F(FileIoTest, ResolveInFolder) {
  Put(dir_ / "in" / "a.bin", "a");
  Put(dir_ / "out" / "b.bin", "b");
  fs::create_symlink("a.bin", dir_ / "in" / "inside");
  fs::create_symlink(dir_ / "out" / "b.bin", dir_ / "in" / "outside");
  fs::create_symlink("../out/b.bin", dir_ / "in" / "relative-outside");
  std::string real;
  EXPECT_EQ(ResolveInFolder(in_, "a.bin", real), FileStatus::Ok);
  EXPECT_EQ(ResolveInFolder(in_, "inside", real), FileStatus::Ok);
  EXPECT_EQ(fs::path(real).filename(), "a.bin");
  EXPECT_EQ(ResolveInFolder(in_, "outside", real), FileStatus::OutsideFolder);
  EXPECT_EQ(ResolveInFolder(in_, "relative-outside", real), FileStatus::OutsideFolder);
  EXPECT_EQ(ResolveInFolder(in_, "missing", real), FileStatus::NotFound);
}

TEST_F(FileIoTest, LockedFileIsNotReplaced) {
  fs::path p = dir_ / "in" / "rom.smc";
  Put(p, "rom");
  UniqueFd holder(::open(p.c_str(), O_RDONLY));
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
  ReplaceOptions locked;
  locked.lock = true;
  if (::fork() == 0) {  // flock is per open file: another process sees it held
    _exit(ReplaceFile(p.string(), "new", 3, locked) == FileStatus::Locked ? 0 : 1);
  }
  int status = 0;
  ::wait(&status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Get(p), "rom");
  holder.reset();
  EXPECT_EQ(ReplaceFile(p.string(), "new", 3, locked), FileStatus::Ok);
  EXPECT_EQ(Get(p), "new");
}

// A set of three files, one new and one a link, failed at each step in turn: every failure
// leaves all three as they were and nothing else in the folder; without a failure all are new.
TEST_F(FileIoTest, SetIsReplacedWholeOrNotAtAll) {
  const std::set<std::string> before = [&] {
    Put(dir_ / "in" / "one", "1");
    Put(dir_ / "out" / "linked", "L");
    fs::create_symlink(dir_ / "out" / "linked", dir_ / "in" / "two");
    return Names(dir_ / "in");
  }();
  for (int failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    int calls = 0;
    SetFileFaultHook([&](FileStep, const std::string&) { return calls++ == failAt; });
    FileSet set;
    FileStatus s = set.Add(in_ + "one", "one!", 4);
    if (s == FileStatus::Ok) s = set.Add(in_ + "two", "two!", 4);
    if (s == FileStatus::Ok) s = set.Add(in_ + "three", "three!", 6);
    if (s == FileStatus::Ok) s = set.Commit();
    SetFileFaultHook(nullptr);
    EXPECT_EQ(Get(dir_ / "out" / "linked"), "L");
    if (calls <= failAt) {  // no step failed
      ASSERT_EQ(s, FileStatus::Ok);
      EXPECT_EQ(Get(dir_ / "in" / "one"), "one!");
      EXPECT_EQ(Get(dir_ / "in" / "two"), "two!");
      EXPECT_FALSE(fs::is_symlink(dir_ / "in" / "two"));
      EXPECT_EQ(Get(dir_ / "in" / "three"), "three!");
      EXPECT_EQ(Names(dir_ / "in"), (std::set<std::string>{"one", "two", "three"}));
      EXPECT_GT(failAt, 12);
      break;
    }
    EXPECT_NE(s, FileStatus::Ok);
    EXPECT_EQ(Get(dir_ / "in" / "one"), "1");
    EXPECT_TRUE(fs::is_symlink(dir_ / "in" / "two"));
    EXPECT_EQ(Names(dir_ / "in"), before);
  }
}


// What a run killed during a set's renames leaves, finished by the next one: under a journal the
// old files come back and the new ones go; under ".done" the set stays new and only the old
// files' second names go. A journal that cannot be read is left as it is, and a journal whose
// run is still going (it holds the lock) is waited for.
TEST_F(FileIoTest, RecoveryFinishesWhatAKilledSetLeft) {
  auto field = [](const std::string& f) { return std::to_string(f.size()) + ":" + f + "\n"; };
  auto journal = [&](const std::vector<std::array<std::string, 3>>& entries) {
    std::string text = "varnel file set 1\n";
    for (const auto& e : entries) text += field(e[0]) + field(e[1]) + field(e[2]);
    return text;
  };
  const fs::path in = dir_ / "in";
  // Killed after "one" and "three" took their places, before "two" did.
  Put(in / "one", "one!");
  Put(in / ".one.old", "1");
  Put(in / "three", "three!");
  Put(in / "linked", "L");
  fs::create_symlink("linked", in / "two");
  fs::create_hard_link(in / "two", in / ".two.old");
  Put(in / ".two.tmp", "two!");
  Put(in / ".varnel-set.journal", journal({{in_ + "one", in_ + ".one.old", in_ + ".one.tmp"},
                                           {in_ + "two", in_ + ".two.old", in_ + ".two.tmp"},
                                           {in_ + "three", "", in_ + ".three.tmp"}}));
  RecoverFileSets(in.string());
  EXPECT_EQ(Names(in), (std::set<std::string>{"one", "two", "linked"}));
  EXPECT_EQ(Get(in / "one"), "1");
  EXPECT_TRUE(fs::is_symlink(in / "two"));

  // Killed after the set became new, before its leftovers went.
  Put(in / "one", "one!");
  Put(in / ".one.old", "1");
  Put(in / ".varnel-set.done", journal({{in_ + "one", in_ + ".one.old", ""}}));
  RecoverFileSets(in_);
  EXPECT_EQ(Names(in), (std::set<std::string>{"one", "two", "linked"}));
  EXPECT_EQ(Get(in / "one"), "one!");

  // Damaged: moved aside, the files it may name untouched, and said by the result (once: the
  // next recovery finds nothing).
  Put(in / ".one.old", "1");
  Put(in / ".varnel-set.journal", "varnel file set 1\n9:" + in_);
  EXPECT_EQ(RecoverFileSets(in_), (in / ".varnel-set.journal.damaged").string());
  EXPECT_EQ(Get(in / "one"), "one!");
  EXPECT_TRUE(fs::exists(in / ".one.old"));
  EXPECT_FALSE(fs::exists(in / ".varnel-set.journal"));
  EXPECT_EQ(Get(in / ".varnel-set.journal.damaged"), "varnel file set 1\n9:" + in_);
  EXPECT_EQ(RecoverFileSets(in_), "");
  fs::remove(in / ".one.old");
  fs::remove(in / ".varnel-set.journal.damaged");

  // Still in progress in another process, which then ends its set itself.
  Put(in / ".varnel-set.journal", journal({{in_ + "one", "", ""}}));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = ::open((in / ".varnel-set.journal").c_str(), O_RDONLY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    if (::write(ready[1], "x", 1) != 1) ::_exit(1);
    ::usleep(200 * 1000);
    ::unlink((in / ".varnel-set.journal").c_str());
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  RecoverFileSets(in_);  // waits for the lock, then finds the journal gone
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Get(in / "one"), "one!") << "a set still in progress is not undone";
  ::close(ready[0]);
  ::close(ready[1]);
}

// Sets into one folder from many threads at once follow one another on the folder's journal:
// every one completes, and each file holds one set's bytes whole.
TEST_F(FileIoTest, SetsIntoOneFolderFromManyThreadsAllComplete) {
  constexpr int kThreads = 12, kSets = 8;
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSets; ++i) {
        FileSet set;
        const std::string mine = "set" + std::to_string(t) + "-" + std::to_string(i);
        if (set.Add(in_ + mine, mine.data(), mine.size()) != FileStatus::Ok ||
            set.Add(in_ + "shared", mine.data(), mine.size()) != FileStatus::Ok || set.Commit() != FileStatus::Ok)
          ++failed;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(Names(dir_ / "in").size(), static_cast<size_t>(kThreads * kSets + 1));
  EXPECT_EQ(Get(dir_ / "in" / "shared").rfind("set", 0), 0u);
}

// What killed runs leave (".NAME.PID-N.tmp" and ".old" of a process that is gone, older than a
// minute) goes at the next write into the folder; a live process's, a young one and other
// names stay.
TEST_F(FileIoTest, LeftoversOfGoneProcessesGoAtTheNextWrite) {
  const struct {
    const char* name;
    long pid;
  } names[] = {{".game.smc.123-0.old", 123},  {".x.bin.77-12.tmp", 77}, {".varnel-set.journal.5-1.tmp", 5},
               {"game.smc.123-0.old", 0},     {".a.1-2.bak", 0},       {".a.b-2.tmp", 0},
               {".a.12-.tmp", 0},             {".tmp", 0}};
  for (const auto& n : names) EXPECT_EQ(LeftoverProcess(n.name), n.pid) << n.name;

  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
  const fs::path out = dir_ / "out";
  for (const std::string& n : {".a.bin." + dead + "-0.tmp", ".b.bin." + dead + "-3.old", ".c.bin." + alive + "-0.tmp",
                               ".young." + dead + "-0.tmp", "kept." + dead + "-0.tmp"})
    Put(out / n, "x");
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  for (const char* n : {".a.bin.", ".b.bin.", ".c.bin.", "kept."})
    for (const auto& e : fs::directory_iterator(out))
      if (e.path().filename().string().rfind(n, 0) == 0) fs::last_write_time(e.path(), old);
  ASSERT_EQ(ReplaceFile((out / "new.bin").string(), "n", 1), FileStatus::Ok);
  EXPECT_EQ(Names(out), (std::set<std::string>{".c.bin." + alive + "-0.tmp", ".young." + dead + "-0.tmp",
                                               "kept." + dead + "-0.tmp", "new.bin"}));
}

}  // namespace
}  // namespace varnel
