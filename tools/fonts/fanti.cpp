#include "fanti.h"

#include <cstdio>
#include <unordered_set>

#include "layouts.h"

namespace kvfont {
namespace {

// Unihan's variant lists do not say which form is the usual one, and often
// list the simplified character itself; for the characters with genuinely
// different traditional forms the choice is made here. The own slot shows
// the form most texts need; the others fill row 0xAF in the order of this
// table, the more useful first. Forms that GB2312 already holds in a slot
// of their own are not repeated there.
const std::vector<std::string> kSeveralForms = {
    "发發髮", "干幹干乾榦", "后後后", "面面麵", "里裡里", "台臺台檯颱", "系系係繫", "只只隻",
    "几幾几", "了了瞭", "出出齣", "表表錶", "制制製", "志志誌", "注注註", "准準准",
    "板板闆", "采採采", "冲衝沖", "斗鬥斗", "复復複覆", "回回迴", "家家傢", "尽盡儘",
    "卷卷捲", "舍捨舍", "松鬆松", "于於于", "余餘余", "云雲云", "辟闢辟", "并並併",
    "卜卜蔔", "丑醜丑", "当當噹", "荡蕩盪", "范範范", "谷谷穀", "胡胡鬍", "划劃划",
    "汇匯彙", "获獲穫", "奸奸姦", "姜姜薑", "克克剋", "困困睏", "栗栗慄", "历歷曆",
    "蒙蒙矇濛", "朴樸朴", "涂塗涂", "咸鹹咸", "须須鬚", "郁鬱郁", "御御禦", "脏髒臟",
    "症症癥", "致致緻", "筑築筑", "钟鐘鍾", "千千韆", "秋秋鞦", "才才纔", "累累纍",
    "霉霉黴", "吁籲吁", "佣傭佣", "签簽籤", "坛壇罈", "沈沈瀋", "卤鹵滷", "扎扎紮",
    "占佔占", "托托託", "游遊游", "岳岳嶽", "恶惡噁", "凶兇凶", "幸幸倖", "周周週",
    "梁梁樑", "升升昇", "愈愈癒", "喂喂餵", "炼煉鍊", "烟煙菸", "念念唸", "凄淒悽",
    "淀澱淀", "参參蔘", "别別彆", "借借藉", "征征徵", "刮刮颳",
};

std::string Hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

}  // namespace

const std::vector<std::string>& SeveralFormsTable() { return kSeveralForms; }

FanTiChoice ChooseFanTi(const FanTiSources& src) {
  FanTiChoice choice;
  auto frequency = [&](uint32_t cp) {
    auto it = src.frequency.find(cp);
    return it == src.frequency.end() ? 6 : it->second;
  };

  // The general rule: the commonest distinct traditional form that can be
  // drawn; the character itself only when it is listed as its own
  // traditional form and is used more than any other.
  std::unordered_map<uint32_t, int> gb_of;
  for (const GbCode& h : src.hanzi) {
    gb_of[h.cp] = h.gb;
    uint32_t shown = h.cp;
    auto it = src.traditional.find(h.cp);
    if (it != src.traditional.end()) {
      bool self_listed = false;
      uint32_t best = 0;
      for (uint32_t t : it->second) {
        if (t == h.cp) {
          self_listed = true;
        } else if (src.drawable(t) &&
                   (best == 0 || frequency(t) < frequency(best) || (frequency(t) == frequency(best) && t < best))) {
          best = t;
        }
      }
      if (best != 0 && !(self_listed && frequency(h.cp) < frequency(best))) shown = best;
    }
    choice.shown[h.gb] = shown;
  }

  struct Pending {
    uint32_t cp;
    int of_gb;
  };
  std::vector<Pending> pending;
  for (const std::string& entry : src.several_forms) {
    const std::vector<uint32_t> forms = CodePoints(entry);
    auto it = gb_of.find(forms[0]);
    if (forms.size() < 2 || it == gb_of.end()) {
      choice.warnings.push_back("several-forms entry " + entry + " is not a GB2312 hanzi");
      continue;
    }
    if (forms[1] == forms[0] || src.drawable(forms[1]))
      choice.shown[it->second] = forms[1];
    else
      choice.warnings.push_back("no traditional glyph for the usual form in " + entry);
    for (size_t k = 2; k < forms.size(); ++k) pending.push_back({forms[k], it->second});
  }

  std::unordered_set<uint32_t> reachable;
  for (const auto& [gb, cp] : choice.shown) reachable.insert(cp);
  for (const Pending& p : pending) {
    if (reachable.count(p.cp)) continue;
    if (!src.drawable(p.cp)) {
      choice.warnings.push_back("no traditional glyph for U+" + Hex(p.cp, 4));
      continue;
    }
    if (choice.extras.size() == kMaxExtraForms) {
      choice.warnings.push_back("row 0xAF is full; U+" + Hex(p.cp, 4) + " left out");
      continue;
    }
    reachable.insert(p.cp);
    const int slot = kExtraRow << 8 | (0xA1 + static_cast<int>(choice.extras.size()));
    choice.extras.push_back({slot, p.cp, p.of_gb});
  }
  return choice;
}

std::string ExtraFormsText(const FanTiChoice& choice) {
  std::string out;
  for (const ExtraForm& e : choice.extras)
    out += Hex(static_cast<uint32_t>(e.slot), 4) + " U+" + Hex(e.cp, 4) + " " + Hex(static_cast<uint32_t>(e.of_gb), 4) + "\n";
  return out;
}

}  // namespace kvfont
