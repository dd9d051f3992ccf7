#include "platform/safe_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "child_run.h"
#include "headless_run.h"
#include "platform/headless.h"

namespace kv {
namespace {

using kvtest::ReadWholeFile;
using kvtest::TempDir;
using kvtest::WriteWholeFile;
namespace fs = std::filesystem;

// A file whose writes fail once a number of bytes went through, as on a
// full disk, and which can run something when it first takes bytes.
class FaultyFile final : public File {
 public:
  FaultyFile(std::unique_ptr<File> inner, long budget, int* last_errno, std::function<void()> on_write)
      : inner_(std::move(inner)), budget_(budget), last_errno_(last_errno), on_write_(std::move(on_write)) {}
  long Read(void* b, size_t n) override { return inner_->Read(b, n); }
  long Write(const void* b, size_t n) override {
    if (auto run = std::exchange(on_write_, nullptr)) run();
    if (budget_ >= 0 && static_cast<long>(n) > budget_) {
      if (budget_ > 0) inner_->Write(b, static_cast<size_t>(budget_));
      budget_ = 0;
      *last_errno_ = ENOSPC;
      return -1;
    }
    if (budget_ >= 0) budget_ -= static_cast<long>(n);
    return inner_->Write(b, n);
  }
  bool Seek(int64_t p) override { return inner_->Seek(p); }
  int64_t Size() override { return inner_->Size(); }
  bool Flush() override { return inner_->Flush(); }

 private:
  std::unique_ptr<File> inner_;
  long budget_;
  int* last_errno_;
  std::function<void()> on_write_;
};

// The host's files with faults to order: a directory that takes no new files
// (the tests run as root, for whom permissions never refuse), writes that
// stop short, renames of new files that fail; and a count of the files
// opened for writing.
class FaultyMachine : public HeadlessMachine {
 public:
  explicit FaultyMachine(std::string dir) : HeadlessMachine({}, std::move(dir)) {}
  bool closed_dir = false;        // creating a file that does not exist fails
  bool fail_rename_into = false;  // a new file cannot take its name
  std::function<void(const std::string&)> on_truncate;  // an existing file is opened to be rewritten
  int files_written = 0;
  std::unique_ptr<File> Open(const std::string& path, OpenFor how, FileMode mode) override {
    const bool existed = fs::exists(path);
    if (closed_dir && how == OpenFor::kWrite && !existed) {
      last_errno_ = EACCES;
      return nullptr;
    }
    if (how == OpenFor::kWrite && existed && on_truncate) on_truncate(path);
    auto f = HeadlessMachine::Open(path, how, mode);
    return f && how == OpenFor::kWrite ? Written(std::move(f)) : std::move(f);
  }
  std::unique_ptr<File> CreateUniqueFile(const std::string& prefix, unsigned permissions, FileMode mode,
                                         std::string* path) override {
    if (closed_dir) {
      last_errno_ = EACCES;
      return nullptr;
    }
    auto f = HeadlessMachine::CreateUniqueFile(prefix, permissions, mode, path);
    if (f) made_.push_back(*path);
    return f ? Written(std::move(f)) : nullptr;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    if (fail_rename_into && std::find(made_.begin(), made_.end(), from) != made_.end()) {
      last_errno_ = EXDEV;
      return false;
    }
    return HeadlessMachine::Rename(from, to);
  }
  std::function<void()> on_write;  // runs once, when the next written file first takes bytes
  // The disk fills up: of the next files written, after the first skip of
  // them, files fail once budget bytes went into each.
  void FillDiskAfter(long budget, int skip = 0, int files = 1) {
    budget_ = budget;
    skip_ = skip;
    files_ = files;
  }

 private:
  std::unique_ptr<File> Written(std::unique_ptr<File> f) {
    ++files_written;
    long budget = -1;
    if (files_ > 0 && skip_-- <= 0) {
      budget = budget_;
      --files_;
    }
    return std::make_unique<FaultyFile>(std::move(f), budget, &last_errno_, std::exchange(on_write, nullptr));
  }
  std::vector<std::string> made_;
  long budget_ = -1;
  int skip_ = 0, files_ = 0;
};

SafeWriteResult Write(Machine& m, const std::string& path, const std::string& bytes, bool backup,
                      FileMode mode = FileMode::kBinary) {
  return SafeWriteFile(m, path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), mode, backup);
}

unsigned ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Only the file, its backup and nothing left over (no temporary file).
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BackupName, ReplacesTheExtensionOfTheLastPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/notes.txt", "/d/notes.BAK"},   {"/d/README", "/d/README.BAK"}, {"/d.x/README", "/d.x/README.BAK"},
      {"/d/.profile", "/d/.profile.BAK"}, {"a.tar.gz", "a.tar.BAK"},      {"x.BAK", "x.BAK"},
  };
  for (auto [path, backup] : cases) EXPECT_EQ(BackupName(path), backup) << path;
}

TEST(SafeWrite, NewAndReplacedFilesWithBackupAndPermissions) {
  TempDir dir;
  FaultyMachine m(dir.path());
  const std::string path = dir / "a.txt";
  ASSERT_TRUE(Write(m, path, "one\n", true).ok);
  EXPECT_EQ(ReadWholeFile(path), "one\n");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt"}));  // nothing to back up yet

  chmod(path.c_str(), 0640);
  ASSERT_TRUE(Write(m, path, "two\nlines\n", true, FileMode::kText).ok);
  EXPECT_EQ(ReadWholeFile(path), "two\r\nlines\r\n");
  EXPECT_EQ(ReadWholeFile(dir / "a.BAK"), "one\n");
  EXPECT_EQ(ModeOf(path), 0640u);

  ASSERT_TRUE(Write(m, path, "three", false).ok);
  EXPECT_EQ(ReadWholeFile(dir / "a.BAK"), "one\n") << "no backup asked, the old one stays";
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.BAK", "a.txt"}));
}

TEST(SafeWrite, ABackupFileSavedWithBackupIsNotLost) {
  TempDir dir;
  FaultyMachine m(dir.path());
  WriteWholeFile(dir / "x.BAK", "old");
  ASSERT_TRUE(Write(m, dir / "x.BAK", "new", true).ok);
  EXPECT_EQ(ReadWholeFile(dir / "x.BAK"), "new");
}

TEST(SafeWrite, SymbolicLinkIsFollowedAndKept) {
  TempDir dir;
  FaultyMachine m(dir.path());
  fs::create_directory(dir / "real");
  WriteWholeFile(dir / "real/doc.txt", "old");
  fs::create_symlink("real/doc.txt", dir / "link.txt");
  SafeWriteResult r = Write(m, dir / "link.txt", "new", true);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadWholeFile(dir / "real/doc.txt"), "new");
  EXPECT_EQ(ReadWholeFile(dir / "real/doc.BAK"), "old");
  EXPECT_FALSE(fs::exists(dir / "link.BAK"));
}

TEST(SafeWrite, HardLinkedFileIsWrittenInPlaceAfterACopiedBackup) {
  TempDir dir;
  FaultyMachine m(dir.path());
  WriteWholeFile(dir / "a.txt", "old");
  fs::create_hard_link(dir / "a.txt", dir / "b.txt");
  ASSERT_TRUE(Write(m, dir / "a.txt", "new", true).ok);
  EXPECT_EQ(ReadWholeFile(dir / "b.txt"), "new") << "the other name sees the new text";
  EXPECT_EQ(fs::hard_link_count(dir / "a.txt"), 2u);
  EXPECT_EQ(ReadWholeFile(dir / "a.BAK"), "old");
  EXPECT_EQ(fs::hard_link_count(dir / "a.BAK"), 1u);
}

// Without a copy of the old text beside it a file is not rewritten: where
// the directory takes no new file, nothing is written at all.
TEST(SafeWrite, ClosedDirectoryRefusesTheSaveAndKeepsTheFile) {
  struct Case {
    const char* name;
    bool second_name;
    std::string error;
  } cases[] = {
      {"one name", false, "Permission denied"},
      {"two names, written in place", true, "no copy of the old text beside it: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FaultyMachine m(dir.path());
    WriteWholeFile(dir / "a.txt", "old");
    chmod((dir / "a.txt").c_str(), 0600);
    if (c.second_name) fs::create_hard_link(dir / "a.txt", dir / "b.txt");
    const std::vector<std::string> names = Names(dir.path());
    m.closed_dir = true;
    SafeWriteResult r = Write(m, dir / "a.txt", "new text", true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "old");
    EXPECT_EQ(ModeOf(dir / "a.txt"), 0600u);
    EXPECT_EQ(Names(dir.path()), names);

    r = Write(m, dir / "new.txt", "x", false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Permission denied");
    EXPECT_FALSE(fs::exists(dir / "new.txt"));
  }
}

TEST(SafeWrite, AFileWithoutWritePermissionIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    unsigned mode;
    bool second_name, through_link;
  } cases[] = {
      {"read-only", 0444, false, false},
      {"read-only with two names", 0444, true, false},
      {"no permissions at all", 0000, false, false},
      {"read-only behind a symbolic link", 0444, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FaultyMachine m(dir.path());
    WriteWholeFile(dir / "a.txt", "old");
    chmod((dir / "a.txt").c_str(), c.mode);
    if (c.second_name) fs::create_hard_link(dir / "a.txt", dir / "b.txt");
    if (c.through_link) fs::create_symlink("a.txt", dir / "link.txt");
    const std::vector<std::string> names = Names(dir.path());
    SafeWriteResult r = Write(m, dir / (c.through_link ? "link.txt" : "a.txt"), "new", true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Permission denied");
    EXPECT_EQ(m.files_written, 0);
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "old");
    EXPECT_EQ(ModeOf(dir / "a.txt"), c.mode);
    EXPECT_EQ(Names(dir.path()), names);
  }
}

// A file written in place loses its old bytes when it is opened to be
// rewritten; by then they are whole, on the disk, beside it.
TEST(SafeWrite, AnInPlaceSaveKeepsTheOldTextBesideTheFileUntilTheNewIsWritten) {
  TempDir dir;
  FaultyMachine m(dir.path());
  const std::string path = dir / "a.txt", copy = dir / "a.txt.kv-old";
  const std::string old(100000, 'o'), text(150000, 'n');
  WriteWholeFile(path, old);
  chmod(path.c_str(), 0640);
  fs::create_hard_link(path, dir / "b.txt");
  int truncations = 0;
  m.on_truncate = [&](const std::string& opened) {
    if (opened != path) return;
    ++truncations;
    EXPECT_EQ(ReadWholeFile(copy), old);
    EXPECT_EQ(ModeOf(copy), 0600u) << "the old text is the owner's alone";
  };
  SafeWriteResult r = Write(m, path, text, false);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(truncations, 1);
  EXPECT_EQ(ReadWholeFile(dir / "b.txt"), text);
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));

  // The write fails and so does putting the old bytes back: the copy stays,
  // and the message says where the old text is.
  m.on_truncate = nullptr;
  m.FillDiskAfter(5000, 1, 2);
  r = Write(m, path, old, false);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "No space left on device; the old text is in a.txt.kv-old");
  EXPECT_EQ(ReadWholeFile(copy), text);
  EXPECT_EQ(LeftOverSafetyCopy(m, dir / "b.txt"), "");
  EXPECT_EQ(LeftOverSafetyCopy(m, path), copy);
}

TEST(SafeWrite, ACopyLeftByAnInterruptedSaveStopsEverySaveOfTheFile) {
  struct Case {
    const char* name;
    bool second_name, through_link;
    std::string error;
  } cases[] = {
      {"one name", false, false, "a.txt.kv-old left by an interrupted save"},
      {"two names", true, false, "a.txt.kv-old left by an interrupted save"},
      {"behind a link from elsewhere", false, true, "@/real/a.txt.kv-old left by an interrupted save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FaultyMachine m(dir.path());
    fs::create_directory(dir / "real");
    const std::string path = dir / "real/a.txt";
    WriteWholeFile(path, "");
    WriteWholeFile(path + ".kv-old", "the text before");
    if (c.second_name) fs::create_hard_link(path, dir / "real/b.txt");
    if (c.through_link) fs::create_symlink("real/a.txt", dir / "link.txt");
    const std::string saved = c.through_link ? dir / "link.txt" : path;
    SafeWriteResult r = Write(m, saved, "new", true);
    EXPECT_FALSE(r.ok);
    std::string error = c.error;
    if (error[0] == '@') error = dir.path() + error.substr(1);
    EXPECT_EQ(r.error, error);
    EXPECT_EQ(m.files_written, 0);
    EXPECT_EQ(ReadWholeFile(path), "");
    EXPECT_EQ(ReadWholeFile(path + ".kv-old"), "the text before");
  }
}

// The reason given is that of the call that failed, not of one before it.
TEST(HostFiles, AFailedWriteOrFlushGivesItsOwnReason) {
  TempDir dir;
  HeadlessMachine m({}, dir.path());
  EXPECT_FALSE(m.Remove("/nonexistent/kv-test"));
  EXPECT_EQ(m.LastError(), "No such file or directory");
  auto full = m.Open("/dev/full", OpenFor::kWrite, FileMode::kBinary);
  ASSERT_TRUE(full);
  const std::string bytes(10000, 'x');
  EXPECT_EQ(full->Write(bytes.data(), bytes.size()), -1);
  EXPECT_EQ(m.LastError(), "No space left on device");

  EXPECT_FALSE(m.Remove("/nonexistent/kv-test"));
  auto null = m.Open("/dev/null", OpenFor::kWrite, FileMode::kBinary);
  ASSERT_TRUE(null);
  EXPECT_FALSE(null->Flush());  // a device that keeps nothing cannot be synced
  EXPECT_EQ(m.LastError(), "Invalid argument");
}

// A FIFO under a name the editor opens (a table, a print file) has no one
// at its other end: reading finds it empty, writing is refused, and neither
// waits for a peer.
TEST(HostFiles, AFifoWithoutAPeerHoldsNoOpenUp) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string seen = kvtest::InChild([&] {
    HeadlessMachine m({}, dir.path());
    std::string out;
    if (auto f = m.Open(fifo, OpenFor::kRead, FileMode::kBinary)) {
      char buf[8];
      out += "read " + std::to_string(f->Read(buf, sizeof buf));
    }
    for (OpenFor how : {OpenFor::kWrite, OpenFor::kAppend})
      out += m.Open(fifo, how, FileMode::kBinary) ? ", written" : ", refused: " + m.LastError();
    return out;
  });
  EXPECT_EQ(seen, "read 0, refused: No such device or address, refused: No such device or address");
}

TEST(HostFiles, UniqueFilesNeverOpenAnExistingOne) {
  TempDir dir;
  HeadlessMachine m({}, dir.path());
  std::vector<std::string> made;
  for (int i = 0; i < 50; ++i) {
    std::string path;
    auto f = m.CreateUniqueFile(dir / ".a.", 0600, FileMode::kBinary, &path);
    ASSERT_TRUE(f);
    EXPECT_EQ(path.rfind(dir / ".a.", 0), 0u) << path;
    EXPECT_EQ(f->Write("x", 1), 1);
    made.push_back(path);
  }
  std::sort(made.begin(), made.end());
  EXPECT_EQ(std::unique(made.begin(), made.end()), made.end());
  EXPECT_EQ(Names(dir.path()).size(), made.size());
  std::string path;
  EXPECT_FALSE(m.CreateUniqueFile(dir / "none/.a.", 0600, FileMode::kBinary, &path));
  EXPECT_EQ(m.LastError(), "No such file or directory");
}

// A reader waits while a save holds the file, and then reads what the save
// left, also when the save put a new file under the name.
TEST(HostFiles, ALockedReadWaitsForTheSaveAndFindsItsFile) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced by a new file" : "written in place");
    TempDir dir;
    HeadlessMachine saver({}, dir.path()), reader({}, dir.path());
    const std::string path = dir / "a.txt";
    WriteWholeFile(path, "old");
    auto held = saver.OpenLocked(path, FileMode::kBinary, true);
    ASSERT_TRUE(held);
    std::atomic<bool> read{false};
    std::string seen;
    std::thread t([&] {
      auto f = reader.OpenLocked(path, FileMode::kBinary, false);
      char buf[16];
      long n = f ? f->Read(buf, sizeof buf) : -1;
      seen.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
      read = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(read) << "the reader did not wait";
    if (replaced) {
      WriteWholeFile(dir / "new", "new");
      fs::rename(dir / "new", path);
    } else {
      WriteWholeFile(path, "new");
    }
    held.reset();
    t.join();
    EXPECT_EQ(seen, "new");
  }
}

TEST(SafeWrite, FailuresLeaveTheOldFileIntact) {
  TempDir dir;
  FaultyMachine m(dir.path());
  const std::string path = dir / "a.txt";
  const std::string old(100000, 'o');
  WriteWholeFile(path, old);
  const std::string text(200000, 'n');

  m.FillDiskAfter(70000);  // the disk fills up halfway
  SafeWriteResult r = Write(m, path, text, true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ReadWholeFile(path), old);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt"}));

  m.fail_rename_into = true;  // the new file cannot be put in place
  r = Write(m, path, text, true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ReadWholeFile(path), old);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt"})) << "the backup went back to its name";

  // Written in place (a hard link) and failing after the copy of the old
  // text was made: the old bytes go back, and the copy goes.
  m.fail_rename_into = false;
  fs::create_hard_link(path, dir / "b.txt");
  m.FillDiskAfter(5000, 1);
  r = Write(m, path, text, false);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "No space left on device");
  EXPECT_EQ(ReadWholeFile(dir / "b.txt"), old);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(SafeWrite, DirectoryIsRefused) {
  TempDir dir;
  FaultyMachine m(dir.path());
  fs::create_directory(dir / "sub");
  SafeWriteResult r = Write(m, dir / "sub", "x", true);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
}

}  // namespace
}  // namespace kv
