// The symbol lists filed under the letter v, which is no PinYin initial.
#pragma once

#include <string>
#include <vector>

#include "gbcode.h"
#include "syllable.h"

namespace kv::dicts {

struct SymbolGroup {
  Reading reading;  // initial v
  std::vector<GbCode> codes;
};

// v1-v5 punctuation, brackets, mathematics, signs, shapes; vi1-vi5 numbered
// forms; ve Greek; vo Cyrillic; vu PinYin letters and ZhuYin symbols.
// Empty with a message when the table names a character GB2312 lacks.
std::vector<SymbolGroup> SymbolGroups(const GbTable& gb, std::string& error);

}  // namespace kv::dicts
