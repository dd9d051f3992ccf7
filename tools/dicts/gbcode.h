// GB2312 <-> Unicode, and the character classes the dictionaries care about.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv::dicts {

// A GB2312 character as its two bytes with bit 7 set, first byte high: 0xB0A1.
using GbCode = uint16_t;

constexpr uint8_t GbRow(GbCode c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t GbCell(GbCode c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr bool IsGbCode(GbCode c) { return GbRow(c) >= 0xA1 && GbRow(c) <= 0xFE && GbCell(c) >= 0xA1 && GbCell(c) <= 0xFE; }
constexpr bool IsLevel1(GbCode c) { return IsGbCode(c) && GbRow(c) >= 0xB0 && GbRow(c) <= 0xD7; }
constexpr bool IsLevel2(GbCode c) { return IsGbCode(c) && GbRow(c) >= 0xD8 && GbRow(c) <= 0xF7; }
// Row 15, left empty by GB2312, holds the extra traditional forms of the traditional font.
constexpr bool IsExtraForm(GbCode c) { return IsGbCode(c) && GbRow(c) == 0xAF; }

// The mapping of every code GB2312 assigns, as glibc's iconv knows it.
class GbTable {
 public:
  // Fails only when iconv has no GB2312 converter.
  static std::optional<GbTable> Build(std::string* error);

  GbCode ToGb(char32_t u) const;           // 0 when not in GB2312
  char32_t ToUnicode(GbCode c) const;      // 0 when unassigned
  // Every GB2312 hanzi (levels 1 and 2), in code order.
  const std::vector<GbCode>& Hanzi() const { return hanzi_; }
  // UTF-8 of a GB code, for messages and test output ("?" when unassigned).
  std::string Utf8(GbCode c) const;
  std::string Utf8(const std::vector<GbCode>& codes) const;
  // GB codes of a UTF-8 string; nullopt when a character is not in GB2312.
  std::optional<std::vector<GbCode>> FromUtf8(std::string_view utf8) const;

 private:
  std::unordered_map<char32_t, GbCode> to_gb_;
  std::vector<char32_t> to_unicode_;  // 94 x 94, index (row-0xA1)*94 + (cell-0xA1)
  std::vector<GbCode> hanzi_;
};

std::u32string DecodeUtf8(std::string_view s);  // malformed bytes become U+FFFD
std::string EncodeUtf8(char32_t u);

}  // namespace kv::dicts
