// Saving under adverse conditions, through the built editor: files the user
// may not write, saves killed half-way, editors saving one file at once, and
// a full disk. The files left behind are read byte for byte.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor_install.h"
#include "headless_run.h"
#include "platform/headless.h"

namespace fs = std::filesystem;

namespace kvtest {
namespace {

// A user and group the tests may act as, owning nothing on the system.
constexpr int kOtherUser = 54321;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// An installed editor and a.txt holding "aaa\n" in a directory the other
// user owns, where the session runs; the screens go to a directory of their
// own. Without root the directories are the test's. The editor reads its
// fonts from a copy beside it.
struct UserFile {
  UserFile() {
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    for (const std::string& d : {work, dumps}) {
      fs::create_directory(d);
      if (geteuid() == 0 && chown(d.c_str(), kOtherUser, kOtherUser) != 0) ok = false;
    }
    WriteWholeFile(file, "aaa\n");
    // The other user may not reach the build's directory (a checkout in a
    // private directory): the screen fonts go beside the editor.
    for (const char* font : {"ascii.16", "CCLIB.16", "CCLIBF.16"})
      fs::copy_file(fs::path(KV_DATA_DIR) / font, dir / font);
    WriteWholeFile(dir / "KAVORI.INI", "KVZK=" + dir.path() + "\n");
  }
  // The session on a.txt, as the other user or as the test's.
  HeadlessResult Run(const std::string& script, bool as_other_user) const {
    HeadlessOptions opt;
    opt.editor = exe;
    opt.args = {"a.txt"};
    opt.dump = dumps;
    if (as_other_user) opt.uid = opt.gid = kOtherUser;
    return RunHeadless(work, script, opt);
  }
  TempDir dir;
  std::string exe = InstallEditor(dir);
  std::string work = dir / "work", dumps = dir / "dumps", file = work + "/a.txt";
  bool ok = !exe.empty();
};

TEST(SaveSession, AFileTheUserMayNotWriteIsRefusedAndKeepsTheChanges) {
  struct Case {
    const char* name;
    unsigned mode;
    bool second_name;  // a hard link, so the file would be written in place
    bool as_other_user;  // the file is root's, the directory and the session the other user's
  } cases[] = {
      {"no write permission", 0444, false, false},
      {"no write permission, two names", 0444, true, false},
      {"another user's file in the user's own directory", 0644, false, true},
      {"another user's file with two names", 0644, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.as_other_user && geteuid() != 0) continue;  // only root can act as a second user
    UserFile u;
    ASSERT_TRUE(u.ok);
    const std::string& file = u.file;
    chmod(file.c_str(), c.mode);
    if (c.second_name) fs::create_hard_link(file, u.work + "/b.txt");
    const struct stat before = StatOf(file);
    const std::vector<std::string> names = Names(u.work);
    HeadlessResult r = u.Run("\"X\" F2 screen=failed ^F3", c.as_other_user);
    EXPECT_EQ(r.status, 3) << r.errors;
    EXPECT_EQ(r.Row(10, "failed"), "存盘错误：" + file + ": Permission denied") << r.Screen("failed");
    EXPECT_NE(r.Row(10).find("保留改动"), std::string::npos) << "Modified stays set\n" << r.Screen();
    EXPECT_EQ(ReadWholeFile(file), "aaa\n");
    const struct stat after = StatOf(file);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Names(u.work), names) << "no backup, no temporary file";
  }
}

TEST(SaveSession, AWritableFileOfAnotherUserKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  struct Case {
    const char* name;
    int file_uid, file_gid;
    unsigned mode;
    bool as_other_user;
  } cases[] = {
      // Root may write anyone's file; the saved file stays the owner's.
      {"root saves the other user's file", kOtherUser, kOtherUser, 0644, false},
      // A member of the file's group may write it but not give a new file
      // to its owner: it is written in place.
      {"a group member saves root's group-writable file", 0, kOtherUser, 0664, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserFile u;
    ASSERT_TRUE(u.ok);
    const std::string& file = u.file;
    ASSERT_EQ(chown(file.c_str(), c.file_uid, c.file_gid), 0);
    chmod(file.c_str(), c.mode);
    HeadlessResult r = u.Run("\"X\" F2 ^F3", c.as_other_user);
    EXPECT_EQ(r.status, 0) << r.Screen();
    EXPECT_EQ(ReadWholeFile(file), "Xaaa\n");
    const struct stat after = StatOf(file);
    EXPECT_EQ(static_cast<int>(after.st_uid), c.file_uid);
    EXPECT_EQ(static_cast<int>(after.st_gid), c.file_gid);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(ReadWholeFile(u.work + "/a.BAK"), "aaa\n");
  }
}

// A file with two names is written in place. Killed at any moment, the
// editor leaves either the old or the new text in the file, or a complete
// copy of the text it was replacing beside it.
TEST(SaveSession, KillingAnInPlaceSaveLeavesACompleteCopyOfTheOldText) {
  TempDir dir;
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) { o.SaveBinary = 0; });
  ASSERT_FALSE(exe.empty());
  std::string text;
  for (int i = 0; text.size() < 60000; ++i) text += "line " + std::to_string(i) + " of the old text\n";
  const std::string old_file = CrLf(text), new_file = "X" + old_file;
  const std::string doc = dir / "doc.txt", copy = dir / "doc.txt.kv-old";
  std::string script = "\"X\"";
  for (int i = 0; i < 3000; ++i) script += " F2";
  WriteWholeFile(dir / "script.keys", script);
  std::mt19937 rng(11);
  int copies_left = 0;
  for (int round = 0; round < 30; ++round) {
    WriteWholeFile(doc, old_file);
    fs::remove(dir / "other.txt");
    fs::create_hard_link(doc, dir / "other.txt");
    RunAndKill(exe, dir.path(), "doc.txt", 20000 + rng() % 400000);
    const std::string now = ReadWholeFile(doc);
    if (fs::exists(copy)) {
      ++copies_left;
      const std::string kept = ReadWholeFile(copy);
      EXPECT_TRUE(kept == old_file || kept == new_file) << "round " << round << ": a copy of " << kept.size();
      fs::remove(copy);
    } else {
      EXPECT_TRUE(now == old_file || now == new_file) << "round " << round << ": " << now.size() << " bytes";
    }
    EXPECT_EQ(fs::hard_link_count(doc), 2u) << "round " << round;
    fs::remove(dir / "doc.BAK");
  }
  RecordProperty("copies_left", copies_left);
}

// What an interrupted in-place save left is reported when the file is opened,
// and no save goes over it until the user has dealt with it.
TEST(SaveSession, ALeftOverCopyIsReportedAtTheNextStartAndSave) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  ASSERT_FALSE(exe.empty());
  WriteWholeFile(dir / "doc.txt", "");
  WriteWholeFile(dir / "doc.txt.kv-old", "the text before\n");
  HeadlessResult r = RunInstalled(dir, exe, "screen=notice SPACE \"X\" F2 screen=refused ^F3", {"doc.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.Row(10, "notice"), "警告：doc.txt.kv-old 是 doc.txt 存盘中断前的内容 - 按任意键继续")
      << r.Screen("notice");
  EXPECT_EQ(r.Row(10, "refused"), "存盘错误：" + dir / "doc.txt" + ": doc.txt.kv-old left by an interrupted save")
      << r.Screen("refused");
  EXPECT_NE(r.Row(10).find("保留改动"), std::string::npos) << r.Screen();
  EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), "");
  EXPECT_EQ(ReadWholeFile(dir / "doc.txt.kv-old"), "the text before\n");

  // The dictionaries are looked at when the editor starts; SaveDic leaves
  // them alone.
  WriteWholeFile(dir / "pinyin.dic.kv-old", ReadWholeFile(dir / "pinyin.dic"));
  fs::remove(dir / "doc.txt.kv-old");
  const std::string pinyin = ReadWholeFile(dir / "pinyin.dic");
  r = RunInstalled(dir, exe, "screen=notice SPACE ^F2 screen=refused", {"doc.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.Row(10, "notice"), "警告：pinyin.dic.kv-old 是 pinyin.dic 存盘中断前的内容 - 按任意键继续")
      << r.Screen("notice");
  // The message names the dictionary; its path loses its beginning to fit.
  const std::string refused = r.Row(10, "refused");
  const std::string reason = "pinyin.dic: pinyin.dic.kv-old left by an interrupted save";
  EXPECT_EQ(refused.rfind("字典存盘错误：...", 0), 0u) << r.Screen("refused");
  EXPECT_EQ(refused.substr(refused.size() - reason.size()), reason) << r.Screen("refused");
  EXPECT_EQ(ReadWholeFile(dir / "pinyin.dic"), pinyin);
}

// Editors saving one file at the same moment: every save succeeds, and a
// reader meanwhile (reading as the editor reads) finds the file, whole, at
// every moment.
TEST(SaveSession, EditorsSavingOneFileAtOnceNeitherFailNorShowAHalfFile) {
  constexpr int kEditors = 4, kSaves = 80;
  struct Case {
    const char* name;
    const char* save;     // the keys of one save
    const char* file;     // the file read meanwhile
    const char* success;  // on the BottomLine after each save; "" for no error message
    bool second_name;     // doc.txt has two names: written in place
  } cases[] = {
      {"dictionaries", "^F2", "pinyin.dic", "字典存盘完毕", false},
      {"a text with its backup", "\"X\" F2", "doc.txt", "", false},
      {"a text with two names", "\"X\" F2", "doc.txt", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string exe = InstallEditor(dir);
    ASSERT_FALSE(exe.empty());
    const std::string original_doc = std::string(20000, 'd') + "\n";
    WriteWholeFile(dir / "doc.txt", original_doc);
    if (c.second_name) fs::create_hard_link(dir / "doc.txt", dir / "other.txt");
    const std::string original = ReadWholeFile(dir / c.file);
    // A valid doc.txt is some X's (one process's saves) before the text.
    auto whole = [&](const std::string& bytes) {
      if (c.file == std::string("pinyin.dic")) return bytes == original;
      const size_t xs = bytes.find_first_not_of('X');
      return xs != std::string::npos && bytes.compare(xs, std::string::npos, original) == 0;
    };
    std::vector<HeadlessProcess> editors;
    for (int e = 0; e < kEditors; ++e) {
      const std::string dump = dir / ("dump" + std::to_string(e));
      fs::create_directory(dump);
      std::string script;
      for (int s = 0; s < kSaves; ++s) script += std::string(c.save) + " screen=s" + std::to_string(s) + " ";
      HeadlessOptions opt;
      opt.editor = exe;
      opt.args = {"doc.txt"};
      opt.dump = dump;
      editors.push_back(StartHeadless(dir.path(), script, opt));
    }
    std::atomic<bool> done{false};
    int reads = 0, missing = 0, torn = 0;
    std::thread reader([&] {
      kv::HeadlessMachine m({}, dir.path());
      while (!done) {
        auto f = m.OpenLocked(dir / c.file, kv::FileMode::kBinary, false);
        if (!f) {
          ++missing;
          continue;
        }
        std::string bytes;
        char buf[8192];
        for (long got; (got = f->Read(buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(got));
        ++reads;
        if (!whole(bytes)) ++torn;
      }
    });
    int failed = 0;
    for (int e = 0; e < kEditors; ++e) {
      HeadlessResult r = FinishHeadless(editors[static_cast<size_t>(e)]);
      EXPECT_EQ(r.status, 3) << r.errors;
      for (int s = 0; s < kSaves; ++s) {
        const std::string row = r.Row(10, "s" + std::to_string(s));
        const bool ok = *c.success ? row.find(c.success) != std::string::npos
                                   : row.find("存盘错误") == std::string::npos;
        if (!ok && failed++ == 0) ADD_FAILURE() << "editor " << e << " save " << s << ": " << row;
      }
    }
    done = true;
    reader.join();
    RecordProperty(std::string(c.name) + ": reads", reads);
    EXPECT_EQ(failed, 0) << "of " << kEditors * kSaves << " saves";
    EXPECT_GT(reads, 0);
    EXPECT_EQ(missing, 0) << "of " << reads + missing << " reads";
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_TRUE(whole(ReadWholeFile(dir / c.file)));
    if (c.second_name) {
      EXPECT_EQ(fs::hard_link_count(dir / "doc.txt"), 2u);
    }
    for (const std::string& name : Names(dir.path()))
      EXPECT_TRUE(name[0] != '.' && name.find("kv-old") == std::string::npos) << "left behind: " << name;
  }
}

// A filesystem of its own, mounted for one test and filled to the last byte.
class FullDisk {
 public:
  FullDisk(const std::string& at, size_t bytes) : at_(at) {
    fs::create_directory(at);
    const std::string size = "size=" + std::to_string(bytes);
    mounted_ = mount("kvtest", at.c_str(), "tmpfs", 0, size.c_str()) == 0;
  }
  ~FullDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Takes every byte that is left.
  void Fill() const {
    FILE* f = fopen((at_ + "/filler").c_str(), "wb");
    if (!f) return;
    setvbuf(f, nullptr, _IONBF, 0);
    const std::string block(4096, 'f');
    while (fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    while (fputc('f', f) != EOF) {
    }
    fclose(f);
  }

 private:
  std::string at_;
  bool mounted_ = false;
};

TEST(SaveSession, AFullDiskIsReportedAsSuch) {
  TempDir dir;
  FullDisk disk(dir / "disk", fs::file_size(KV_EDITOR) + (8u << 20));
  if (!disk.mounted()) GTEST_SKIP() << "no filesystem can be mounted here (needs root)";
  const std::string work = dir / "disk";
  const std::string exe = InstallEditorIn(work, [](kv::OptionsArea& o) { o.AutoSaveMinutes = 1; });
  ASSERT_FALSE(exe.empty());
  const std::string text(30000, 't');
  WriteWholeFile(work + "/a.txt", text);
  disk.Fill();
  fs::create_directory(dir / "dumps");
  HeadlessOptions opt;
  opt.editor = exe;
  opt.args = {"a.txt"};
  opt.dump = dir / "dumps";
  // F2, then the autosave a minute later (1090 ticks), then SaveDic.
  HeadlessResult r = RunHeadless(work, "\"X\" F2 screen=save wait=1200 screen=autosave ^F2 screen=savedic", opt);
  EXPECT_EQ(r.status, 3) << r.errors;
  EXPECT_EQ(r.Row(10, "save"), "存盘错误：" + work + "/a.txt: No space left on device") << r.Screen("save");
  EXPECT_EQ(r.Row(10, "autosave"), "存盘错误：autosave.kvx: No space left on device") << r.Screen("autosave");
  EXPECT_EQ(r.Row(10, "savedic"), "字典存盘错误：" + work + "/pinyin.dic: No space left on device")
      << r.Screen("savedic");
  EXPECT_EQ(ReadWholeFile(work + "/a.txt"), text);
  for (const std::string& name : Names(work)) EXPECT_NE(name[0], '.') << "left behind: " << name;
}

}  // namespace
}  // namespace kvtest
