// Reader for the Unihan database text files ("U+XXXX<TAB>kKey<TAB>value"),
// plain or bzip2-compressed.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kvfont {

// For each key asked for: code point -> value text.
using UnihanFields = std::map<std::string, std::unordered_map<uint32_t, std::string>>;

// Throws FontError.
std::string ReadBzip2File(const std::string& path);
void ParseUnihan(const std::string& text, const std::set<std::string>& keys, const std::string& name,
                 UnihanFields& into);
// "U+767C U+9AEE<kFoo" -> {0x767C, 0x9AEE}. Throws FontError.
std::vector<uint32_t> ParseCodePoints(const std::string& value);

}  // namespace kvfont
