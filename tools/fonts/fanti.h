// Which traditional (FanTi) form each GB2312 hanzi shows in the traditional
// font, and which further forms get the spare row 0xAF.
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
  std::unordered_map<uint32_t, int> frequency;                     // kFrequency, 1 = most used
  std::function<bool(uint32_t)> drawable;  // a traditional glyph exists for the code point
  // Entries as in SeveralFormsTable(), in the order row 0xAF is filled.
  std::vector<std::string> several_forms;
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
};

constexpr int kMaxExtraForms = 94;

FanTiChoice ChooseFanTi(const FanTiSources& sources);

// The hand-chosen one-to-many cases, each as UTF-8: the simplified
// character, the form its own slot shows, then the further forms, the
// commonest first.
const std::vector<std::string>& SeveralFormsTable();

// The text of fanti-extra.txt: "AFxx U+XXXX GGGG" per filled slot.
std::string ExtraFormsText(const FanTiChoice& choice);

}  // namespace kvfont
