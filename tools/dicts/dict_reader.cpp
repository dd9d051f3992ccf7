/*
 * Reads the two dictionary files into checked in-memory form and answers lookups on them. Each
 * Parse tests the sizes, the index order and the character bytes before it hands out an object,
 * and the lookups index the bytes without testing again. Both files keep characters as two 7-bit
 * bytes and find them through an index of starting places counted in characters, where a list ends
 * at the start of the next. BuildCompound joins the two sides: given the candidates of two
 * syllables, it picks the association units that link them.
 */
#include "dict_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kv::dicts {

namespace {

// Low byte first: 0x34 0x12 gives 0x1234. The caller makes sure that at + 1 is inside the vector.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

bool Is7Bit(uint8_t b) { return b >= 0x21 && b <= 0x7E; }

// Sets both high bits again: 0x30 0x21 becomes 0xB0A1.
GbCode FromSeven(uint8_t b1, uint8_t b2) { return static_cast<GbCode>((b1 | 0x80) << 8 | (b2 | 0x80)); }

}  // namespace

// Numbers the level-1 characters row by row, 94 to a row: 0xB0A1 is 0 and 0xB1A2 is 94 + 1 = 95.
// Any other character gives -1, which callers must test before they index with it.
int AssocKey(GbCode c) { return IsLevel1(c) ? (GbRow(c) - 0xB0) * 94 + (GbCell(c) - 0xA1) : -1; }

// An empty file gives an empty vector, not an error; error is set only when the file cannot be
// opened.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every failure sets error and returns nothing, so no half-read dictionary gets out. Bytes behind
// the last character are accepted and ignored.
std::optional<PinyinDic> PinyinDic::Parse(std::vector<uint8_t> bytes, std::string& error) {
  PinyinDic d;
  if (bytes.size() < kPinyinIndexAt + 4) {
    error = "pinyin.dic: shorter than its header and end entry (" + std::to_string(bytes.size()) + " bytes)";
    return std::nullopt;
  }
  if (bytes.size() > kPinyinMaxBytes) {
    error = "pinyin.dic: " + std::to_string(bytes.size()) + " bytes, the editor reads only 27000";
    return std::nullopt;
  }
  // The count includes the end entry, so n entries describe n - 1 syllables.
  size_t n = Le16(bytes, kPinyinHeadBytes);
  if (n == 0 || kPinyinIndexAt + 4 * n > bytes.size()) {
    error = "pinyin.dic: index of " + std::to_string(n) + " entries does not fit the file";
    return std::nullopt;
  }
  d.chars_at_ = kPinyinIndexAt + 4 * n;
  uint16_t prev_key = 0;
  uint16_t prev_start = 0;
  for (size_t k = 0; k < n; ++k) {
    size_t at = kPinyinIndexAt + 4 * k;
    uint8_t b0 = bytes[at], b1 = bytes[at + 1];
    uint16_t start = Le16(bytes, at + 2);
    bool last = k + 1 == n;
    // Equal starts are allowed and make the earlier entry an empty group.
    if (start < prev_start) {
      error = "pinyin.dic: entry " + std::to_string(k) + " starts before the entry in front of it";
      return std::nullopt;
    }
    if (last) {
      if (b0 <= 0x9A) {
        error = "pinyin.dic: the last index entry is not an end entry";
        return std::nullopt;
      }
      // The end entry's start is the total number of characters. The entry itself is not stored,
      // which is why Range and ReadingsOf fall back on char_count_ for the last group.
      d.char_count_ = start;
      break;
    }
    if (b0 < 0x80 || b0 > 0x80 + kInitialV || b1 < 1 || b1 > 5 * kFinalCount) {
      error = "pinyin.dic: entry " + std::to_string(k) + " has no valid syllable";
      return std::nullopt;
    }
    // Initial and second byte together form the sort key. It must rise strictly, so a syllable
    // with the same tone cannot appear twice, and FindSyllable can take its matches as one run.
    uint16_t key = static_cast<uint16_t>(b0 << 8 | b1);
    if (k > 0 && key <= prev_key) {
      error = "pinyin.dic: entry " + std::to_string(k) + " is out of order";
      return std::nullopt;
    }
    prev_key = key;
    prev_start = start;
    d.entries_.push_back({Reading{static_cast<uint8_t>(b0 & 0x7F), b1}, start});
  }
  if (d.chars_at_ + 2 * d.char_count_ > bytes.size()) {
    error = "pinyin.dic: " + std::to_string(d.char_count_) + " characters do not fit the file";
    return std::nullopt;
  }
  for (size_t i = 0; i < 2 * d.char_count_; ++i) {
    if (!Is7Bit(bytes[d.chars_at_ + i])) {
      error = "pinyin.dic: character " + std::to_string(i / 2) + " is not in 7-bit form";
      return std::nullopt;
    }
  }
  d.bytes_ = std::move(bytes);
  return d;
}

// Takes the groups from first_entry up to but not including end_entry; as they lie end to end, one
// span covers them all. first_entry must be a stored entry.
std::vector<GbCode> PinyinDic::Range(size_t first_entry, size_t end_entry) const {
  size_t from = entries_[first_entry].start;
  size_t to = end_entry < entries_.size() ? entries_[end_entry].start : char_count_;
  std::vector<GbCode> out;
  for (size_t i = from; i < to; ++i) out.push_back(FromSeven(bytes_[chars_at_ + 2 * i], bytes_[chars_at_ + 2 * i + 1]));
  return out;
}

std::vector<GbCode> PinyinDic::Group(size_t entry) const { return Range(entry, entry + 1); }

// Collects all tones of a syllable, or everything under the initial when final_index is negative.
std::vector<GbCode> PinyinDic::FindSyllable(int initial, int final_index) const {
  size_t k = 0;
  while (k < entries_.size() && entries_[k].reading.initial < initial) ++k;
  if (final_index >= 0) {
    while (k < entries_.size() && entries_[k].reading.initial == initial && entries_[k].reading.Final() < final_index)
      ++k;
  }
  size_t first = k;
  while (k < entries_.size() && entries_[k].reading.initial == initial &&
         (final_index < 0 || entries_[k].reading.Final() == final_index))
    ++k;
  // Without a match k may equal the number of entries, and Range would then read past them.
  if (k == first) return {};
  return Range(first, k);
}

std::vector<GbCode> PinyinDic::FindToned(Reading r) const {
  for (size_t k = 0; k < entries_.size(); ++k) {
    if (entries_[k].reading == r) return Group(k);
  }
  return {};
}

// A closing digit 1 to 5 asks for one tone: "zhong1" is parsed as "zhong" and gives that group as
// it stands, without regard to fanti. Without a digit the groups of all tones are merged and
// reordered.
std::vector<GbCode> PinyinDic::Candidates(std::string_view typed, bool fanti) const {
  if (!typed.empty() && typed.back() >= '1' && typed.back() <= '5') {
    int tone = typed.back() - '0';
    Parsed p = ParsePinYin(typed.substr(0, typed.size() - 1));
    // With a tone only result 0 will do, while the toneless path below also accepts positive
    // results.
    if (p.result != 0) return {};
    return FindToned(MakeReading(p.initial, p.final_index, tone));
  }
  Parsed p = ParsePinYin(typed);
  if (p.result < 0) return {};
  std::vector<GbCode> slice = FindSyllable(p.initial, p.final_index);
  if (p.initial == kInitialV) return slice;
  std::vector<GbCode> out;
  // A character read in several tones stands in several groups; it keeps the place where it is met
  // first.
  auto add = [&](GbCode c) {
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  };
  // Rows below 0xD8 come first, and row 0xAF among them only with fanti. Rows from 0xD8 up follow
  // in a second pass, unless the parse result is 1.
  for (GbCode c : slice) {
    if (GbRow(c) < 0xD8 && (fanti || GbRow(c) != 0xAF)) add(c);
  }
  if (p.result != 1) {
    for (GbCode c : slice) {
      if (GbRow(c) >= 0xD8) add(c);
    }
  }
  return out;
}

std::vector<Reading> PinyinDic::ReadingsOf(GbCode c) const {
  std::vector<Reading> out;
  uint8_t b1 = GbRow(c) & 0x7F, b2 = GbCell(c) & 0x7F;
  for (size_t k = 0; k < entries_.size(); ++k) {
    size_t to = k + 1 < entries_.size() ? entries_[k + 1].start : char_count_;
    for (size_t i = entries_[k].start; i < to; ++i) {
      if (bytes_[chars_at_ + 2 * i] == b1 && bytes_[chars_at_ + 2 * i + 1] == b2) {
        out.push_back(entries_[k].reading);
        // Leaves only this group, so a reading is listed once and the later entries are still
        // searched.
        break;
      }
    }
  }
  return out;
}

std::string PinyinDic::ReadingsText(GbCode c) const {
  std::string text;
  for (Reading r : ReadingsOf(c)) text += SpellPinYin(r);
  return text;
}

// Accepts the file only if every list lies inside the data and is well formed, so that Units can
// walk it unchecked.
std::optional<AssocDic> AssocDic::Parse(std::vector<uint8_t> bytes, std::string& error) {
  AssocDic d;
  if (bytes.size() < kAssocDataAt) {
    error = "kavorlx.dic: shorter than its head and index (" + std::to_string(bytes.size()) + " bytes)";
    return std::nullopt;
  }
  size_t data = bytes.size() - kAssocDataAt;
  if (data > kAssocMaxData) {
    error = "kavorlx.dic: " + std::to_string(data) + " data bytes, the editor reads only 65530";
    return std::nullopt;
  }
  // Reads one value more than there are keys: the last one ends the list of the last key.
  for (size_t k = 0; k <= kAssocKeys; ++k) d.index_.push_back(Le16(bytes, kAssocHeadBytes + 2 * k));
  for (size_t k = 0; k < kAssocKeys; ++k) {
    if (d.index_[k + 1] < d.index_[k]) {
      error = "kavorlx.dic: the list of key " + std::to_string(k) + " ends before it starts";
      return std::nullopt;
    }
  }
  // The starts never fall, so testing the final one bounds all the others.
  if (2u * d.index_[kAssocKeys] > data) {
    error = "kavorlx.dic: the index runs past the data";
    return std::nullopt;
  }
  for (size_t k = 0; k < kAssocKeys; ++k) {
    size_t from = kAssocDataAt + 2u * d.index_[k], to = kAssocDataAt + 2u * d.index_[k + 1];
    bool in_phrases = false, short_phrase = false;
    size_t phrase_chars = 0;
    for (size_t at = from; at < to; at += 2) {
      uint8_t b1 = bytes[at], b2 = bytes[at + 1];
      // A set high bit on the first byte opens a phrase; the characters behind it belong to that
      // phrase until the next such byte.
      bool start = b1 >= 0x80;
      if (!Is7Bit(b2) || !(start ? Is7Bit(b1 & 0x7F) : Is7Bit(b1))) {
        error = "kavorlx.dic: the list of key " + std::to_string(k) + " holds a byte outside GB2312";
        return std::nullopt;
      }
      if (start) {
        // A phrase's length is known only when the next one starts, so the count judged here is
        // that of the phrase before. The last phrase is judged after the loop.
        short_phrase = short_phrase || (in_phrases && phrase_chars < 2);
        in_phrases = true;
        phrase_chars = 0;
      }
      ++phrase_chars;
    }
    if (short_phrase || (in_phrases && phrase_chars < 2)) {
      error = "kavorlx.dic: the list of key " + std::to_string(k) + " holds a phrase of one character";
      return std::nullopt;
    }
  }
  d.bytes_ = std::move(bytes);
  return d;
}

size_t AssocDic::ListBytes(GbCode key) const {
  int k = AssocKey(key);
  return k < 0 ? 0 : 2u * (index_[k + 1] - index_[k]);
}

// Splits a list into single characters, then phrases. The bytes 30 21 B0 22 31 23 give {B0A1} and
// {B0A2, B1A3}: the second pair has the high bit and opens a phrase, the third extends it.
std::vector<std::vector<GbCode>> AssocDic::Units(GbCode key) const {
  std::vector<std::vector<GbCode>> units;
  int k = AssocKey(key);
  if (k < 0) return units;
  size_t from = kAssocDataAt + 2u * index_[k], to = kAssocDataAt + 2u * index_[k + 1];
  bool in_phrases = false;
  for (size_t at = from; at < to; at += 2) {
    uint8_t b1 = bytes_[at], b2 = bytes_[at + 1];
    GbCode c = FromSeven(b1 & 0x7F, b2);
    if (b1 >= 0x80) in_phrases = true;
    if (b1 >= 0x80 || !in_phrases) units.push_back({c});
    else units.back().push_back(c);
  }
  return units;
}

// Items follow the order of first, then the order of each character's list. Only the first
// character of a unit has to be in second; the rest of a phrase is taken as it is.
std::vector<std::vector<GbCode>> BuildCompound(const AssocDic& assoc, const std::vector<GbCode>& first,
                                               const std::vector<GbCode>& second) {
  std::vector<std::vector<GbCode>> items;
  size_t used = 0;
  std::vector<GbCode> handled;
  for (size_t i = 0; i < first.size(); ++i) {
    GbCode f = first[i];
    // A repeated character would list its units a second time.
    if (std::find(handled.begin(), handled.end(), f) != handled.end()) continue;
    handled.push_back(f);
    // Characters from row 0xD8 up are passed over unless they head the list.
    if (i > 0 && GbRow(f) >= 0xD8) continue;
    for (const auto& unit : assoc.Units(f)) {
      if (std::find(second.begin(), second.end(), unit[0]) == second.end()) continue;
      // A word needs four bytes at least; stopping short of that keeps the buffer whole.
      if (used + 4 > kCompoundBytes) return items;
      std::vector<GbCode> item{f};
      used += 2;
      for (GbCode c : unit) {
        // A phrase that does not fit is cut, not dropped: with 6 bytes left, a key and a unit of
        // three characters end up as the key and two.
        if (used >= kCompoundBytes) break;
        item.push_back(c);
        used += 2;
      }
      items.push_back(std::move(item));
    }
  }
  return items;
}

}  // namespace kv::dicts
