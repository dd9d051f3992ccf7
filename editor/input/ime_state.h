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

#include "common/config_areas.h"
#include "display/screen.h"
#include "input/table_engine.h"
#include "keys/keyboard.h"
#include "platform/host.h"
#include "platform/memory_blocks.h"
#include "platform/user_files.h"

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
  uint8_t* Data = nullptr;
  int Length = 0;
  bool empty() const { return Length <= 0; }
};

// What an input method asks of the editor it types into (the editor's
// commands implement it).
class ImeHost {
 public:
  virtual ~ImeHost() = default;
  // Enters count bytes of 7-bit form at the cursor (bit 7 is set on the way
  // in), as EditAtCursor does: -1 the text is full, 0 nothing done, 1 done.
  virtual int EnterText(const uint8_t* bytes, int count) = 0;
  // A key the method refuses: the error beep, and the command fails.
  virtual void FailCommand() = 0;
  // An error message on the BottomLine, with the beep and the pause.
  virtual void ShowError(const char* message) = 0;
  // The parts of the status line that are not the method's: whether a macro
  // is being recorded, and in ASCII mode the file's name and size.
  virtual bool Recording() = 0;
  virtual void DrawFileStatus() = 0;
  // Asks on the BottomLine which table method to use (by its letter) and
  // loads it: 0, or -1 when escaped or when it cannot be loaded.
  virtual int ChooseTableMethod() = 0;
  // Shows a question on the BottomLine and waits for a key: the key read,
  // a letter upper-cased.
  virtual int Ask(const char* question) = 0;
};

// The input methods' own state: what is typed and shown, the lists, the
// dictionaries in memory. A fresh one is what a start finds.
struct ImeData {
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

// The input methods' state with what they work over.
struct ImeState : ImeData {
  ImeState(Screen& display, KeyboardState& keys, OptionsArea& options, Host& files, MemoryBlocks& memory,
           const DataDirs& data, ImeHost& host)
      : Display(display),
        Keys(keys),
        Options(options),
        Files(files),
        Memory(memory),
        Data(data),
        Editor(host) {}
  ImeState(const ImeState&) = delete;
  ImeState& operator=(const ImeState&) = delete;

  // What the methods draw on (the BottomLine), the keyboard whose beep
  // they sound, the options they read and set (the mode is StartInputMode),
  // where their dictionaries are read and written (pinyin.dic and
  // kavorlx.dic, shipped or the user's copies), and the editor they type
  // into.
  Screen& Display;
  KeyboardState& Keys;
  OptionsArea& Options;
  Host& Files;
  MemoryBlocks& Memory;
  const DataDirs& Data;
  ImeHost& Editor;
  int InputMode() const { return Options.StartInputMode; }
};


// Switches to mode (PinYin, ZhuYin and the table methods go through
// ChooseMethod) and draws its status.
void SetInputMode(ImeState& ime, InputModeValue mode);
// Redraws the status of the current mode, with what is typed or the
// candidates shown (after a message or a prompt covered the BottomLine).
void RedrawInputStatus(ImeState& ime);
// 0, or -1 when the method cannot be used (the mode then stays).
int ChooseMethod(ImeState& ime, int mode);
void TogglePureChinese(ImeState& ime);
// The active input method's key filter: a key to insert, or 0 when used.
// keypad: the key came from the numeric pad.
int InputMethodKey(ImeState& ime, int key, bool keypad);

void ResetInput(ImeState& ime);
void AppendCode(ImeState& ime, char byte);
void RemoveCode(ImeState& ime);

// kind > 0: an association list (held as AssocList); kind < 0: a syllable
// list (held as SavedList; PreferAssociated runs on it); 0: plain.
void ShowList(ImeState& ime, uint8_t* list, int length, int kind);
// Draws the page starting at byte offset start; start -1 only redraws the
// typed code.
void ShowCandidates(ImeState& ime, int start);
void TurnPage(ImeState& ime, int key);
// While a list is shown: ',' and '.' turn pages, the keypad Enter commits
// the first candidate, space (or any key selecting directly) commits the one
// it names. False for any other key.
bool PageOrSelectKey(ImeState& ime, int key);
// Byte offset of the candidate that key (' ', '1'-'9', '0') names on the
// page shown, or -1 (with the error beep).
int CandidateIndex(ImeState& ime, int key);
int CommitCandidate(ImeState& ime, int key, int reorder);
// True when a unit of list matched a candidate (brought forward, or the list
// replaced by the associated phrases).
bool PreferAssociated(ImeState& ime, const uint8_t* list, int length);
// The selection key for a click on the BottomLine at column, or 0.
int MouseToKey(const ImeState& ime, int column);
// The column where the candidates start.
int CandidateColumn(const ImeState& ime);
// Empties AssocList, FollowUpList and the syllable start (Escape, edits).
void DropAssociations(ImeState& ime);

// Reads a dictionary file into a buffer: the bytes read (at most size), or
// -1 when the file cannot be read.
long ReadDictionary(File& file, uint8_t* into, long size);

}  // namespace kv
