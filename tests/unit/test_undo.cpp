// Undo and Redo on an editor built afresh: the values of the key loop go
// through the main loop's step (MainLoopValue) as the running editor's do.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/commands.h"
#include "common/key_names.h"
#include "common/macro_codes.h"
#include "core/key_loop.h"
#include "core/startup.h"
#include "edit_fixture.h"
#include "input/ime_state.h"
#include "output/hz_codec.h"
#include "output/zw_codec.h"

namespace kv {
namespace {

using kvtest::EditFixture;
using kvtest::ScriptEnded;

// Plays bytes as the recorded macro until it ends and the key loop waits for
// the keyboard.
void PlayMacro(EditFixture& f, const std::vector<uint8_t>& bytes) {
  KeysArea& k = f.ed.Keys();
  macro::Writer w(k.MacroBuffer, macro::kBufferSize, static_cast<size_t>(k.MacroUsed + 1));
  for (uint8_t b : bytes) w.Byte(b);
  w.Finish();
  f.ed.loop.PlayPointer = k.MacroUsed + 1;
  try {
    for (;;) MainLoopValue(f.ed, GetCommand(f.ed, GetCommandMode::kMainLoop));
  } catch (const ScriptEnded&) {
  }
}

// Macros test what Undo and Redo did: JTrue and JFalse read CommandOk.
TEST(Undo, CommandOkTellsAMacroWhetherThereWasAStep) {
  EditFixture f;
  f.Set("x\n");
  for (int value : std::vector<int>{'a', 'b', cmd::Enter, 'c', cmd::CursorLeft, 'd'}) MainLoopValue(f.ed, value);
  ASSERT_EQ(f.Text(), "ab\ndcx\n");
  // Four steps to undo: the fifth Undo fails.
  const uint8_t undo_all[] = {cmd::Undo, cmd::JTrue, 2,         'f', cmd::Undo, cmd::Undo,
                              cmd::Undo, cmd::Undo,  cmd::JFalse, 2,   'y',       'n'};
  PlayMacro(f, {std::begin(undo_all), std::end(undo_all)});
  EXPECT_EQ(f.Text(), "nx\n");
  const uint8_t redo_twice[] = {cmd::Undo, cmd::Redo, cmd::Redo, cmd::JFalse, 2, 'y', 'n'};
  PlayMacro(f, {std::begin(redo_twice), std::end(redo_twice)});
  EXPECT_EQ(f.Text(), "nnx\n") << "the 'n' undone and redone; the second Redo failed";
}

// A random edit: a value of the key loop, and the keys its prompts take.
struct Action {
  std::vector<int> values;
  std::string keys;
};

class Scripts {
 public:
  explicit Scripts(unsigned seed) : rng_(seed) {}

  std::string Text() {
    std::string s;
    const int n = Pick(0, 300);
    while (static_cast<int>(s.size()) < n) {
      const int r = Pick(0, 9);
      if (r == 0) s += '\n';
      else if (r < 3) s += Hanzi();
      else s += static_cast<char>('a' + Pick(0, 5));
    }
    // Some texts come encoded, for the decoding commands.
    const int encoded = Pick(0, 9);
    if (encoded == 0) return EncodeHz(s);
    if (encoded == 1) return EncodeZw(s).Text;
    return s;
  }

  Action Next(bool with_undo) {
    static const int kCommands[] = {
        key::Backspace, cmd::DelChar, cmd::Enter, cmd::TabRight, cmd::DelLine, cmd::DelToEndLine,
        cmd::DelToBegLine, cmd::DupLine, cmd::UnDelLine, cmd::CursorLeft, cmd::CursorRight, cmd::CursorUp,
        cmd::CursorDown, cmd::BegLine, cmd::EndLine, cmd::WordLeft, cmd::WordRight, cmd::BegFile, cmd::EndFile,
        cmd::PageDown, cmd::MarkBlock, cmd::MarkLine, cmd::UnMarkBlock, cmd::Copy, cmd::CopyBlock,
        cmd::MoveBlock, cmd::DelBlock, cmd::Paste, cmd::UnDelBlock, cmd::PureChinese, cmd::TimeDate};
    const int r = Pick(0, 99);
    if (r < 30) {
      Action a;
      for (int i = Pick(1, 4); i > 0; --i) a.values.push_back(Pick(0, 9) == 0 ? ' ' : 'a' + Pick(0, 5));
      return a;
    }
    if (r < 38) {
      // Four hex digits in GB code mode.
      const std::string gb = Hanzi();
      Action a{{cmd::GBinput}, ""};
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02x%02x", static_cast<uint8_t>(gb[0]), static_cast<uint8_t>(gb[1]));
      for (char c : std::string(hex)) a.values.push_back(c);
      a.values.push_back(cmd::ASCinput);
      return a;
    }
    if (r < 41) return {{cmd::Replace}, "\"" + std::string(1, 'a' + Pick(0, 2)) + "\" ENTER \"" + Replacement() + "\" ENTER "};
    if (r < 44) return {{Pick(0, 1) ? int{cmd::HzDecode} : int{cmd::ZwDecode}}, ""};
    if (with_undo && r < 52) return {{Pick(0, 2) ? int{cmd::Undo} : int{cmd::Redo}}, ""};
    return {{kCommands[Pick(0, static_cast<int>(std::size(kCommands)) - 1)]}, ""};
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  std::string Hanzi() {
    return {static_cast<char>(0xB0 + Pick(0, 0x27)), static_cast<char>(0xA1 + Pick(0, 0x5D))};
  }
  std::string Replacement() {
    std::string s;
    for (int i = Pick(0, 3); i > 0; --i) s += static_cast<char>('a' + Pick(0, 3));
    return s;
  }
  std::mt19937 rng_;
};

// Full undo after a script gives the text as loaded, unmodified; full redo
// the text the script left. Scripts with Undo and Redo among their edits end
// with a typed key, after which nothing is left to redo.
TEST(Undo, RandomScriptsUndoToTheLoadedTextAndRedoToTheLast) {
  int scripts_run = 0, steps_undone = 0;
  for (unsigned seed = 1; seed <= 2000; ++seed) {
    const bool with_undo = seed % 2 == 0;
    Scripts gen(seed);
    const std::string loaded = gen.Text();
    std::vector<Action> actions;
    std::string keys;
    for (int i = 0; i < 30; ++i) {
      actions.push_back(gen.Next(with_undo));
      keys += actions.back().keys;
    }
    if (with_undo) actions.push_back({{'z'}, ""});
    EditFixture f(keys);
    f.Set(loaded);
    f.ed.Settings().AskBackwardSearch = 0;
    for (const Action& a : actions)
      for (int v : a.values) MainLoopValue(f.ed, v);
    const std::string last = f.Text();
    int undone = 0;
    for (f.ed.loop.CommandOk = true; f.ed.loop.CommandOk; ++undone) MainLoopValue(f.ed, cmd::Undo);
    ASSERT_EQ(f.Text(), loaded) << "seed " << seed;
    ASSERT_FALSE(f.ed.text.Modified) << "seed " << seed;
    for (f.ed.loop.CommandOk = true; f.ed.loop.CommandOk;) MainLoopValue(f.ed, cmd::Redo);
    ASSERT_EQ(f.Text(), last) << "seed " << seed;
    ++scripts_run;
    steps_undone += undone - 1;
  }
  EXPECT_EQ(scripts_run, 2000);
  EXPECT_GT(steps_undone, 2000 * 10) << "the scripts change the text";
}

}  // namespace
}  // namespace kv
