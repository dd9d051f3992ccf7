// The input methods' side of the editor: what they ask of it, loading and
// saving their dictionaries at start-up and exit, and the commands that
// teach the dictionaries.
#pragma once

#include <cstdint>

#include "input/ime_state.h"

namespace kv {

struct Editor;

// The editor as the input methods see it.
class EditorImeHost final : public ImeHost {
 public:
  explicit EditorImeHost(Editor& ed);
  int EnterText(const uint8_t* bytes, int count) override;
  void FailCommand() override;
  void ShowError(const char* message) override;
  bool Recording() override;
  void DrawFileStatus() override;
  int ChooseTableMethod() override;
  int Ask(const char* question) override;

 private:
  Editor& ed_;
};

// Start-up's dictionary steps (pinyin.dic, then kavorlx.dic; a missing or
// damaged one is reported and switches its methods off) and the dictionary
// save at shutdown.
void LoadDictionaries(Editor& ed);
void SaveDictionaries(Editor& ed);

// AddPinYin / DelPinYin: asks for the character (unless the cursor is on
// one) and the syllable with its tone; -1 refused.
int EditPinYinChar(Editor& ed, int direction);
// AddLX / DelLX with the marked block; without one, AddPinYin / DelPinYin.
int EditAssoc(Editor& ed, int direction);
// The LianXiang command: the association of the GbChar before the cursor.
int LianXiang(Editor& ed);

// Asks for a table method's letter (two alternating pages) and loads it: 0,
// or -1 on Escape or when the method cannot be loaded (the mode then stays).
int ChooseTableMethod(Editor& ed);
// Loads kvinput<letter>.dic and kvcizu<letter>.dic (letter upper-case) from
// DicDir: 0, or -1 with the missing-dictionary message.
int LoadTableMethod(Editor& ed, int letter);

}  // namespace kv
