// Readers of pinyin.dic and kavorlx.dic that answer lookups the way the
// editor makes them; the builder checks its own output with them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gbcode.h"
#include "syllable.h"

namespace kv::dicts {

inline constexpr size_t kPinyinHeadBytes = 62;     // not interpreted by the editor
inline constexpr size_t kPinyinIndexAt = 64;
inline constexpr size_t kPinyinMaxBytes = 27000;   // the editor reads no more
inline constexpr uint8_t kPinyinEndByte = 0xFF;    // byte 0 of the end entry
inline constexpr size_t kAssocHeadBytes = 64;
inline constexpr size_t kAssocKeys = 3755;
inline constexpr size_t kAssocDataAt = kAssocHeadBytes + 2 * (kAssocKeys + 1);  // 7576
inline constexpr size_t kAssocMaxData = 65530;
inline constexpr size_t kAssocEditLimit = 65500;  // AddLX stops adding below this
inline constexpr size_t kCompoundBytes = 200;

// Key number of a level-1 hanzi in kavorlx.dic, or -1.
int AssocKey(GbCode c);

class PinyinDic {
 public:
  struct Entry {
    Reading reading;
    uint16_t start = 0;  // in characters
  };

  // Checks the whole layout; a file the editor could not use gives nullopt and says why.
  static std::optional<PinyinDic> Parse(std::vector<uint8_t> bytes, std::string& error);

  size_t Size() const { return bytes_.size(); }
  const std::vector<Entry>& Entries() const { return entries_; }  // the end entry left out
  size_t CharCount() const { return char_count_; }
  std::vector<GbCode> Group(size_t entry) const;

  // Slices as FindSyllable and FindToned give them (final -1: the whole initial).
  std::vector<GbCode> FindSyllable(int initial, int final_index) const;
  std::vector<GbCode> FindToned(Reading r) const;
  // The candidates for a typed syllable: "zhong" filtered (level 1 first, row 0xAF only
  // with the traditional font, no level 2 for an initial alone, a character under several
  // tones once at its first place; v unfiltered), "zhong1" as filed.
  std::vector<GbCode> Candidates(std::string_view typed, bool fanti) const;
  // The code display's readings text: every entry holding the character, in index order.
  std::string ReadingsText(GbCode c) const;
  std::vector<Reading> ReadingsOf(GbCode c) const;

 private:
  std::vector<uint8_t> bytes_;
  std::vector<Entry> entries_;
  size_t chars_at_ = 0;
  size_t char_count_ = 0;
  std::vector<GbCode> Range(size_t first_entry, size_t end_entry) const;
};

class AssocDic {
 public:
  static std::optional<AssocDic> Parse(std::vector<uint8_t> bytes, std::string& error);

  size_t Size() const { return bytes_.size(); }
  size_t DataLen() const { return bytes_.size() - kAssocDataAt; }
  // The units of a key's list as GB codes, single characters first; empty for no list.
  std::vector<std::vector<GbCode>> Units(GbCode key) const;
  size_t ListBytes(GbCode key) const;

 private:
  std::vector<uint8_t> bytes_;
  std::vector<uint16_t> index_;
};

// The two-syllable list: for each character of the first syllable's list, the
// units of its association list that begin with a character of the second
// syllable's slice, as whole words (first character included), 200 bytes at most;
// a word that would not fit whole with at least two characters is not begun.
std::vector<std::vector<GbCode>> BuildCompound(const AssocDic& assoc, const std::vector<GbCode>& first,
                                               const std::vector<GbCode>& second);

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string& error);

}  // namespace kv::dicts
