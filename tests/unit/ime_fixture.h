// An editor with tiny hand-made dictionaries beside it, for the input-method
// tests: the dictionaries are built here in their file formats, loaded as at
// start-up, and keys are handed in as the main loop hands them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/commands.h"
#include "core/startup.h"
#include "edit_fixture.h"
#include "headless_run.h"
#include "input/assoc.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "platform/charset.h"

namespace kvtest {

inline std::string Gb(const std::string& utf8) {
  std::string gb;
  EXPECT_TRUE(kv::Utf8ToGb(utf8, gb)) << utf8;
  return gb;
}

inline std::string Seven(const std::string& gb) {
  std::string s = gb;
  for (char& c : s) c = static_cast<char>(c & 0x7F);
  return s;
}

// A candidate list in 7-bit form from units: one character, or a phrase.
inline std::string Units(const std::vector<std::string>& units_utf8) {
  std::string out;
  for (const auto& u : units_utf8) {
    std::string s = Seven(Gb(u));
    if (s.size() > 2) s[0] = static_cast<char>(s[0] | 0x80);
    out += s;
  }
  return out;
}

struct PinYinGroup {
  int initial;
  int code;         // final x 5 + tone
  std::string gb;   // its characters, GB2312
};

inline void Put16(std::string& s, size_t at, int v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}

// pinyin.dic for groups given in index order.
inline std::string BuildPinYinDict(const std::vector<PinYinGroup>& groups) {
  std::string head(62, 'h');
  std::string index, chars;
  for (const auto& g : groups) {
    std::string e(4, '\0');
    e[0] = static_cast<char>(0x80 | g.initial);
    e[1] = static_cast<char>(g.code);
    Put16(e, 2, static_cast<int>(chars.size() / 2));
    index += e;
    chars += Seven(g.gb);
  }
  std::string end(4, '\0');
  end[0] = static_cast<char>(0xFF);
  Put16(end, 2, static_cast<int>(chars.size() / 2));
  index += end;
  std::string n(2, '\0');
  Put16(n, 0, static_cast<int>(groups.size() + 1));
  return head + n + index + chars;
}

// kavorlx.dic from the lists of some keys (units as for Units).
inline std::string BuildAssocDict(const std::map<std::string, std::vector<std::string>>& lists) {
  std::vector<std::string> per(kv::kAssocKeys);
  for (const auto& [key, units] : lists) {
    const std::string g = Gb(key);
    const int k = kv::AssocKey(static_cast<uint8_t>(g[0]), static_cast<uint8_t>(g[1]));
    EXPECT_GE(k, 0) << key;
    per[static_cast<size_t>(k)] = Units(units);
  }
  std::string head(kv::kAssocHeadSize, '\0');
  std::string data;
  for (int k = 0; k < kv::kAssocKeys; ++k) {
    Put16(head, 64 + 2 * static_cast<size_t>(k), static_cast<int>(data.size() / 2));
    data += per[static_cast<size_t>(k)];
  }
  Put16(head, 64 + 2 * kv::kAssocKeys, static_cast<int>(data.size() / 2));
  return head + data;
}

// Initials and finals of the fixture's syllables.
enum { kA = 0, kG = 10, kR = 19, kSh = 21, kX = 23, kZh = 25, kV = 26 };
enum { kFinalAn = 2, kFinalEn = 7, kFinalI = 9, kFinalIan = 11, kFinalIn = 15, kFinalOng = 20, kFinalUo = 30 };

inline std::vector<PinYinGroup> DefaultGroups() {
  return {
      {kA, kFinalAn * 5 + 1, Gb("安")},
      {kG, kFinalUo * 5 + 1, Gb("锅")},
      {kG, kFinalUo * 5 + 2, Gb("国")},
      {kG, kFinalUo * 5 + 3, Gb("果")},
      {kR, kFinalEn * 5 + 2, Gb("仁人")},
      {kR, kFinalEn * 5 + 4, Gb("任认")},
      {kSh, kFinalI * 5 + 4, Gb("是事市")},
      {kX, kFinalI * 5 + 1, Gb("西希")},
      {kX, kFinalIan * 5 + 1, Gb("先仙")},
      {kX, kFinalIn * 5 + 1, Gb("新心")},
      // A level-2 hanzi and a row-15 traditional form among level-1 ones.
      {kZh, kFinalOng * 5 + 1, Gb("中螽钟") + "\xAF\xA1"},
      {kZh, kFinalOng * 5 + 3, Gb("种肿")},
      {kZh, kFinalOng * 5 + 4, Gb("中重众")},
      {kV, 1, Gb("，。")},
  };
}

inline std::map<std::string, std::vector<std::string>> DefaultAssoc() {
  return {
      {"中", {"国", "心", "国人", "国家队"}},
      {"西", {"安", "安市"}},
      {"国", {"家", "家人"}},
  };
}

class ImeFixture : public EditFixture {
 public:
  explicit ImeFixture(const std::string& script = "",
                      const std::vector<PinYinGroup>& groups = DefaultGroups(),
                      const std::map<std::string, std::vector<std::string>>& assoc = DefaultAssoc())
      : EditFixture(script) {
    ed.start.ProgramDir = dir.path();
    WriteWholeFile(dir / "pinyin.dic", BuildPinYinDict(groups));
    WriteWholeFile(dir / "kavorlx.dic", BuildAssocDict(assoc));
    ed.ime.DictBuffer = static_cast<uint8_t*>(kv::AllocParagraphs(ed.memory, kv::kDictBufferSize / 16));
    std::string reason;
    EXPECT_EQ(kv::LoadPinYin(ed.ime, &reason), 0) << reason;
    EXPECT_EQ(kv::LoadAssoc(ed.ime, &reason), 0) << reason;
    ed.Settings().DynamicPinYinOrder = 0;
    kv::SetInputMode(ed.ime, kv::kModePinYin);
  }

  // Hands each byte to the main loop's first step, as typed keys.
  void Keys(const std::string& keys) {
    for (unsigned char c : keys) Press(c);
  }
  void Press(int key, bool keypad = false, bool direct = false) {
    ed.loop.KeypadKey = keypad;
    ed.ime.DirectSelect = direct;
    kv::HandleTextKey(ed, key);
    ed.loop.KeypadKey = false;
    ed.ime.DirectSelect = false;
  }
  // The Escape command when it does not open the menu.
  void Escape() { ed.handlers.At[kv::cmd::Escape](ed); }
  // The BottomLine as GB2312 text.
  std::string Status() { return Row(ed.screen.BottomRow); }
  // The candidate list shown, in 7-bit form.
  std::string Candidates() const {
    const kv::ByteList& l = ed.ime.CandidateList;
    return l.Data ? std::string(reinterpret_cast<const char*>(l.Data), static_cast<size_t>(l.Length)) : "";
  }
  // The characters filed under a toned syllable, 7-bit.
  std::string Group(int initial, int code) {
    kv::ByteList slice;
    if (!kv::FindToned(ed.ime, initial, code, &slice)) return "<none>";
    return std::string(reinterpret_cast<const char*>(slice.Data), static_cast<size_t>(slice.Length));
  }
  std::string AssocOf(const std::string& utf8) {
    const std::string g = Gb(utf8);
    kv::ByteList list;
    if (!kv::LookupAssoc(ed.ime, static_cast<uint8_t>(g[0]), static_cast<uint8_t>(g[1]), &list)) return "<none>";
    return std::string(reinterpret_cast<const char*>(list.Data), static_cast<size_t>(list.Length));
  }
  kv::InputStateValue State() const { return ed.ime.InputState; }
  bool Beeped() const { return !ed.loop.CommandOk; }

  TempDir dir;
};

}  // namespace kvtest
