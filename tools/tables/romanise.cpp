/*
 * Respells one PinYin syllable in Wade-Giles or Yale letters. Romanise has Split break the
 * syllable into an initial and a final, and WadeGiles or Yale then joins the two again by its own
 * rules. Those rules match the finals as Split normalises them, with you as iu and yuan as van, so
 * a change to Split must be followed in both.
 */
#include "romanise.h"

#include <string_view>

namespace kv::tables {
namespace {

bool Starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The syllable as initial and final, the final spelled as after a consonant
// (yan is i+an, wei is u+ui, ju is j+v).
bool Split(std::string_view s, std::string& initial, std::string& final) {
  // The two-letter initials stand first because the loop stops at the first match: with z ahead of
  // zh, zhang would become z and hang.
  static constexpr std::string_view kInitials[] = {"zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l",
                                                    "g",  "k",  "h",  "j", "q", "x", "r", "z", "c", "s"};
  initial.clear();
  for (std::string_view i : kInitials)
    if (Starts(s, i)) {
      initial = i;
      break;
    }
  std::string f(s.substr(initial.size()));
  // you becomes iu, yuan becomes van, yan becomes ian, and yin just loses its y.
  if (initial.empty() && !f.empty() && f[0] == 'y') {
    f = f.substr(1);
    if (f == "ou") f = "iu";
    else if (Starts(f, "u")) f = "v" + f.substr(1);
    else if (!Starts(f, "i")) f = "i" + f;
  } else if (initial.empty() && !f.empty() && f[0] == 'w') {
    // wei becomes ui, wen un, weng ueng and wang uang, while wu is left as u.
    f = f.substr(1);
    if (f == "ei") f = "ui";
    else if (f == "en") f = "un";
    else if (f == "ong" || f == "eng") f = "ueng";
    else if (!Starts(f, "u")) f = "u" + f;
  } else if ((initial == "j" || initial == "q" || initial == "x") && Starts(f, "u")) {
    f = "v" + f.substr(1);
  }
  final = f;
  return !final.empty() || !initial.empty();
}

// Different syllables can end up with one spelling: zhi and chi are both chih, zi and ci both tzu.
std::string WadeGiles(const std::string& i, const std::string& f) {
  if (i == "z" || i == "c" || i == "s") {
    if (f == "i") return i == "s" ? "ssu" : "tzu";
  }
  if (f == "i" && (i == "zh" || i == "ch")) return "chih";
  if (f == "i" && i == "sh") return "shih";
  if (f == "i" && i == "r") return "jih";
  static const std::pair<const char*, const char*> kInitial[] = {
      {"b", "p"}, {"p", "p"}, {"d", "t"}, {"t", "t"},  {"g", "k"},  {"k", "k"},  {"j", "ch"},
      {"q", "ch"}, {"x", "hs"}, {"zh", "ch"}, {"ch", "ch"}, {"r", "j"}, {"z", "ts"}, {"c", "ts"}};
  // An initial that is not in the list, such as m or h, keeps its letters.
  std::string head = i;
  for (const auto& [from, to] : kInitial)
    if (i == from) head = to;
  const bool guttural = i == "g" || i == "k" || i == "h";
  std::string tail = f;
  // Whole syllables without an initial. The exact finals must precede the prefix tests, or ian
  // would give yan instead of yen.
  if (i.empty()) {
    if (f == "e") return "o";
    if (f == "er") return "erh";
    if (f == "i") return "i";
    if (f == "in" || f == "ing") return "y" + f;
    if (f == "ian") return "yen";
    if (f == "ie") return "yeh";
    if (f == "iu") return "yu";
    if (f == "iong") return "yung";
    if (f == "ve") return "yueh";
    if (f == "un") return "wen";
    if (f == "ui") return "wei";
    if (f == "ueng") return "weng";
    if (Starts(f, "i")) return "y" + f.substr(1);
    if (Starts(f, "v")) return "yu" + f.substr(1);
    if (f == "u") return "wu";
    if (Starts(f, "u")) return "w" + f.substr(1);
    return f;
  }
  // After a consonant: jian gives chien, gui gives kuei but dui tui, guo gives kuo but duo to.
  if (f == "e") tail = guttural ? "o" : "e";
  else if (f == "ong") tail = "ung";
  else if (f == "iong") tail = "iung";
  else if (f == "ian") tail = "ien";
  else if (f == "ie") tail = "ieh";
  else if (f == "ui") tail = i == "g" || i == "k" ? "uei" : "ui";
  else if (f == "uo") tail = guttural || i == "sh" ? "uo" : "o";
  else if (f == "ve") tail = "ueh";
  else if (Starts(f, "v")) tail = "u" + f.substr(1);
  return head + tail;
}

std::string Yale(const std::string& i, const std::string& f) {
  // Here i has no sound of its own to spell: zhi gives jr, chi chr and si sz.
  if (f == "i") {
    if (i == "zh" || i == "ch" || i == "sh") return (i == "zh" ? "j" : i) + "r";
    if (i == "r") return "r";
    if (i == "z") return "dz";
    if (i == "c") return "tsz";
    if (i == "s") return "sz";
  }
  static const std::pair<const char*, const char*> kInitial[] = {
      {"q", "ch"}, {"x", "sy"}, {"zh", "j"}, {"z", "dz"}, {"c", "ts"}};
  std::string head = i;
  for (const auto& [from, to] : kInitial)
    if (i == from) head = to;
  // x is sy already: its i-finals lose their y.
  const bool sy = i == "x";
  std::string tail;
  // The exact finals come before the prefix tests, which would turn iu into yu instead of you.
  if (f == "ao") tail = "au";
  else if (f == "iao") tail = "yau";
  else if (f == "ong") tail = "ung";
  else if (f == "iong") tail = "yung";
  else if (f == "iu") tail = "you";
  else if (f == "i" || f == "in" || f == "ing") tail = f;
  else if (Starts(f, "i")) tail = "y" + f.substr(1);
  else if (f == "ui") tail = "wei";
  else if (f == "un") tail = "wun";
  else if (f == "ueng") tail = "weng";
  else if (f == "o" && (i == "b" || i == "p" || i == "m" || i == "f")) tail = "wo";
  else if (f == "u") tail = "u";
  else if (Starts(f, "u")) tail = "w" + f.substr(1);
  else if (f == "v") tail = "yu";
  else if (f == "vn") tail = "yun";
  else if (Starts(f, "v")) tail = "yw" + f.substr(1);
  else tail = f;
  // The v finals lose their y as well: xue has the tail ywe, cut to we, and gives sywe.
  if (sy && Starts(tail, "y")) tail = tail.substr(1);
  // Without an initial, i gives yi, u gives wu and un gives wen.
  if (i.empty()) {
    if (tail == "i" || tail == "in" || tail == "ing") return "y" + tail;
    if (tail == "u") return "wu";
    if (tail == "wun") return "wen";
  }
  return head + tail;
}

}  // namespace

std::string Romanise(const std::string& pinyin, Romanisation system) {
  // Any string passes unchanged here, so codes that are no syllables survive.
  if (system == Romanisation::kPinYin) return pinyin;
  std::string initial, final;
  if (!Split(pinyin, initial, final)) return "";
  return system == Romanisation::kWadeGiles ? WadeGiles(initial, final) : Yale(initial, final);
}

}  // namespace kv::tables
