#include "input/zhuyin_spelling.h"

#include <cstring>

#include "input_texts.h"

namespace kv {
namespace {

static_assert(sizeof gb::ZhuYinSymbols == 2 * kZhuYinKeys + 1);
static_assert(sizeof gb::ZhuYinInitials == 2 * kInitialCount + 1);

// The key of each symbol entry, in the layouts E, K and V.
constexpr const char* kLayoutKeys[kZhuYinLayouts] = {
    "bpmfdtnlvkhg7c,./j;'saorwexuiqzy890-= 2345",
    "1qaz2wsxedcrfv5tgbyhn8ik,ujm9ol.0p;/- 6347",
    "bpmfdtnlgkhjqx,./rzcsaoewiuy[]67890-=12345",
};
constexpr char kLayoutLetters[] = "EKV";

// PinYin initials the symbols stand for.
enum : int { kA = 0, kE = 1, kY = 2, kO = 3, kW = 4, kFirstConsonant = 5, kLastConsonant = 25 };
enum : int { kC = 6, kCh = 7, kR = 19, kS = 20, kSh = 21, kZ = 24, kZh = 25 };
// Finals by their PinYin index.
enum : int { kFinalA = 0, kFinalAo = 4, kFinalE = 5, kFinalEng = 8, kFinalI = 9, kFinalO = 19, kFinalOng = 20,
             kFinalOu = 21, kFinalU = 22, kFinalUng = 29, kFinalUo = 30, kFinalEr = 35, kFinalEh = 37 };

// Symbol entries of the vowels and finals.
enum : uint8_t { A = 21, O, E, EH, I, U, YU, AI, EI, AO, OU, AN, EN, ANG, ENG, ER };
// The symbols of each final; a 0 (a consonant's entry) ends a short one.
constexpr uint8_t kFinalSymbols[kZhuYinFinals][2] = {
    {A},     {AI},     {AN},     {ANG},    {AO},     {E},      {EI},      {EN},     {ENG},     {I},
    {I, A},  {I, AN},  {I, ANG}, {I, AO},  {I, EH},  {I, EN},  {I, ENG},  {YU, ENG}, {I, OU}, {O},
    {U, ENG}, {OU},    {U},      {U, A},   {U, AI},  {U, AN},  {U, ANG},  {U, EI},  {U, EN},   {U, ENG},
    {U, O},  {YU},     {YU, AN}, {YU, EH}, {YU, EN}, {ER},     {I, O},    {EH},
};

std::string_view InitialSymbol(int initial) { return std::string_view(gb::ZhuYinInitials + 2 * initial, 2); }

// The PinYin initial of a syllable typed without a consonant, and the final
// it is filed under.
Syllable VowelSyllable(int final_index) {
  if (final_index == kFinalEh) return {0, kE, kFinalE};
  // ㄨㄥ is ong behind a consonant and weng (w, ung) alone.
  if (final_index == kFinalOng) return {0, kW, kFinalUng};
  int initial = kY;
  if ((final_index >= kFinalE && final_index <= kFinalEng) || final_index == kFinalEr) initial = kE;
  else if (final_index == kFinalO || final_index == kFinalOu) initial = kO;
  else if (final_index >= kFinalU && final_index <= kFinalUo) initial = kW;
  else if (final_index >= kFinalA && final_index <= kFinalAo) initial = kA;
  return {0, initial, final_index};
}

}  // namespace

int ZhuYinKeyIndex(int layout, int key) {
  if (layout < 0 || layout >= kZhuYinLayouts || key < 0x20 || key > 0x7E) return kZhuYinKeys;
  const char* at = std::strchr(kLayoutKeys[layout], key);
  return at ? static_cast<int>(at - kLayoutKeys[layout]) : kZhuYinKeys;
}

char ZhuYinLayoutLetter(int layout) { return layout >= 0 && layout < kZhuYinLayouts ? kLayoutLetters[layout] : '?'; }

std::string_view ZhuYinSymbol(int entry) {
  if (entry < 0 || entry >= kZhuYinKeys) return {};
  return std::string_view(gb::ZhuYinSymbols + 2 * entry, 2);
}

std::string ZhuYinFinal(int final_index) {
  std::string out;
  if (final_index < 0 || final_index >= kZhuYinFinals) return out;
  for (uint8_t entry : kFinalSymbols[final_index])
    if (entry >= kZhuYinConsonants) out += ZhuYinSymbol(entry);
  return out;
}

Syllable ParseZhuYin(const char* symbols) {
  const std::string_view s(symbols);
  if (s.size() < 2) return {};
  int initial = -1;
  for (int k = kFirstConsonant; k <= kLastConsonant && initial < 0; ++k)
    if (s.substr(0, 2) == InitialSymbol(k)) initial = k;
  if (initial >= 0 && s.size() == 2) return {1, initial, -1};
  const std::string_view rest = initial >= 0 ? s.substr(2) : s;
  for (int f = 0; f < kZhuYinFinals; ++f) {
    if (rest != ZhuYinFinal(f)) continue;
    return initial >= 0 ? Syllable{0, initial, f} : VowelSyllable(f);
  }
  return {};
}

Syllable ParseZhuYinToned(const char* symbols) {
  const Syllable s = ParseZhuYin(symbols);
  const bool bare_i = s.Initial == kZh || s.Initial == kCh || s.Initial == kSh || s.Initial == kR ||
                      s.Initial == kZ || s.Initial == kC || s.Initial == kS;
  return s.Result == 1 && bare_i ? Syllable{0, s.Initial, kFinalI} : s;
}

bool EndsInZhuYinTone(std::string_view typed) {
  // Tone marks begin with an ASCII mark or a row-1 byte, symbols with 0xA8.
  return typed.size() >= 2 && static_cast<uint8_t>(typed[typed.size() - 2]) < 0xA3;
}

std::string SpellZhuYin(uint8_t initial_byte, uint8_t code) {
  const int initial = initial_byte & 0x7F;
  if (code < 1) return "? ";
  const int final_index = (code - 1) / 5, tone = (code - 1) % 5;
  std::string out;
  if (initial >= kInitialCount || final_index >= kZhuYinFinals) {
    out = "?";
  } else {
    if (initial >= kFirstConsonant) out += InitialSymbol(initial);
    out += ZhuYinFinal(final_index);
  }
  out += ZhuYinSymbol(kZhuYinFirstTone + tone);
  return out + ' ';
}

}  // namespace kv
