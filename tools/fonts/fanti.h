// Which traditional (FanTi) form each GB2312 hanzi shows in the traditional
// font, and which further forms get the spare row 0xAF: both by how much each
// form is used in traditional running text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "charsets.h"

namespace kvfont {

struct FanTiSources {
  std::vector<GbCode> hanzi;  // every GB2312 hanzi, in code order
  std::unordered_map<uint32_t, std::vector<uint32_t>> traditional;  // kTraditionalVariant
  std::unordered_map<uint32_t, std::vector<uint32_t>> simplified;   // kSimplifiedVariant
  std::unordered_map<uint32_t, double> usage;  // occurrences in traditional running text
  std::unordered_map<uint32_t, int> frequency;  // kFrequency, 1 = most used: decides where usage ties
  std::function<bool(uint32_t)> drawable;      // a traditional glyph exists for the code point
};

struct ExtraForm {
  int slot;      // GbChar in row 0xAF that shows it
  uint32_t cp;   // the traditional character
  int of_gb;     // the simplified GbChar it is a form of
};

struct FanTiChoice {
  std::unordered_map<int, uint32_t> shown;  // GbChar -> code point its traditional glyph shows
  std::vector<ExtraForm> extras;
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
};

constexpr int kMaxExtraForms = 94;

// Each hanzi shows its most used drawable traditional form (itself when it is
// listed among them and used most, or has none), leaving out forms that have
// a GB2312 slot of their own and do not simplify to it. Every other drawable
// form that no slot shows goes to row 0xAF, the most used first, while room
// lasts.
FanTiChoice ChooseFanTi(const FanTiSources& sources);

// How often each character occurs in a rime-essay table ("text<TAB>count" lines).
std::unordered_map<uint32_t, double> CharacterUsage(const std::string& essay_text);

// The text of fanti-extra.txt: "AFxx U+XXXX GGGG" per filled slot, GGGG the
// hanzi the extra form is a form of (the dictionary builder files it there).
std::string ExtraFormsText(const FanTiChoice& choice);
// The text of fanti-forms.txt: "GGGG U+XXXX" for every slot of the
// traditional fonts that has a hanzi glyph, every hanzi and each extra form
// of row 0xAF, in code order: the character the glyph shows (read for the
// text of PDF pages, and by whoever wants to know what a hanzi shows).
std::string TraditionalFormsText(const FanTiChoice& choice);

}  // namespace kvfont
