/*
 * Assigns traditional characters to the GB2312 slots in two passes. The first ranks the usable
 * forms of each hanzi, gives the winner the hanzi's own slot and queues the losers. The second
 * sorts that queue across all hanzi and hands out row 0xAF, so it can start only when the set of
 * shown characters is complete. Both passes rank by the counts that CharacterUsage gathers, and
 * the text writers print the finished choice.
 */
#include "fanti.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <unordered_set>

#include "layouts.h"

namespace kvfont {
namespace {

std::string Hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

}  // namespace

FanTiChoice ChooseFanTi(const FanTiSources& src) {
  FanTiChoice choice;
  std::unordered_set<uint32_t> own_slot;
  for (const GbCode& h : src.hanzi) own_slot.insert(h.cp);
  // A form with a GB2312 slot of its own that simplifies to several characters
  // (覆 to 复 and to itself) shares its uses among them.
  auto usage = [&](uint32_t cp, uint32_t of) {
    auto it = src.usage.find(cp);
    double n = 1;
    // With 90 uses and two simplifications, a form counts 45 towards each of them.
    if (auto s = src.simplified.find(cp); own_slot.count(cp) && s != src.simplified.end() && s->second.size() > 1 &&
        std::find(s->second.begin(), s->second.end(), of) != s->second.end())
      n = static_cast<double>(s->second.size());
    return it == src.usage.end() ? 0.0 : it->second / n;
  };
  auto frequency = [&](uint32_t cp) {
    // A character without a kFrequency value ranks as 6, behind those listed with 5 or less.
    auto it = src.frequency.find(cp);
    return it == src.frequency.end() ? 6 : it->second;
  };
  // More used first; then the commoner by kFrequency; then the character itself; then by code point.
  auto before = [&](uint32_t a, uint32_t b, uint32_t self) {
    if (usage(a, self) != usage(b, self)) return usage(a, self) > usage(b, self);
    if (frequency(a) != frequency(b)) return frequency(a) < frequency(b);
    if ((a == self) != (b == self)) return a == self;
    // The code point settles the last tie, so the unstable std::sort still gives a repeatable
    // order.
    return a < b;
  };

  struct Further {
    uint32_t cp;
    int of_gb;
    double usage = 0;
  };
  // A form GB2312 holds in a slot of its own counts for another hanzi only when
  // it simplifies to that hanzi (後 to 后, 乾 to 干 and 乾).
  auto simplifies_to = [&](uint32_t t, uint32_t s) {
    auto it = src.simplified.find(t);
    return it != src.simplified.end() && std::find(it->second.begin(), it->second.end(), s) != it->second.end();
  };
  std::vector<Further> further;
  for (const GbCode& h : src.hanzi) {
    std::vector<uint32_t> forms;
    if (auto it = src.traditional.find(h.cp); it != src.traditional.end()) {
      for (uint32_t t : it->second) {
        // The hanzi itself passes even without a drawable glyph; the drawable test applies to
        // other forms alone.
        const bool usable = t == h.cp || ((!own_slot.count(t) || simplifies_to(t, h.cp)) && src.drawable(t));
        if (usable && std::find(forms.begin(), forms.end(), t) == forms.end()) forms.push_back(t);
      }
    }
    // Also reached when forms are listed but none of them is usable.
    if (forms.empty()) {
      choice.shown[h.gb] = h.cp;
      continue;
    }
    std::sort(forms.begin(), forms.end(), [&](uint32_t a, uint32_t b) { return before(a, b, h.cp); });
    choice.shown[h.gb] = forms[0];
    for (size_t i = 1; i < forms.size(); ++i) further.push_back({forms[i], h.gb});
  }

  // Starts with what the slots show, so a form that lost under one hanzi but won under another
  // takes no extra slot.
  std::unordered_set<uint32_t> reachable;
  for (const auto& [gb, cp] : choice.shown) reachable.insert(cp);
  std::unordered_map<int, uint32_t> cp_of;
  for (const GbCode& h : src.hanzi) cp_of[h.gb] = h.cp;
  // The share depends on the hanzi the form was queued for, so its GbChar is turned back into a
  // code point here.
  for (Further& f : further) f.usage = usage(f.cp, cp_of[f.of_gb]);
  std::stable_sort(further.begin(), further.end(), [&](const Further& a, const Further& b) {
    if (a.usage != b.usage) return a.usage > b.usage;
    // Passing 0 as self makes before compare undivided usage and drops the preference for the
    // character itself. When one character is queued for two hanzi with equal shares, the lower
    // GbChar comes first and becomes its of_gb.
    return before(a.cp, b.cp, 0) || (a.cp == b.cp && a.of_gb < b.of_gb);
  });
  int left_out = 0;
  for (const Further& f : further) {
    if (reachable.count(f.cp)) continue;
    // The loop runs on after the row is full, because the note needs the count.
    if (choice.extras.size() == kMaxExtraForms) {
      ++left_out;
      continue;
    }
    reachable.insert(f.cp);
    // The first extra gets 0xAFA1 and the 94th 0xAFFE, the last cell of the row.
    const int slot = kExtraRow << 8 | (0xA1 + static_cast<int>(choice.extras.size()));
    choice.extras.push_back({slot, f.cp, f.of_gb});
  }
  if (left_out > 0) {
    choice.notes.push_back(std::to_string(left_out) + " less used traditional forms found no room in row 0xAF");
  }
  return choice;
}

std::unordered_map<uint32_t, double> CharacterUsage(const std::string& essay_text) {
  std::unordered_map<uint32_t, double> usage;
  std::istringstream in(essay_text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    char* end = nullptr;
    const double count = std::strtod(line.c_str() + tab + 1, &end);
    // An unmoved end pointer means that no number follows the tab.
    if (end == line.c_str() + tab + 1 || count <= 0) continue;
    // The count goes to the characters of a word undivided: a two-character word used 30 times
    // adds 30 to both.
    for (uint32_t cp : CodePoints(line.substr(0, tab))) usage[cp] += count;
  }
  return usage;
}

std::string ExtraFormsText(const FanTiChoice& choice) {
  std::string out;
  // Slots were handed out in rising order, so the lines need no sorting.
  for (const ExtraForm& e : choice.extras)
    out += Hex(static_cast<uint32_t>(e.slot), 4) + " U+" + Hex(e.cp, 4) + " " + Hex(static_cast<uint32_t>(e.of_gb), 4) + "\n";
  return out;
}

std::string TraditionalFormsText(const FanTiChoice& choice) {
  // The ordered map replaces hash order by code order, and the extras join before printing so that
  // row 0xAF lands between 0xA9 and 0xB0.
  std::map<int, uint32_t> sorted(choice.shown.begin(), choice.shown.end());
  for (const ExtraForm& e : choice.extras) sorted[e.slot] = e.cp;
  std::string out;
  for (const auto& [gb, cp] : sorted) out += Hex(static_cast<uint32_t>(gb), 4) + " U+" + Hex(cp, 4) + "\n";
  return out;
}

}  // namespace kvfont
