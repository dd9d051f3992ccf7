// PinYin input and the PinYin dictionary pinyin.dic.
//
// pinyin.dic: 62 bytes kept as read, N (16 bits) at 62, N index entries of
// 4 bytes at 64 (initial | 0x80, final x 5 + tone, start in characters), then
// the characters in 7-bit form. Entries are sorted; the last one is an end
// entry (first byte above every initial) whose start is the number of
// characters, so the characters of entry k run from start(k) to start(k+1).
#pragma once

#include <cstdint>
#include <string>

#include "input/ime_state.h"

namespace kv {

inline constexpr int kInitialCount = 27;  // "aeyowbcCdfghjklmnpqrsStxzZv"
inline constexpr int kInitialV = 26;
inline constexpr int kFinalCount = 37;
inline constexpr int kPinYinHeader = 64;
inline constexpr uint8_t kLastInitialByte = 0x80 + kInitialV;

// The index of an initial as the letter string writes it (C, S, Z for ch,
// sh, zh), or -1.
int InitialIndex(char letter);
const char* FinalSpelling(int final_index);

struct Syllable {
  int Result = -1;  // 0 complete, 1 initial only (final -1), -1 not a syllable
  int Initial = -1;
  int FinalIndex = -1;
};
// s: lowercase letters without tone.
Syllable ParsePinYin(const char* s);
// Whether key, typed after prev, cannot continue the syllable; first_two:
// they are the first two letters of the code.
bool StartsNewSyllable(char prev, char key, bool first_two);
// "zhong1" (letters in either case): a complete syllable and one tone digit.
bool ParseToned(const char* answer, Syllable* s, int* tone);
// "zhong1 ": the spelling, the tone digit and a space.
std::string SpellPinYin(uint8_t initial_byte, uint8_t code);

// --- the dictionary in DictBuffer --------------------------------------------
// Why a pinyin.dic image cannot be used, or nullptr when it is sound.
const char* CheckPinYinDict(const uint8_t* dict, int length);
int PinYinEntryCount(const ImeState& ime);
const uint8_t* PinYinEntry(const ImeState& ime, int k);
int PinYinEntryStart(const ImeState& ime, int k);
uint8_t* PinYinChars(const ImeState& ime);
// All entries of the initial with that final, any tone (final -1: every
// entry of the initial); false when there are none.
bool FindSyllable(const ImeState& ime, int initial, int final_index, ByteList* slice);
bool FindToned(const ImeState& ime, int initial, int code, ByteList* slice);

// Reads PinYinPath, or the file given: 0, or -1 with the reason (file
// missing, damaged). The file read becomes PinYinFile.
int LoadPinYin(ImeState& ime, std::string* reason);
int LoadPinYinFrom(ImeState& ime, const std::string& path, std::string* reason);
// Saves to the user's copy or the shipped file (platform/user_files.h): 0, -1
// refused (no dictionary, a table in DictBuffer) or failed (reason).
int SavePinYin(ImeState& ime, std::string* reason = nullptr);
inline constexpr const char* kPinYinFileName = "pinyin.dic";
// The pinyin.dic to read: the user's copy when there is one, else the shipped one.
std::string PinYinPath(const ImeState& ime);

// Files (direction 1) or removes (-1) the character under (initial, code).
// 1 done, 0 refused with FailCommand (present, absent, no room).
int EditPinYinGroup(ImeState& ime, int initial, int code, uint8_t b1, uint8_t b2, int direction);

// --- input ----------------------------------------------------------------------
// keypad: the key came from the numeric pad.
int PinYinKey(ImeState& ime, int key, bool keypad);
// Looks up the syllable typed (from SylStart when second is 1; read as
// ZhuYin symbols in ZhuYin mode): second 0 shows its candidates; second 1
// only gives the slice. 1 when found.
int LookupSyllable(ImeState& ime, int second, ByteList* slice);
// The apostrophe typed while a syllable's list is shown: that list is kept
// for the two-syllable words and a second syllable starts behind it.
void StartSecondSyllable(ImeState& ime);
// What is shown once a letter or symbol has been added to what is typed: the
// two-syllable words, or the list of the syllable while it is short enough
// to be one.
void ShowAfterTyping(ImeState& ime);
// Once a tone (1 to 5, typed as tone_bytes behind the syllable s) has been
// added to what is typed: the syllable's list under that tone, settled. A
// spelling that is no syllable resets the input; a tone the syllable has no
// characters under is taken back; both beep.
void ShowToned(ImeState& ime, const Syllable& s, int tone, int tone_bytes);
// What is shown once Backspace has taken the last item typed: the list of
// what is left, the words of the second syllable, or, when that has gone,
// the first syllable's list again.
void ShowAfterBackspace(ImeState& ime);
// The two-syllable words for what is typed (the second syllable from
// SylStart); with keep_if_empty an empty result leaves the screen as it is.
void ShowCompound(ImeState& ime, bool keep_if_empty);
// The two-character words: every character of first followed by what the
// association dictionary lists after it that is a character of second.
// Written into CompoundList; returns the bytes written.
int BuildCompound(ImeState& ime, const ByteList& first, const ByteList& second);

}  // namespace kv
