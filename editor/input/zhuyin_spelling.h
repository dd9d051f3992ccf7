// ZhuYin spelling: the 42 symbols and tone marks the keys type in each of the
// three keyboard layouts, reading typed symbols as a pinyin.dic syllable, and
// spelling a pinyin.dic entry in symbols. Pure functions over their tables.
//
// Symbol entries: 0-20 the consonants ㄅ-ㄙ, 21-36 the vowels and finals
// ㄚ-ㄦ, 37-41 the tone marks of tones 1-5. Each is two bytes (GB2312 row 8,
// or an ASCII mark and a space, or a row-1 character).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/pinyin.h"

namespace kv {

inline constexpr int kZhuYinKeys = 42;        // symbol entries; also "not a layout key"
inline constexpr int kZhuYinConsonants = 21;  // entries below this are consonants
inline constexpr int kZhuYinFirstTone = 37;   // entry of tone 1; tone t is 36 + t
inline constexpr int kZhuYinLayouts = 3;      // ZhuYinLayout 0 E, 1 K, 2 V
inline constexpr int kZhuYinFinals = 38;      // the PinYin finals and ㄝ alone

// The symbol entry that key types in layout, or kZhuYinKeys when it is not a
// key of the layout.
int ZhuYinKeyIndex(int layout, int key);
// The letter the layout is chosen by and shown with: E, K or V.
char ZhuYinLayoutLetter(int layout);
// The two bytes of a symbol entry.
std::string_view ZhuYinSymbol(int entry);
// The symbols of a final (index as in PinYin; 37 is ㄝ alone).
std::string ZhuYinFinal(int final_index);

// symbols: what was typed, without a tone mark. Result 0 complete, 1 a
// consonant alone (final -1), -1 not a syllable.
Syllable ParseZhuYin(const char* symbols);
// The syllable a tone is put on: as ParseZhuYin, except that ㄓ ㄔ ㄕ ㄖ ㄗ
// ㄘ ㄙ alone are complete, with the final i they are filed under.
Syllable ParseZhuYinToned(const char* symbols);
// Whether typed symbols end in a tone mark.
bool EndsInZhuYinTone(std::string_view typed);
// "ㄓㄨㄥ-  ": the symbols of a pinyin.dic entry, its tone mark and a space.
std::string SpellZhuYin(uint8_t initial_byte, uint8_t code);

}  // namespace kv
