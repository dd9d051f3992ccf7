// PinYin syllables as the editor files them: an initial index, a final index
// and a tone, packed into the two bytes of a pinyin.dic index entry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::dicts {

// Initials in index order; C, S, Z stand for ch, sh, zh.
inline constexpr std::string_view kInitials = "aeyowbcCdfghjklmnpqrsStxzZv";
inline constexpr int kInitialV = 26;
inline constexpr int kFinalCount = 37;
extern const std::array<std::string_view, kFinalCount> kFinals;

// Index entry bytes 0 and 1.
struct Reading {
  uint8_t initial = 0;  // 0-26
  uint8_t code = 0;     // final x 5 + tone, tone 1-5
  int Final() const { return (code - 1) / 5; }
  int Tone() const { return (code - 1) % 5 + 1; }
  uint16_t Key() const { return static_cast<uint16_t>(initial << 8 | code); }
  friend bool operator==(Reading, Reading) = default;
  friend auto operator<=>(Reading a, Reading b) { return a.Key() <=> b.Key(); }
};

inline Reading MakeReading(int initial, int final_index, int tone) {
  return Reading{static_cast<uint8_t>(initial), static_cast<uint8_t>(final_index * 5 + tone)};
}

// The editor's parse of a typed syllable (lowercase, no tone).
struct Parsed {
  int result = -1;  // 0 complete syllable, 1 initial only (final -1), -1 not a syllable
  int initial = -1;
  int final_index = -1;
};
Parsed ParsePinYin(std::string_view s);

// "zhong1 ": spelling, tone digit and a space, as the editor's code display writes it.
std::string SpellPinYin(Reading r);
// The spelling without tone and space ("zhong", "nuu"): what the user types.
std::string TypedSpelling(Reading r);

// Dictionary spellings: "zhong1", "lv4", "lve4", "nu:3" (rime), or with tone
// marks "zhōng", "lüè", "de" (Unihan, unmarked = neutral tone 5). Syllables the
// editor cannot file (m, n, ng, hm, ê, r) give nullopt.
std::optional<Reading> ReadingFromNumbered(std::string_view s);
std::optional<Reading> ReadingFromMarked(std::string_view utf8);

}  // namespace kv::dicts
