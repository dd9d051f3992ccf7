#include "platform/safe_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "headless_run.h"
#include "platform/headless.h"

namespace kv {
namespace {

using kvtest::ReadWholeFile;
using kvtest::TempDir;
using kvtest::WriteWholeFile;
namespace fs = std::filesystem;

// A file whose writes fail once a number of bytes went through, as on a full disk.
class ShortFile final : public File {
 public:
  ShortFile(std::unique_ptr<File> inner, long budget) : inner_(std::move(inner)), budget_(budget) {}
  long Read(void* b, size_t n) override { return inner_->Read(b, n); }
  long Write(const void* b, size_t n) override {
    if (static_cast<long>(n) > budget_) {
      if (budget_ > 0) inner_->Write(b, static_cast<size_t>(budget_));
      budget_ = 0;
      return -1;
    }
    budget_ -= static_cast<long>(n);
    return inner_->Write(b, n);
  }
  bool Seek(int64_t p) override { return inner_->Seek(p); }
  int64_t Size() override { return inner_->Size(); }
  bool Flush() override { return inner_->Flush(); }

 private:
  std::unique_ptr<File> inner_;
  long budget_;
};

// The host's files with faults to order: a directory that takes no new files
// (the tests run as root, for whom permissions never refuse), writes that
// stop short, renames that fail.
class FaultyMachine : public HeadlessMachine {
 public:
  explicit FaultyMachine(std::string dir) : HeadlessMachine({}, std::move(dir)) {}
  bool closed_dir = false;       // creating a file that does not exist fails
  long write_budget = -1;        // bytes the next written file takes before failing; -1 no limit
  bool fail_rename_into = false; // renaming onto an existing name fails
  std::unique_ptr<File> Open(const std::string& path, OpenFor how, FileMode mode) override {
    if (closed_dir && how == OpenFor::kWrite && !fs::exists(path)) {
      errno = EACCES;
      return nullptr;
    }
    auto f = HeadlessMachine::Open(path, how, mode);
    if (f && how == OpenFor::kWrite && write_budget >= 0) {
      long budget = std::exchange(write_budget, -1);
      return std::make_unique<ShortFile>(std::move(f), budget);
    }
    return f;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    if (fail_rename_into && LastPathPart(from).find(".kv~") != std::string::npos) return false;
    return HeadlessMachine::Rename(from, to);
  }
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

TEST(SafeWrite, ClosedDirectoryWritesAnExistingFileInPlace) {
  TempDir dir;
  FaultyMachine m(dir.path());
  WriteWholeFile(dir / "a.txt", "old");
  chmod((dir / "a.txt").c_str(), 0600);
  m.closed_dir = true;
  SafeWriteResult r = Write(m, dir / "a.txt", "new text", true);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "new text");
  EXPECT_EQ(ModeOf(dir / "a.txt"), 0600u);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt"})) << "no backup could be made there";

  r = Write(m, dir / "new.txt", "x", false);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(fs::exists(dir / "new.txt"));
}

TEST(SafeWrite, FailuresLeaveTheOldFileIntact) {
  TempDir dir;
  FaultyMachine m(dir.path());
  const std::string path = dir / "a.txt";
  const std::string old(100000, 'o');
  WriteWholeFile(path, old);
  const std::string text(200000, 'n');

  m.write_budget = 70000;  // the disk fills up halfway
  SafeWriteResult r = Write(m, path, text, true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ReadWholeFile(path), old);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt"}));

  m.fail_rename_into = true;  // the new file cannot be put in place
  r = Write(m, path, text, true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ReadWholeFile(path), old);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt"})) << "the backup went back to its name";

  // Written in place (a hard link) and failing: the old bytes go back.
  m.fail_rename_into = false;
  fs::create_hard_link(path, dir / "b.txt");
  m.write_budget = 5000;
  r = Write(m, path, text, false);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ReadWholeFile(dir / "b.txt"), old);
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
