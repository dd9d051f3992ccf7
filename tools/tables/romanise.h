// PinYin syllables (toneless, ü written v as the rime tables write it) in
// the Wade-Giles and Yale romanisations, in letters only: Wade-Giles loses
// its apostrophes and ü its dots, so that each spelling can be typed.
#pragma once

#include <string>

namespace kv::tables {

enum class Romanisation { kPinYin, kWadeGiles, kYale };

// "" for a syllable that is not PinYin.
std::string Romanise(const std::string& pinyin, Romanisation system);

}  // namespace kv::tables
