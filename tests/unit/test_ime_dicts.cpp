// The two dictionaries as files: damaged ones are refused before anything
// reads them, edits keep them consistent and never overfill them, and saves
// replace the file only when the new one is written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "common/commands.h"
#include "core/key_loop.h"
#include "ime_fixture.h"
#include "input/assoc.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input_texts.h"

namespace {

using kvtest::BuildAssocDict;
using kvtest::BuildPinYinDict;
using kvtest::DefaultAssoc;
using kvtest::DefaultGroups;
using kvtest::Gb;
using kvtest::ImeFixture;
using kvtest::ReadWholeFile;
using kvtest::Seven;
using kvtest::Units;
using kvtest::WriteWholeFile;

// The second key byte of an index entry is final * 5 + tone, so adding 1, 2 or 3 to this value
// gives zhong2, zhong3 and zhong4. With final index 20 for "ong" it is 20 * 5 + 1 = 101.
const int kZhong1 = kvtest::kFinalOng * 5 + 1;

// Offsets in the fixture's pinyin.dic.
size_t EntryAt(int k) { return 64 + 4 * static_cast<size_t>(k); }

// One damaged file and the refusal expected for it. The image is a std::string because dictionary
// bytes may be zero, which a C string would end at.
struct DamagedImage {
  const char* what;
  std::string image;
  const char* reason;
};

// Each image, written as the dictionary file `name`, is refused by load with
// its reason.
template <size_t N>
void ExpectRefused(const char* name, int (*load)(kv::ImeState&, std::string*), const DamagedImage (&cases)[N]) {
  // Each case gets a fresh fixture, so nothing left by one refused load can influence the next.
  // The checks are EXPECTs, so one failing case does not hide the rest; `what` tells which it was.
  for (const DamagedImage& c : cases) {
    ImeFixture f;
    WriteWholeFile(f.dir / name, c.image);
    std::string reason;
    EXPECT_EQ(load(f.ed.ime, &reason), -1) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
  }
}

// Each case damages a copy of one good image in a single respect, so that the reason can be tied
// to that damage. The layout relied on is a 64-byte header with the entry count at 62, then 4-byte
// entries (two key bytes, a 16-bit start), then the two-byte characters.
TEST(PinYinDictFile, DamagedImagesAreRefusedWithTheirReason) {
  const std::string good = BuildPinYinDict(DefaultGroups());
  // One more than the groups: the index closes with an end entry, whose start bounds the last
  // group. Entry n - 1 is therefore the end entry, and the characters begin where entry n would
  // be.
  const int n = static_cast<int>(DefaultGroups().size()) + 1;
  const size_t chars_at = EntryAt(n);
  // Returns a changed copy; `good` itself must stay intact, as the later cases and the checks at
  // the end use it.
  auto with = [&](size_t at, char byte) {
    std::string s = good;
    s[at] = byte;
    return s;
  };
  // Swaps just the low bytes of two neighbouring starts, which leaves the keys in order: the
  // refusal must come from the starts.
  auto swapped_starts = [&] {
    std::string s = good;
    std::swap(s[EntryAt(3) + 2], s[EntryAt(4) + 2]);
    return s;
  };
  // Swaps just the second key bytes of entries 2 and 3 and leaves their starts alone, so only the
  // order of the keys is disturbed.
  auto swapped_keys = [&] {
    std::string s = good;
    std::swap(s[EntryAt(3) + 1], s[EntryAt(2) + 1]);
    return s;
  };
  const DamagedImage cases[] = {
      {"empty file", "", kv::gb::ImeBadShort},
      {"shorter than the header", good.substr(0, 40), kv::gb::ImeBadShort},
      {"index past the data", with(62, 0x70), kv::gb::ImeBadIndex},
      {"cut inside the index", good.substr(0, EntryAt(5)), kv::gb::ImeBadIndex},
      {"characters cut short", good.substr(0, good.size() - 4), kv::gb::ImeBadIndex},
      {"end entry past the characters", with(EntryAt(n - 1) + 3, 0x10), kv::gb::ImeBadIndex},
      {"starts out of order", swapped_starts(), kv::gb::ImeBadOrder},
      {"keys out of order", swapped_keys(), kv::gb::ImeBadOrder},
      {"no end entry", with(EntryAt(n - 1), static_cast<char>(0x85)), kv::gb::ImeBadEnd},
      {"an end entry in the middle", with(EntryAt(2), static_cast<char>(0xFF)), kv::gb::ImeBadEnd},
      {"tone 0", with(EntryAt(1) + 1, 0), kv::gb::ImeBadIndex},
      {"character with bit 7", with(chars_at + 4, static_cast<char>(0xB0)), kv::gb::ImeBadChar},
      {"count of zero", with(62, 0), kv::gb::ImeBadEnd},
  };
  ExpectRefused("pinyin.dic", kv::LoadPinYin, cases);
  // The image itself is sound, and a tail behind the characters is allowed.
  EXPECT_EQ(kv::CheckPinYinDict(reinterpret_cast<const uint8_t*>(good.data()), static_cast<int>(good.size())), nullptr);
  // The length is a lower bound, not an exact match: four extra bytes pass, while four missing
  // ones are refused above as "characters cut short".
  const std::string tail = good + "tail";
  EXPECT_EQ(kv::CheckPinYinDict(reinterpret_cast<const uint8_t*>(tail.data()), static_cast<int>(tail.size())), nullptr);
}

// This file has a 64-byte header, then one 16-bit word per key and a closing word at index
// kAssocKeys, then the list data from kAssocHeadSize on. The words are offsets that may not
// decrease, and the closing one may not pass the end of the data.
TEST(AssocDictFile, DamagedImagesAreRefusedWithTheirReason) {
  const std::string good = BuildAssocDict(DefaultAssoc());
  // Takes the image by value, so the caller's string is unchanged. Word k sits at 64 + 2 * k; word
  // 100, for example, at byte 264.
  auto word = [&](std::string s, int k, int v) {
    kvtest::Put16(s, 64 + 2 * static_cast<size_t>(k), v);
    return s;
  };
  const int last = good[64 + 2 * kv::kAssocKeys] | good[64 + 2 * kv::kAssocKeys + 1] << 8;
  std::string bad_byte = good;
  // The second byte of the first unit is the one damaged, because bit 7 in a unit's first byte is
  // legitimate: it marks a phrase.
  bad_byte[kv::kAssocHeadSize + 1] = static_cast<char>(0xB0);
  const DamagedImage cases[] = {
      {"shorter than the header", good.substr(0, 100), kv::gb::ImeBadShort},
      {"index cut", good.substr(0, kv::kAssocHeadSize - 2), kv::gb::ImeBadShort},
      {"data cut short", good.substr(0, good.size() - 2), kv::gb::ImeBadIndex},
      {"last word past the data", word(good, kv::kAssocKeys, last + 1000), kv::gb::ImeBadIndex},
      {"words out of order", word(good, 100, 20000), kv::gb::ImeBadOrder},
      {"second byte with bit 7", bad_byte, kv::gb::ImeBadChar},
  };
  ExpectRefused("kavorlx.dic", kv::LoadAssoc, cases);
}

// Whatever a damaged file holds, what is accepted never leads a lookup out
// of the data loaded.
TEST(PinYinDictFile, RandomDamageIsRefusedOrStaysInsideTheBuffer) {
  const std::string good = BuildPinYinDict(DefaultGroups());
  // A fixed seed makes every run try the same 3000 images, so a failure can be reproduced.
  std::mt19937 random(7);
  ImeFixture f;
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string image = good;
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < changes; ++i) image[random() % image.size()] = static_cast<char>(random());
    // About a quarter of the images are also cut, possibly down to nothing. Images never get
    // longer than the good one.
    if (random() % 4 == 0) image.resize(random() % image.size());
    // Copied straight into the buffer instead of going through a file. Bytes of earlier rounds
    // remain behind a shorter image, so a stray lookup would find plausible data; that is why the
    // pointers are checked below and not the contents.
    std::memcpy(f.ed.ime.DictBuffer, image.data(), image.size());
    if (kv::CheckPinYinDict(f.ed.ime.DictBuffer, static_cast<int>(image.size())) != nullptr) continue;
    ++accepted;
    // The length has to be set by hand, since the load that would set it is bypassed.
    f.ed.ime.DictLen = static_cast<int>(image.size());
    const uint8_t* begin = f.ed.ime.DictBuffer;
    for (int initial = 0; initial < kv::kInitialCount; ++initial) {
      kv::ByteList slice;
      if (!kv::FindSyllable(f.ed.ime, initial, -1, &slice)) continue;
      ASSERT_GE(slice.Data, begin);
      ASSERT_LE(slice.Data + slice.Length, begin + image.size());
      // A negative length would satisfy the upper bound just checked, so it needs its own test.
      ASSERT_GE(slice.Length, 0);
    }
  }
  // Without this the test would pass even if every image were refused and no lookup ever ran.
  EXPECT_GT(accepted, 0);
}

// The association dictionary on disk is intact here, yet it is switched off as well: association
// is not offered without PinYin. The next test shows that the reverse does not hold.
TEST(DictsAtStartUp, DamagedPinYinDictionarySwitchesPinYinAndAssociationOff) {
  ImeFixture f("SPACE");
  // 100 bytes keep the header and nine whole entries, (100 - 64) / 4, so the file is refused for
  // its index and not as too short.
  WriteWholeFile(f.dir / "pinyin.dic", BuildPinYinDict(DefaultGroups()).substr(0, 100));
  // The fixture has loaded good dictionaries already. Assigning through the base resets only the
  // ImeData part, so that what is seen afterwards comes from LoadDictionaries.
  static_cast<kv::ImeData&>(f.ed.ime) = kv::ImeData{};
  kv::LoadDictionaries(f.ed);
  EXPECT_TRUE(f.ed.ime.NoPinYin);
  EXPECT_TRUE(f.ed.ime.NoAssociation);
  EXPECT_EQ(f.ed.InputMode(), kv::kModeAscii);
  EXPECT_NE(f.Row(8).find(Gb("找不到拼音字典或内存不够，不能使用拼音输入 --- 按任意键继续")), std::string::npos);
  // The reason of the refusal stands on the row below the message.
  EXPECT_NE(f.Row(9).find(kv::gb::ImeBadIndex), std::string::npos) << f.Row(9);
  // PinYin cannot be chosen; GB still works.
  f.ed.handlers.At[kv::cmd::PYinput](f.ed);
  EXPECT_EQ(f.ed.InputMode(), kv::kModeAscii);
  f.ed.handlers.At[kv::cmd::GBinput](f.ed);
  EXPECT_EQ(f.ed.InputMode(), kv::kModeGb);
}

TEST(DictsAtStartUp, MissingAssociationDictionaryLeavesPinYin) {
  ImeFixture f("SPACE");
  std::filesystem::remove(f.dir / "kavorlx.dic");
  static_cast<kv::ImeData&>(f.ed.ime) = kv::ImeData{};
  // Asks for PinYin at start, so the mode checked below shows that the missing file did not force
  // the fallback to ASCII.
  f.ed.Settings().StartInputMode = kv::kModePinYin;
  kv::LoadDictionaries(f.ed);
  EXPECT_FALSE(f.ed.ime.NoPinYin);
  EXPECT_TRUE(f.ed.ime.NoAssociation);
  EXPECT_EQ(f.ed.InputMode(), kv::kModePinYin);
  EXPECT_NE(f.Row(8).find(Gb("找不到联想词典或内存不够，不能联想 --- 按任意键继续")), std::string::npos);
}

// Characters are passed as GB bytes with bit 7 set and stored with it cleared, hence Seven()
// around the expected groups. An edit returns 1 when it changed the dictionary and 0 when it
// refused.
TEST(PinYinDictEdit, AddAndDeleteKeepTheIndexConsistent) {
  ImeFixture f;
  kv::ImeState& ime = f.ed.ime;
  const int n = kv::PinYinEntryCount(ime);
  const int len = ime.DictLen;
  const std::string ren = Gb("人");
  const uint8_t r1 = static_cast<uint8_t>(ren[0]), r2 = static_cast<uint8_t>(ren[1]);
  // Into an existing group, as its last character.
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kZh, kZhong1, r1, r2, 1), 1);
  EXPECT_EQ(f.Group(kvtest::kZh, kZhong1), Seven(Gb("中螽钟") + "\xAF\xA1" + ren));
  // The next group's start had to move by two bytes along with its characters; a start left behind
  // would show here as a shifted group.
  EXPECT_EQ(f.Group(kvtest::kZh, kZhong1 + 2), Seven(Gb("种肿")));
  EXPECT_EQ(ime.DictLen, len + 2);
  // Present already, or absent: refused.
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kZh, kZhong1, r1, r2, 1), 0);
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kG, kvtest::kFinalUo * 5 + 1, r1, r2, -1), 0);
  // A new syllable gets its entry in sorted place (zhong2, between 1 and 3).
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kZh, kZhong1 + 1, r1, r2, 1), 1);
  EXPECT_EQ(kv::PinYinEntryCount(ime), n + 1);
  EXPECT_EQ(f.Group(kvtest::kZh, kZhong1 + 1), Seven(ren));
  EXPECT_EQ(f.Group(kvtest::kZh, kZhong1 + 3), Seven(Gb("中重众")));
  // 2 bytes for the first character, then 4 for the new index entry and 2 for its character: 2 + 6
  // = 8.
  EXPECT_EQ(ime.DictLen, len + 8);
  // Deleting the last character leaves an empty group that takes one again.
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kZh, kZhong1 + 1, r1, r2, -1), 1);
  // The entry outlives its last character, so an index may hold groups of length zero and the
  // checker must accept them.
  EXPECT_EQ(f.Group(kvtest::kZh, kZhong1 + 1), "");
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kZh, kZhong1 + 1, r1, r2, 1), 1);
  EXPECT_EQ(f.Group(kvtest::kZh, kZhong1 + 1), Seven(ren));
  // Whatever was done, the image is still sound.
  EXPECT_EQ(kv::CheckPinYinDict(ime.DictBuffer, ime.DictLen), nullptr);
  // "v" has the highest initial, 26 against 25 for zh, so its group lies behind all the edits and
  // was shifted by each of them.
  EXPECT_EQ(f.Group(kvtest::kV, 1), Seven(Gb("，。")));
}

// Both kinds of addition are tried with one byte left: a character in an existing group needs 2
// bytes, a new syllable 6.
TEST(PinYinDictEdit, AnAdditionThatDoesNotFitChangesNothing) {
  ImeFixture f("SPACE SPACE");
  kv::ImeState& ime = f.ed.ime;
  const std::string ren = Gb("人");
  // As if the dictionary had grown to the end of DictBuffer.
  ime.DictLen = kv::kDictBufferSize - 1;
  // The whole buffer is compared, not just DictLen bytes, so a partial shift before the refusal
  // would be noticed too.
  const std::string before(reinterpret_cast<const char*>(ime.DictBuffer), kv::kDictBufferSize);
  f.ed.loop.CommandOk = true;
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kZh, kZhong1, ren[0], ren[1], 1), 0);
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kZh, kZhong1 + 1, ren[0], ren[1], 1), 0);
  EXPECT_EQ(ime.DictLen, kv::kDictBufferSize - 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ime.DictBuffer), kv::kDictBufferSize), before);
}

// DictBuffer has room beyond what is read of pinyin.dic: a dictionary that
// grew into that room would be saved and then refused, cut short, at the
// next start.
TEST(PinYinDictEdit, WhatIsSavedReadsBackWhole) {
  // Sized to land exactly on the limit: 64 header bytes, two entries (zhong1 and the end entry) of
  // 4 bytes, and 13464 * 2 = 26928 bytes of characters make 27000.
  std::string chars;
  for (int i = 0; i < 13464; ++i) chars += Gb("啊");
  ImeFixture f("SPACE SPACE", {{kvtest::kZh, kZhong1, chars}});
  kv::ImeState& ime = f.ed.ime;
  ASSERT_EQ(ime.DictLen, kv::kPinYinReadLimit);
  const std::string ren = Gb("人");
  const uint8_t r1 = static_cast<uint8_t>(ren[0]), r2 = static_cast<uint8_t>(ren[1]);
  f.ed.loop.CommandOk = true;
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kZh, kZhong1 + 1, r1, r2, 1), 0);
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kZh, kZhong1, r1, r2, 1), 0);
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(ime.DictLen, kv::kPinYinReadLimit);
  // Room made by a deletion is room again.
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kZh, kZhong1, 0xB0, 0xA1, -1), 1);
  EXPECT_EQ(kv::EditPinYinGroup(f.ed.ime, kvtest::kZh, kZhong1, r1, r2, 1), 1);
  ASSERT_EQ(kv::SavePinYin(f.ed.ime), 0);
  std::string reason;
  ASSERT_EQ(kv::LoadPinYin(f.ed.ime, &reason), 0) << reason;
  // All the other characters are alike, so one deletion leaves 13463 of them and 人 follows as the
  // last. Getting exactly 人 from that offset proves that nothing was cut from the end and that
  // only one duplicate was deleted.
  EXPECT_EQ(f.Group(kvtest::kZh, kZhong1).substr(2 * 13463), Seven(ren));
}

TEST(PinYinDictEdit, AddPinYinAsksForTheSyllableUntilItHasATone) {
  // On 人: the syllable without tone is asked again; then with a GB code
  // typed for the character the same reading is removed; Escape cancels.
  ImeFixture f("\"zhong\" ENTER \"zhong2\" ENTER \"c8cb\" ENTER \"zhong2\" ENTER ESC");
  f.Set(Gb("人") + "x", 0);
  f.ed.handlers.At[kv::cmd::AddPinYin](f.ed);
  EXPECT_EQ(f.Group(kvtest::kZh, kZhong1 + 1), Seven(Gb("人")));
  EXPECT_EQ(f.ed.InputMode(), kv::kModePinYin);
  // Moves off 人 onto the "x", so there is no hanzi under the cursor and the character has to be
  // typed as its code, c8cb.
  f.ed.text.Cursor = 2;
  f.ed.handlers.At[kv::cmd::DelPinYin](f.ed);
  EXPECT_EQ(f.Group(kvtest::kZh, kZhong1 + 1), "");
  // Taken after the deletion, so the cancelled command is measured against the state it started
  // from.
  const int len = f.ed.ime.DictLen;
  f.ed.handlers.At[kv::cmd::AddPinYin](f.ed);
  EXPECT_EQ(f.ed.ime.DictLen, len);
  EXPECT_EQ(f.Status().substr(0, 4), Gb("拼音"));
}

// A list keeps its single characters in front of its phrases. An added character goes to the very
// front and an added phrase before the first phrase, so the boundary between the two parts
// survives each edit.
TEST(AssocDictEdit, AddAndDeleteUnitsOfAList) {
  ImeFixture f;
  kv::ImeState& ime = f.ed.ime;
  const int len = ime.AssocDataLen;
  const int zhong = kv::AssocKey(0xD6, 0xD0);
  const std::string jia = Units({"家"}), guoren = Units({"国人"}), renmin = Units({"人民"});
  auto edit = [&](const std::string& unit, int direction) {
    return kv::EditAssocUnit(f.ed.ime, zhong, reinterpret_cast<const uint8_t*>(unit.data()), static_cast<int>(unit.size()),
                             direction);
  };
  EXPECT_EQ(edit(jia, 1), 1);     // a character: at the front
  EXPECT_EQ(edit(renmin, 1), 1);  // a phrase: at the first phrase
  EXPECT_EQ(f.AssocOf("中"), Units({"家", "国", "心", "人民", "国人", "国家队"}));
  // 2 bytes for 家 and 4 for 人民. The head has a fixed size, so only the data grows.
  EXPECT_EQ(ime.AssocDataLen, len + 6);
  EXPECT_EQ(f.AssocOf("西"), Units({"安", "安市"}));
  EXPECT_EQ(edit(guoren, 1), 0);  // listed already
  // 国 is listed as a character; the phrase start 国 of 国人 does not count.
  EXPECT_EQ(edit(Units({"国"}), -1), 1);
  // 国 still begins 国人 and 国家队 at this point; a search by bytes instead of whole units would delete
  // part of a phrase.
  EXPECT_EQ(edit(Units({"国"}), -1), 0);
  // 国家 is not a unit: it only begins 国家队.
  EXPECT_EQ(edit(Units({"国家"}), -1), 0);
  EXPECT_EQ(edit(guoren, -1), 1);
  EXPECT_EQ(f.AssocOf("中"), Units({"家", "心", "人民", "国家队"}));
  EXPECT_EQ(kv::CheckAssocDict(ime.AssocHead, ime.AssocData, ime.AssocDataLen), nullptr);
}

// The block's first character names the list and the rest is the unit. Byte offsets in the text:
// 中国人 0 to 6, x at 6, 中家 7 to 11, ，中 11 to 15, each end exclusive.
TEST(AssocDictEdit, MarkedBlockTeachesAndForgetsAPhrase) {
  ImeFixture f;
  f.Set(Gb("中国人") + "x" + Gb("中家") + Gb("，中"));
  f.ed.text.BlockBegin = 0;
  f.ed.text.BlockEnd = 6;
  f.ed.handlers.At[kv::cmd::AddLX](f.ed);
  EXPECT_EQ(f.AssocOf("中"), Units({"国", "心", "国人", "国家队"})) << "already listed";
  EXPECT_TRUE(f.Beeped());

  // Clears the state left by the refusal, so the later check for no beep covers only the edits
  // from here on. The block is still marked after the refusal and is used again.
  f.ed.loop.CommandOk = true;
  f.ed.handlers.At[kv::cmd::DelLX](f.ed);
  EXPECT_EQ(f.AssocOf("中"), Units({"国", "心", "国家队"}));
  EXPECT_NE(f.Status().find(Gb("消除：［中国人］")), std::string::npos) << f.Status();
  // A successful edit removes the marking, so the block must be set again before every further
  // command.
  EXPECT_FALSE(f.ed.text.BlockMarked());
  f.ed.text.BlockBegin = 0;
  f.ed.text.BlockEnd = 6;
  f.ed.handlers.At[kv::cmd::AddLX](f.ed);
  EXPECT_EQ(f.AssocOf("中"), Units({"国", "心", "国人", "国家队"}));
  EXPECT_NE(f.Status().find(Gb("增加：［中国人］")), std::string::npos) << f.Status();
  EXPECT_FALSE(f.Beeped());

  // A second character goes to the front of the list.
  f.ed.text.BlockBegin = 7;
  f.ed.text.BlockEnd = 11;
  f.ed.handlers.At[kv::cmd::AddLX](f.ed);
  EXPECT_EQ(f.AssocOf("中"), Units({"家", "国", "心", "国人", "国家队"}));
  EXPECT_NE(f.Status().find(Gb("增加：［中家］")), std::string::npos) << f.Status();
  EXPECT_FALSE(f.ed.text.BlockMarked());

  f.ed.text.BlockBegin = 7;
  f.ed.text.BlockEnd = 11;
  f.ed.handlers.At[kv::cmd::DelLX](f.ed);
  EXPECT_EQ(f.AssocOf("中"), Units({"国", "心", "国人", "国家队"}));
  EXPECT_NE(f.Status().find(Gb("消除：［中家］")), std::string::npos);

  // A block starting with a symbol, or holding one character, does nothing.
  f.ed.loop.CommandOk = true;
  // 11 to 15 is ，中, which starts with a symbol; 0 to 2 is 中 alone, with no unit behind it. Unlike
  // a phrase already listed, these are ignored without a beep and stay marked.
  for (auto [b, e] : {std::pair{11, 15}, std::pair{0, 2}}) {
    f.ed.text.BlockBegin = b;
    f.ed.text.BlockEnd = e;
    const int len = f.ed.ime.AssocDataLen;
    f.ed.handlers.At[kv::cmd::AddLX](f.ed);
    EXPECT_EQ(f.ed.ime.AssocDataLen, len);
    EXPECT_TRUE(f.ed.text.BlockMarked());
  }
  EXPECT_FALSE(f.Beeped());
}

TEST(AssocDictEdit, AFullDictionaryRefusesAnAddition) {
  ImeFixture f("SPACE");
  kv::ImeState& ime = f.ed.ime;
  f.Set(Gb("中家"));
  f.ed.text.BlockBegin = 0;
  f.ed.text.BlockEnd = 4;
  // Only the length is raised, to bring the dictionary to its limit: the two bytes of 家 would make
  // 65501 and no longer fit.
  ime.AssocDataLen = 65499;
  // Adding to a list moves the offsets of the lists behind it, so an unchanged head shows that the
  // refusal came before any offset was touched.
  const std::string before(reinterpret_cast<const char*>(ime.AssocHead), kv::kAssocHeadSize);
  f.ed.handlers.At[kv::cmd::AddLX](f.ed);
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(ime.AssocDataLen, 65499);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ime.AssocHead), kv::kAssocHeadSize), before);
}

TEST(DictSave, SaveDicWritesBothAndAReloadSeesTheEdits) {
  ImeFixture f;
  // Dynamic order supplies the edit to be saved: in "shi43" the 4 is the tone and the 3 picks 市,
  // which then moves to the front of its group.
  f.ed.Settings().DynamicPinYinOrder = 1;
  f.Keys("shi43");
  f.Escape();
  f.ed.handlers.At[kv::cmd::SaveDic](f.ed);
  EXPECT_NE(f.Status().find(Gb("字典存盘完毕")), std::string::npos);
  // A save must not leave a file with a leading dot in the directory beside the dictionaries.
  for (const auto& e : std::filesystem::directory_iterator(f.dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();

  // A second fixture starts with the default order in memory, so 市 in front can only have come
  // from the saved file.
  ImeFixture g;
  // g wrote its own files: put f's back and load them.
  std::filesystem::copy_file(f.dir / "pinyin.dic", g.dir / "pinyin.dic",
                             std::filesystem::copy_options::overwrite_existing);
  std::string reason;
  ASSERT_EQ(kv::LoadPinYin(g.ed.ime, &reason), 0) << reason;
  EXPECT_EQ(g.Group(kvtest::kSh, kvtest::kFinalI * 5 + 4), Seven(Gb("市是事")));
}

// One of the two files cannot be written, and that alone must turn the whole command into a
// failure.
TEST(DictSave, AFailedSaveSaysSoInsteadOfReportingSuccess) {
  ImeFixture f("SPACE");
  // Nothing can be written where a directory has taken the file's name.
  std::filesystem::remove(f.dir / "kavorlx.dic");
  std::filesystem::create_directory(f.dir / "kavorlx.dic");
  const std::string pinyin = ReadWholeFile(f.dir / "pinyin.dic");
  f.ed.handlers.At[kv::cmd::SaveDic](f.ed);
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(f.Status().find(Gb("字典存盘完毕")), std::string::npos);
  EXPECT_NE(f.Status().find(Gb("字典存盘错误")), std::string::npos) << f.Status();
  // No edit was made, so pinyin.dic has to hold the same bytes after the failed command as before
  // it.
  EXPECT_EQ(ReadWholeFile(f.dir / "pinyin.dic"), pinyin);
}

}  // namespace
