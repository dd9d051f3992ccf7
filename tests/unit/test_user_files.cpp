// Each user's own files beside an installed editor: which dictionary is read
// and where it is saved, the copy made only once something was learnt, the
// stamp of the shipped dictionary it came from, a damaged copy put aside for
// the shipped one, a newer shipped dictionary told of once, the user's
// KAVORI.INI lines and table methods.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/commands.h"
#include "platform/user_files.h"
#include "ime_fixture.h"
#include "input/assoc.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input_texts.h"

namespace {

namespace fs = std::filesystem;
using kvtest::BuildPinYinDict;
using kvtest::DefaultGroups;
using kvtest::Gb;
using kvtest::ImeFixture;
using kvtest::ReadWholeFile;
using kvtest::Seven;
using kvtest::WriteWholeFile;

const int kShi4 = kvtest::kFinalI * 5 + 4;

// The fixture's dictionaries are the shipped ones; the user's directory is
// a fresh one below it.
std::string UseUserDirectory(ImeFixture& f) {
  f.ed.start.UserDir = f.dir / "home/.local/share/kvcga";
  return f.ed.start.UserDir;
}

// Start-up's loading, on a fresh input-method state.
void LoadAsAtStart(ImeFixture& f) {
  static_cast<kv::ImeData&>(f.ed.ime) = kv::ImeData{};
  kv::LoadDictionaries(f.ed);
}

// Chooses 市, the last of shi4's three: the dynamic order moves it first.
void Learn(ImeFixture& f) {
  f.ed.Settings().DynamicPinYinOrder = 1;
  f.Keys("shi43");
  f.Escape();
}

bool NoKeyLeft(ImeFixture& f) { return f.machine.ScriptDone() && !f.machine.KeyWaiting(); }

class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserFiles, TheUserDataDirectoryFollowsXdgThenHome) {
  struct Case {
    const char* what;
    std::optional<std::string> xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME wins", "/data/u", "/home/u", "/data/u/kvcga"},
      {"a relative XDG_DATA_HOME is ignored", "data", "/home/u", "/home/u/.local/share/kvcga"},
      {"an empty one too", "", "/home/u", "/home/u/.local/share/kvcga"},
      {"HOME alone", std::nullopt, "/home/u", "/home/u/.local/share/kvcga"},
      {"neither", std::nullopt, std::nullopt, ""},
  };
  ImeFixture f;
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(kv::UserDataDirectory(f.machine), c.expected) << c.what;
  }
  // The program directory is writable here: everything stays in it.
  f.ed.start.UserDir = kv::ChooseUserDirectory(f.ed.machine, f.ed.start.ProgramDir);
  EXPECT_EQ(f.ed.start.UserDir, "");
}

TEST(UserFiles, DictionariesAreReadFromTheUserCopyOnceThereAndAlwaysSavedThere) {
  ImeFixture f;
  const std::string program = f.dir.path();
  f.ed.start.DicDir = f.dir / "tables";
  struct Case {
    const char* what;
    bool user_dir, user_files;
    std::string read, save, table;
  };
  const std::string user = f.dir / "home/.local/share/kvcga";
  const Case cases[] = {
      {"no user directory", false, false, program + "/pinyin.dic", program + "/pinyin.dic", program + "/tables"},
      {"no copy yet", true, false, program + "/pinyin.dic", user + "/pinyin.dic", program + "/tables"},
      {"a copy and a method of the user's", true, true, user + "/pinyin.dic", user + "/pinyin.dic", user},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.ed.start.UserDir = c.user_dir ? user : "";
    if (c.user_files) {
      fs::create_directories(user);
      WriteWholeFile(user + "/pinyin.dic", ReadWholeFile(program + "/pinyin.dic"));
      WriteWholeFile(user + "/kvinputA.dic", "table");
    }
    EXPECT_EQ(kv::PinYinPath(f.ed.ime), c.read);
    EXPECT_EQ(kv::DictionaryToSave(f.ed.data, kv::kPinYinFileName), c.save);
    EXPECT_EQ(kv::TableDirectory(f.ed.data, "kvinputA.dic"), c.table);
  }
}

TEST(UserFiles, TheCopyIsMadeOnceSomethingIsLearntAndStampedWithTheShippedFile) {
  ImeFixture f;
  const std::string user = UseUserDirectory(f);
  const std::string shipped_pinyin = ReadWholeFile(f.dir / "pinyin.dic");
  const std::string shipped_assoc = ReadWholeFile(f.dir / "kavorlx.dic");
  LoadAsAtStart(f);
  EXPECT_EQ(f.ed.ime.PinYinFile, f.dir / "pinyin.dic");

  // Nothing learnt: the shipped files serve, no directory is made.
  kv::SaveDictionaries(f.ed);
  EXPECT_FALSE(fs::exists(f.dir / "home"));

  Learn(f);
  f.ed.handlers.At[kv::cmd::SaveDic](f.ed);
  EXPECT_NE(f.Status().find(Gb("字典存盘完毕")), std::string::npos) << f.Status();
  ASSERT_TRUE(fs::exists(user + "/pinyin.dic"));
  EXPECT_EQ(f.ed.ime.PinYinFile, user + "/pinyin.dic");
  EXPECT_FALSE(fs::exists(user + "/kavorlx.dic")) << "the association dictionary learnt nothing";
  EXPECT_EQ(fs::status(user).permissions() & fs::perms::all, fs::perms::owner_all);
  // The shipped files are never written.
  EXPECT_EQ(ReadWholeFile(f.dir / "pinyin.dic"), shipped_pinyin);
  EXPECT_EQ(ReadWholeFile(f.dir / "kavorlx.dic"), shipped_assoc);

  const std::string stamp = ReadWholeFile(user + "/pinyin.dic.shipped");
  EXPECT_NE(stamp.find("\nfile " + (f.dir / "pinyin.dic") + "\n"), std::string::npos) << stamp;
  EXPECT_NE(stamp.find("\nsize " + std::to_string(shipped_pinyin.size()) + "\n"), std::string::npos) << stamp;
  EXPECT_NE(stamp.find("\nsum "), std::string::npos) << stamp;

  // A later save rewrites the copy and leaves the stamp as it was.
  f.Keys("shi42");
  f.Escape();
  kv::SaveDictionaries(f.ed);
  EXPECT_EQ(ReadWholeFile(user + "/pinyin.dic.shipped"), stamp);

  // The next start reads the copy with what was learnt.
  LoadAsAtStart(f);
  EXPECT_EQ(f.ed.ime.PinYinFile, user + "/pinyin.dic");
  EXPECT_EQ(f.Group(kvtest::kSh, kShi4), Seven(Gb("是市事")));
}

TEST(UserFiles, ADamagedCopyIsPutAsideAndTheShippedOneUsedWithANotice) {
  ImeFixture f("SPACE");
  const std::string user = UseUserDirectory(f);
  fs::create_directories(user);
  const std::string damaged = BuildPinYinDict(DefaultGroups()).substr(0, 100);
  WriteWholeFile(user + "/pinyin.dic", damaged);
  WriteWholeFile(user + "/pinyin.dic.damaged", "an older one");
  LoadAsAtStart(f);

  EXPECT_FALSE(f.ed.ime.NoPinYin);
  EXPECT_FALSE(f.ed.ime.NoAssociation);
  EXPECT_EQ(f.ed.ime.PinYinFile, f.dir / "pinyin.dic");
  EXPECT_FALSE(fs::exists(user + "/pinyin.dic"));
  EXPECT_EQ(ReadWholeFile(user + "/pinyin.dic.damaged.2"), damaged);
  EXPECT_EQ(ReadWholeFile(user + "/pinyin.dic.damaged"), "an older one");
  // The notice names both files and the reason, and waits for the one key.
  // The long path of the copy loses its beginning so that the reason still
  // fits on the row.
  EXPECT_EQ(f.Row(7).find(Gb("你的字典")), 4u) << f.Row(7);
  EXPECT_NE(f.Row(7).find(" ..."), std::string::npos) << f.Row(7);
  EXPECT_NE(f.Row(7).find("/home/.local/share/kvcga/pinyin.dic "), std::string::npos) << f.Row(7);
  EXPECT_NE(f.Row(7).find(kv::gb::ImeBadIndex), std::string::npos) << f.Row(7);
  EXPECT_NE(f.Row(8).find("pinyin.dic.damaged.2"), std::string::npos) << f.Row(8);
  EXPECT_NE(f.Row(9).find(f.dir / "pinyin.dic"), std::string::npos) << f.Row(9);
  EXPECT_TRUE(NoKeyLeft(f));

  // What is learnt now starts a new copy from the shipped dictionary.
  Learn(f);
  kv::SaveDictionaries(f.ed);
  EXPECT_EQ(f.ed.ime.PinYinFile, user + "/pinyin.dic");
  EXPECT_NE(ReadWholeFile(user + "/pinyin.dic.shipped").find("file " + (f.dir / "pinyin.dic")), std::string::npos);
}

TEST(UserFiles, ANewerShippedDictionaryIsToldOfOnceAndTheCopyKept) {
  struct Case {
    const char* what;
    bool other_content;
    int hours;  // the shipped file's new modification time, from the stamp's
    bool told;
  };
  const Case cases[] = {
      {"a newer shipped dictionary", true, 1, true},
      {"the same one, touched", false, 1, false},
      {"an older one", true, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImeFixture f(c.told ? "SPACE" : "");
    const std::string user = UseUserDirectory(f);
    LoadAsAtStart(f);
    Learn(f);
    kv::SaveDictionaries(f.ed);
    ASSERT_TRUE(fs::exists(user + "/pinyin.dic.shipped"));

    const fs::file_time_type stamped = fs::last_write_time(f.dir / "pinyin.dic");
    if (c.other_content) {
      auto groups = DefaultGroups();
      groups.push_back({kvtest::kZh, kvtest::kFinalOng * 5 + 5, Gb("中")});
      WriteWholeFile(f.dir / "pinyin.dic", BuildPinYinDict(groups));
    }
    fs::last_write_time(f.dir / "pinyin.dic", stamped + std::chrono::hours(c.hours));

    for (int start = 0; start < 2; ++start) {
      kv::ClearRows(f.ed.screen, 0, 9);
      LoadAsAtStart(f);
      EXPECT_EQ(f.ed.ime.PinYinFile, user + "/pinyin.dic");
      EXPECT_EQ(f.Group(kvtest::kSh, kShi4), Seven(Gb("市是事"))) << "the learning is kept";
      const bool shown = f.Row(7).find(Gb("系统的字典已更新")) != std::string::npos;
      EXPECT_EQ(shown, c.told && start == 0) << "start " << start << ": " << f.Row(7);
      if (shown) {
        EXPECT_NE(f.Row(7).find(f.dir / "pinyin.dic"), std::string::npos) << f.Row(7);
        EXPECT_NE(f.Row(8).find("kvcga/pinyin.dic"), std::string::npos) << f.Row(8);
      }
    }
    EXPECT_TRUE(NoKeyLeft(f));
  }
}

TEST(UserFiles, AFailedSaveNamesTheFile) {
  ImeFixture f("SPACE");
  // The user's directory cannot be made below a file.
  WriteWholeFile(f.dir / "home", "a file");
  const std::string user = UseUserDirectory(f);
  LoadAsAtStart(f);
  Learn(f);
  f.ed.handlers.At[kv::cmd::SaveDic](f.ed);
  EXPECT_TRUE(f.Beeped());
  const std::string status = f.Status();
  EXPECT_EQ(status.find(Gb("字典存盘错误")), 0u) << status;
  EXPECT_NE(status.find("/home: Not a directory"), std::string::npos) << status;
  EXPECT_LE(status.size(), 80u);
}

TEST(UserFiles, KavoriIniLinesComeFromTheProgramThenTheUser) {
  ImeFixture f;
  const std::string user = UseUserDirectory(f);
  fs::create_directories(user);
  const std::string long_line = "LPT1=" + std::string(200, 'p');
  WriteWholeFile(f.dir / "KAVORI.INI", "KVZK=/fonts\r\nKVDIC=/tables\r\n" + long_line + "\r\n");
  WriteWholeFile(user + "/KAVORI.INI", "KVZK=/my/fonts\nLPT2=/dev/null");
  std::vector<kv::IniFile> files = kv::KavoriIniFiles(f.ed.data);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, f.dir / "KAVORI.INI");
  EXPECT_EQ(files[0].lines, (std::vector<std::string>{"KVZK=/fonts", "KVDIC=/tables", long_line}));
  EXPECT_EQ(files[1].path, user + "/KAVORI.INI");
  EXPECT_EQ(files[1].lines, (std::vector<std::string>{"KVZK=/my/fonts", "LPT2=/dev/null"}));

  // Without a user directory, or without the program's file, only the other.
  f.ed.start.UserDir = "";
  EXPECT_EQ(kv::KavoriIniFiles(f.ed.data).size(), 1u);
  fs::remove(f.dir / "KAVORI.INI");
  f.ed.start.UserDir = user;
  files = kv::KavoriIniFiles(f.ed.data);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, user + "/KAVORI.INI");
}

}  // namespace
