// How many columns a terminal gives a character: two for the East Asian
// wide and fullwidth ones, one for the rest, except the ambiguous ones
// (box drawing, curly quotes, Greek, most GB2312 symbols), which a terminal
// draws in one column or in two as it is set up.
#pragma once

#include <string_view>

namespace kv {

int TerminalColumns(char32_t c, bool ambiguous_wide);
int TerminalColumns(std::string_view utf8, bool ambiguous_wide);

}  // namespace kv
