/*
 * Converts between spelled PinYin and the initial, final and tone numbers of a Reading. Dictionary
 * text, with a tone digit or tone marks, is reduced to plain letters with v for ü, respelled the
 * way a user types it, and then split by ParsePinYin, so both dictionary forms share one set of
 * spelling rules. TypedSpelling goes the other way and must stay in step with ParsePinYin: a rule
 * changed in one needs its counterpart in the other.
 */
#include "syllable.h"

#include "gbcode.h"

namespace kv::dicts {

// The position in this list is the final index packed into Reading::code, so reordering changes
// every stored code. TypedSpelling also tests index ranges: 10-17 are finals starting with i,
// 23-30 those starting with u, and 31-34 the ü group, written uu.
const std::array<std::string_view, kFinalCount> kFinals = {
    "a",   "ai",  "an",   "ang", "ao",  "e",  "ei",  "en",   "eng", "i",   "ia",  "ian", "iang",
    "iao", "ie",  "in",   "ing", "iong", "iu", "o",   "ong",  "ou",  "u",   "ua",  "uai", "uan",
    "uang", "ui", "un",   "ung", "uo",  "uu", "uuan", "uue",  "uun", "er",  "io"};

namespace {

int FinalIndex(std::string_view f) {
  for (int i = 0; i < kFinalCount; ++i) {
    if (kFinals[i] == f) return i;
  }
  return -1;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

Parsed Complete(int initial, std::string_view final_spelling) {
  int f = FinalIndex(final_spelling);
  return f < 0 ? Parsed{} : Parsed{0, initial, f};
}

}  // namespace

Parsed ParsePinYin(std::string_view s) {
  // A bare v counts as a complete entry with final a, not as an initial still waiting for its
  // final.
  if (s == "v") return {0, kInitialV, 0};
  if (s.empty() || s[0] == 'i' || s[0] == 'u') return {};
  for (char c : s) {
    if (c < 'a' || c > 'z') return {};
  }
  char first = s[0];
  size_t rest_at = 1;
  if ((first == 'c' || first == 's' || first == 'z') && s.size() > 1 && s[1] == 'h') {
    // The capital stands for the two-letter initial: "zhong" becomes first = 'Z' and rest = "ong",
    // which gives initial 25 and final 20.
    first = static_cast<char>(first - 'a' + 'A');
    rest_at = 2;
  }
  auto pos = kInitials.find(first);
  if (pos == std::string_view::npos) return {};
  int initial = static_cast<int>(pos);
  std::string rest(s.substr(rest_at));
  // Indexes 0 and 1, a and e, are syllables by themselves and go on to the switch. The other
  // letters alone, o included, are reported as an initial only.
  if (initial > 1 && rest.empty()) return {1, initial, -1};
  if (initial >= 5) {
    // After j, q and x a written u means ü, so "juan" looks up "uuan" while "jiu" is left alone.
    // After l and n only "ue" is respelled, because "lu" and "luu" are different syllables.
    if ((first == 'j' || first == 'q' || first == 'x') && StartsWith(rest, "u")) rest = "uu" + rest.substr(1);
    else if ((first == 'l' || first == 'n') && StartsWith(rest, "ue")) rest = "uue" + rest.substr(2);
    return Complete(initial, rest);
  }
  switch (first) {
    case 'y':
      if (s == "you") return Complete(initial, "iu");
      // "yong" becomes "iong" and "yo" becomes "io". "you" has to be caught before this, since its
      // final is filed as "iu".
      if (StartsWith(s, "yo")) return Complete(initial, "io" + std::string(s.substr(2)));
      if (StartsWith(s, "yu")) return Complete(initial, "uu" + std::string(s.substr(2)));
      if (s == "yi") return Complete(initial, "i");
      if (s == "yin" || s == "ying") return Complete(initial, s.substr(1));
      if (StartsWith(s, "yi")) return {};
      return Complete(initial, "i" + std::string(s.substr(1)));
    case 'w': {
      if (s == "wu") return Complete(initial, "u");
      std::string f = "u" + std::string(s.substr(1));
      // The table holds the contracted forms: "wei" turns into "uei" and then "ui", and "weng"
      // into "ueng" and then "ung".
      if (StartsWith(f, "ue")) f.erase(1, 1);
      return Complete(initial, f);
    }
    default:  // a, e, o
      // These letters belong to the final too, so the whole syllable is looked up: "ang" has
      // initial a and final "ang".
      return Complete(initial, s);
  }
}

// Undoes the respelling of ParsePinYin case by case; an initial or final outside the tables gives
// "?".
std::string TypedSpelling(Reading r) {
  int fi = r.Final();
  if (r.initial > kInitialV || fi < 0 || fi >= kFinalCount) return "?";
  std::string f(kFinals[fi]);
  char ini = kInitials[r.initial];
  switch (ini) {
    case 'y':
      if (f == "i") return "yi";
      if (f == "in" || f == "ing") return "y" + f;
      if (f == "iu") return "you";
      if (f == "io") return "yo";
      // The y replaces the first letter of the final: "iang" gives "yang" and "uuan" gives "yuan".
      // The irregular spellings, and "in" and "ing", which lie inside the first range but keep
      // their i, must be handled before this.
      if ((fi >= 10 && fi <= 17) || (fi >= 31 && fi <= 34)) return "y" + f.substr(1);
      return "y" + f;
    case 'w':
      if (f == "u") return "wu";
      if (f == "ui") return "wei";
      if (f == "un") return "wen";
      if (f == "ung") return "weng";
      if (fi >= 23 && fi <= 30) return "w" + f.substr(1);
      return "w" + f;
    case 'a':
    case 'e':
    case 'o':
      return f;
    case 'C':
    case 'S':
    case 'Z':
      return std::string(1, static_cast<char>(ini - 'A' + 'a')) + "h" + f;
    case 'j':
    case 'q':
    case 'x':
      if (fi >= 31 && fi <= 34) return std::string(1, ini) + f.substr(1);
      return std::string(1, ini) + f;
    case 'l':
    case 'n':
      // Only "uue" is shortened; "uu" stays doubled so that "luu" remains distinct from "lu".
      if (f == "uue") return std::string(1, ini) + "ue";
      return std::string(1, ini) + f;
    default:
      return std::string(1, ini) + f;
  }
}

std::string SpellPinYin(Reading r) { return TypedSpelling(r) + std::to_string(r.Tone()) + " "; }

namespace {

// Turns a standard spelling (v for ü) into what the user types, then parses it.
std::optional<Reading> FromPlain(std::string s, int tone) {
  if (tone < 1 || tone > 5 || s.empty()) return std::nullopt;
  if (s == "o") return MakeReading(3, 19, tone);  // typed o alone lists the whole initial
  auto v = s.find('v');
  if (v != std::string::npos) {
    if (v == 0) return std::nullopt;
    char before = s[v - 1];
    // ParsePinYin does not take v for ü inside a syllable, so it is respelled by the letter before
    // it: "jv" becomes "ju", "lve" becomes "lue" and "lv" becomes "luu". After any other letter
    // the syllable is refused.
    if (before == 'j' || before == 'q' || before == 'x' || before == 'y') s[v] = 'u';
    else if ((before == 'l' || before == 'n') && s.compare(v, 2, "ve") == 0) s.replace(v, 2, "ue");
    else if (before == 'l' || before == 'n') s.replace(v, 1, "uu");
    else return std::nullopt;
  }
  if (s.find('v') != std::string::npos) return std::nullopt;
  Parsed p = ParsePinYin(s);
  // A lone initial such as "m" parses with result 1 and is refused here, so final_index is never
  // -1 in MakeReading.
  if (p.result != 0 || p.initial == kInitialV) return std::nullopt;
  return MakeReading(p.initial, p.final_index, tone);
}

}  // namespace

std::optional<Reading> ReadingFromNumbered(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int tone = 5;
  if (s.back() >= '0' && s.back() <= '9') {
    tone = s.back() - '0';
    // Both 0 and a missing digit mean the neutral tone; digits 6 to 9 pass through and are refused
    // by FromPlain.
    if (tone == 0) tone = 5;
    s.remove_suffix(1);
  }
  std::string plain;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == 'u' && i + 1 < s.size() && s[i + 1] == ':') {
      plain += 'v';
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      plain += static_cast<char>(c - 'A' + 'a');
    } else {
      plain += c;
    }
  }
  return FromPlain(plain, tone);
}

std::optional<Reading> ReadingFromMarked(std::string_view utf8) {
  struct Mark {
    char32_t u;
    char base;
    int tone;
  };
  static constexpr Mark kMarks[] = {
      {U'ā', 'a', 1}, {U'á', 'a', 2}, {U'ǎ', 'a', 3}, {U'à', 'a', 4}, {U'ē', 'e', 1}, {U'é', 'e', 2},
      {U'ě', 'e', 3}, {U'è', 'e', 4}, {U'ī', 'i', 1}, {U'í', 'i', 2}, {U'ǐ', 'i', 3}, {U'ì', 'i', 4},
      {U'ō', 'o', 1}, {U'ó', 'o', 2}, {U'ǒ', 'o', 3}, {U'ò', 'o', 4}, {U'ū', 'u', 1}, {U'ú', 'u', 2},
      {U'ǔ', 'u', 3}, {U'ù', 'u', 4}, {U'ǖ', 'v', 1}, {U'ǘ', 'v', 2}, {U'ǚ', 'v', 3}, {U'ǜ', 'v', 4},
      {U'ü', 'v', 5}};
  std::string plain;
  int tone = 5;
  for (char32_t u : DecodeUtf8(utf8)) {
    if (u >= 'a' && u <= 'z') {
      plain += static_cast<char>(u);
      continue;
    }
    bool known = false;
    for (const Mark& m : kMarks) {
      if (m.u == u) {
        plain += m.base;
        // A plain ü carries no tone and must not reset one already found. In "lüè" the ü adds v,
        // then è adds e and sets tone 4.
        if (m.tone != 5) tone = m.tone;
        known = true;
        break;
      }
    }
    if (!known) return std::nullopt;  // ê, ḿ, ń, combining marks: not filed
  }
  return FromPlain(plain, tone);
}

}  // namespace kv::dicts
