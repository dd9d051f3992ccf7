/*
 * Expands a fixed table into the character lists filed under the initial v. Each table row names a
 * final and tone, and gives its characters either as UTF-8 text or as an inclusive run of GB
 * codes. SymbolGroups checks each character against the GbTable and gives up on the first one that
 * is absent, so a caller gets the full set or none.
 */
#include "symbols.h"

namespace kv::dicts {

namespace {

struct SymbolRun {
  int final_index;
  int tone;
  const char* utf8;  // listed characters, or
  GbCode from, to;   // a run of codes
};

// Positions of a, e, i, o and u in kFinals; they must follow any change in that list's order.
constexpr int kA = 0, kE = 5, kI = 9, kO = 19, kU = 22;

const SymbolRun kRuns[] = {
    {kA, 1, "，。、；：？！…\u2015\u30FB～“”‘’〃々", 0, 0},  // GB2312 dash and middle dot
    {kA, 2, "（）《》〈〉「」『』〔〕［］｛｝〖〗【】", 0, 0},
    {kA, 3, "＋－×÷＝≠≈≡≤≥＜＞≮≯±∞∝√∑∏∫∮∈∪∩∧∨⊥∥∠⌒⊙≌∽∶∷∵∴％‰", 0, 0},
    {kA, 4, "℃°′″＄￥￡￠¤§№＃＆＊＠※♂♀‖ˉˇ¨", 0, 0},
    {kA, 5, "☆★○●◎◇◆□■△▲→←↑↓〓", 0, 0},
    {kI, 1, nullptr, 0xA2D9, 0xA2E2},  // ①-⑩
    {kI, 2, nullptr, 0xA2C5, 0xA2D8},  // ⑴-⒇
    {kI, 3, nullptr, 0xA2B1, 0xA2C4},  // ⒈-⒛
    {kI, 4, nullptr, 0xA2E5, 0xA2EE},  // ㈠-㈩
    {kI, 5, nullptr, 0xA2F1, 0xA2FC},  // Ⅰ-Ⅻ
    {kE, 1, nullptr, 0xA6A1, 0xA6B8},  // Α-Ω
    {kE, 2, nullptr, 0xA6C1, 0xA6D8},  // α-ω
    {kO, 1, nullptr, 0xA7A1, 0xA7C1},  // А-Я
    {kO, 2, nullptr, 0xA7D1, 0xA7F1},  // а-я
    {kU, 1, nullptr, 0xA8A1, 0xA8BA},  // ā-ü ê
    {kU, 2, nullptr, 0xA8C5, 0xA8E9},  // ㄅ-ㄩ
};

}  // namespace

std::vector<SymbolGroup> SymbolGroups(const GbTable& gb, std::string& error) {
  std::vector<SymbolGroup> groups;
  for (const SymbolRun& s : kRuns) {
    Reading r = MakeReading(kInitialV, s.final_index, s.tone);
    // Only neighbouring rows with the same reading are merged, so rows that share one must stand
    // together. Groups keep the table's order, which is not key order: the vi rows come before ve.
    if (groups.empty() || groups.back().reading != r) groups.push_back({r, {}});
    auto& codes = groups.back().codes;
    if (s.utf8) {
      for (char32_t u : DecodeUtf8(s.utf8)) {
        GbCode c = gb.ToGb(u);
        if (!c) {
          error = "symbol " + EncodeUtf8(u) + " is not in GB2312";
          return {};
        }
        codes.push_back(c);
      }
    } else {
      // Both ends are included, so 0xA2D9 to 0xA2E2 gives ten codes. A run must stay within codes
      // that are assigned, or the whole call fails.
      for (int c = s.from; c <= s.to; ++c) {
        if (!gb.ToUnicode(static_cast<GbCode>(c))) {
          // The code is printed in decimal: 0xA2E3 would appear as 41699.
          error = "symbol code " + std::to_string(c) + " is unassigned";
          return {};
        }
        codes.push_back(static_cast<GbCode>(c));
      }
    }
  }
  return groups;
}

}  // namespace kv::dicts
