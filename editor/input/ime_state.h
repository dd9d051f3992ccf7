// The input-method frame: the state every input method shares with the rest
// of the editor (the mode, what is typed, the candidate list on the
// BottomLine with its pages, the association hooks, the dictionaries) and
// the operations that show, page and commit candidates.
//
// Candidate lists hold GbChars in 7-bit form (bit 7 of both bytes cleared).
// A byte of 0x80 or more starts a phrase: the first byte of its first
// character with bit 7 set; the phrase runs to the next such byte. Single
// characters come first in a list, phrases behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "input/table_engine.h"

namespace kv {

enum InputModeValue : uint8_t {
  kModeAscii = 0,
  kModePinYin = 1,
  kModeGb = 2,
  kModeQuWei = 3,
  kModeTable = 4,
  kModeZhuYin = 5,
};

// Ordered: "below Compound" is a test the commit step makes.
enum class InputStateValue : uint8_t {
  Idle,         // nothing typed, no list shown
  Settled,      // a character was just entered, or a toned syllable's list is shown
  Association,  // the association list of the last character is shown
  Choosing,     // the candidates of the typed code are shown
  Compound,     // a two-syllable entry, or a character's codes on display
};

inline constexpr int kScreenCells = 80;  // W: BottomLine width in cells
inline constexpr int kTypedCodeSize = 40;
inline constexpr int kPageStackSize = 50;
inline constexpr int kScratchSize = 800;
inline constexpr int kFollowUpSize = 200;
inline constexpr int kDictBufferSize = 27200;   // DictBuffer: 1700 paragraphs
inline constexpr int kPinYinReadLimit = 27000;  // what is read of pinyin.dic
inline constexpr int kAssocHeadSize = 7576;     // 64 bytes, then 3756 index words
inline constexpr int kAssocKeys = 3755;         // the level-1 hanzi
inline constexpr int kAssocDataLimit = 65530;   // data bytes read
inline constexpr int kAssocBlockParagraphs = 4096;

// A slice of a list: into a dictionary, the scratch list or a buffer.
struct ByteList {
  uint8_t* data = nullptr;
  int length = 0;
  bool empty() const { return length <= 0; }
};

struct ImeState {
  InputStateValue InputState = InputStateValue::Idle;
  char TypedCode[kTypedCodeSize] = {};
  int TypedLen = 0;

  ByteList CandidateList;
  int PageStart = 0, PageEnd = 0;
  int PageStack[kPageStackSize] = {};
  int PageDepth = 0;
  int LabelColumns[12] = {};  // [1..10] where each label starts, [11] behind the page

  ByteList AssocList;               // the association list last shown
  uint8_t FollowUpList[kFollowUpSize] = {};
  int FollowUpLen = 0;
  uint8_t* PreferredUnit = nullptr;  // a unit inside AssocList, brought forward
  ByteList SavedList;                // the first syllable's list
  int SylStart = 0;                  // where the second syllable starts in TypedCode

  bool JustCommitted = false;
  // The key being handled selects directly (Alt+digit, a click): no
  // reordering, no association. The key loop clears it before each key.
  bool DirectSelect = false;
  bool StatusOverwritten = false;  // a message replaced the input-mode status

  // The candidate being committed, copied out before the lists change.
  uint8_t Chosen[kFollowUpSize] = {};
  int ChosenLen = 0;

  uint8_t Scratch[kScratchSize] = {};       // filtered, numeral and code lists
  uint8_t CompoundList[kFollowUpSize] = {};  // two-syllable words

  // DictBuffer holds pinyin.dic (LoadedTable 0) or a table dictionary.
  uint8_t* DictBuffer = nullptr;
  int DictLen = 0;
  int LoadedTable = 0;
  bool NoPinYin = false;
  bool NoAssociation = false;
  int ZhuYinLayout = 0;
  TableMethod Table;  // the table method last loaded

  // kavorlx.dic: head and index here, the data in a 64 KB block.
  uint8_t AssocHead[kAssocHeadSize] = {};
  uint8_t* AssocData = nullptr;
  int AssocDataLen = 0;

  // The files the two dictionaries were read from: the shipped ones or the
  // user's copies.
  std::string PinYinFile, AssocFile;
};

struct Editor;
class File;

// mode 0-5 switches (PinYin and the table methods go through ChooseMethod;
// ZhuYin is not available and keeps the current mode); a negative mode
// only redraws the status of mode -mode.
void SetInputMode(Editor& ed, int mode);
// 0, or -1 when the method cannot be used (the mode then stays).
int ChooseMethod(Editor& ed, int mode);
void TogglePureChinese(Editor& ed);
// The active input method's key filter: a key to insert, or 0 when used.
int InputMethodKey(Editor& ed, int key);

void ResetInput(Editor& ed);
void AppendCode(Editor& ed, char byte);
void RemoveCode(Editor& ed);

// kind > 0: an association list (held as AssocList); kind < 0: a syllable
// list (held as SavedList; PreferAssociated runs on it); 0: plain.
void ShowList(Editor& ed, uint8_t* list, int length, int kind);
// Draws the page starting at byte offset start; start -1 only redraws the
// typed code.
void ShowCandidates(Editor& ed, int start);
void TurnPage(Editor& ed, int key);
// While a list is shown: ',' and '.' turn pages, the keypad Enter commits
// the first candidate, space (or any key selecting directly) commits the one
// it names. False for any other key.
bool PageOrSelectKey(Editor& ed, int key);
// Byte offset of the candidate that key (' ', '1'-'9', '0') names on the
// page shown, or -1 (with the error beep).
int CandidateIndex(Editor& ed, int key);
int CommitCandidate(Editor& ed, int key, int reorder);
// True when a unit of list matched a candidate (brought forward, or the list
// replaced by the associated phrases).
bool PreferAssociated(Editor& ed, const uint8_t* list, int length);
// The selection key for a click on the BottomLine at column, or 0.
int MouseToKey(Editor& ed, int column);
// The column where the candidates start.
int CandidateColumn(const Editor& ed);
// Empties AssocList, FollowUpList and the syllable start (Escape, edits).
void DropAssociations(Editor& ed);

// Reads a dictionary file into a buffer: the bytes read (at most size), or
// -1 when the file cannot be read.
long ReadDictionary(File& file, uint8_t* into, long size);

// Loading pinyin.dic and kavorlx.dic at start-up (a missing one switches
// PinYin or association off; a user's copy that cannot be used is put aside
// for the shipped one), and saving them at shutdown.
void LoadDictionaries(Editor& ed);
void SaveDictionaries(Editor& ed);

}  // namespace kv
