#include "configurator/key_compiler.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/ascii_case.h"
#include "common/commands.h"
#include "common/key_names.h"
#include "common/macro_codes.h"
#include "configurator/prompts.h"
#include "configurator/text_lines.h"

namespace kv::cfg {

namespace {

constexpr int kMaxMacroNumber = 126;  // the largest value a KeyMap entry plays as a macro

// Every key name has a KeyMap entry, so a binding never writes outside the map.
static_assert([] {
  for (const KeyNameInfo& k : kKeyNameTable) {
    if (KeyMapIndex(k.Code) < 0) return false;
  }
  return true;
}());

bool StartsWithIgnoreCase(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsIgnoreAsciiCase(std::string_view(s).substr(0, prefix.size()), prefix);
}

// Integer literal as C reads it: decimal, 0x hexadecimal, leading-0 octal.
long ParseNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 0); }

// The text between a quoted item's quotes; without its closing quote the text
// runs to the end of the token.
std::string QuotedText(const std::string& token) {
  std::string text = token.substr(1);
  if (!text.empty() && text.back() == token[0]) text.pop_back();
  return text;
}

struct Label {
  std::string name;
  int defined = -1;          // position of the definition, -1 while only referenced
  std::vector<int> pending;  // offset bytes waiting for the definition
};

// A macro being compiled: where its next byte goes, its labels, and whether
// the item before was a jump, whose label must come next.
struct MacroDraft {
  int pos = 0;
  std::vector<Label> labels;
  bool after_jump = false;

  Label& FindOrAdd(const std::string& name) {
    for (Label& l : labels) {
      if (EqualsIgnoreAsciiCase(l.name, name)) return l;
    }
    labels.push_back({name, -1, {}});
    return labels.back();
  }
};

// What compiling an item of a macro leaves.
enum class Item {
  kNext,    // the next item follows
  kEnd,     // the macro ends here
  kFailed,  // the compilation fails (the message is out)
};

// A label: a name ending in ':' that is no command and no other kind of item.
bool IsLabel(const std::string& tok) {
  return CommandByName(tok) < 0 && tok.back() == ':' &&
         std::string_view("\"'#$*&").find(tok[0]) == std::string_view::npos;
}

class KeyCompiler {
 public:
  KeyCompiler(Console& con, std::FILE* f, KeysArea& keys) : con_(con), lines_(f), k_(keys) {}

  bool Run();

 private:
  bool LoadLine();
  bool NextToken(std::string& token);
  bool CompileBinding(const std::string& key);
  // A macro's items: each one's bytes go into the MacroBuffer.
  int CompileMacro();
  Item CompileItem(MacroDraft& d, const std::string& tok);
  Item JumpTarget(MacroDraft& d, const std::string& label);
  Item LiteralText(MacroDraft& d, const std::string& tok);
  Item TypedText(MacroDraft& d, const std::string& tok);
  Item ByteOrDelay(MacroDraft& d, const std::string& tok);
  Item LabelDefinition(MacroDraft& d, const std::string& label);
  Item JumpWithoutLabel();
  int FinishMacro(const MacroDraft& d, int n);
  bool Put(int& pos, uint8_t b);
  bool Full() {
    con_.Out("\n? Macro buffer full! at line %d\n", line_no_);
    return false;
  }
  int FullMacro() {
    Full();
    return -1;
  }

  Console& con_;
  TextLines lines_;
  KeysArea& k_;
  int line_no_ = 0;
  std::string line_;
  size_t cursor_ = 0;
  bool line_done_ = false;
};

bool KeyCompiler::LoadLine() {
  std::string piece;
  if (!lines_.Next(piece)) return false;
  ++line_no_;
  line_ = WithoutLineEnd(piece);
  cursor_ = 0;
  line_done_ = false;
  return true;
}

// Tokens are separated by blanks; a quoted token runs to the next quote of its
// kind and the character behind that quote ends it (it is overwritten).
bool KeyCompiler::NextToken(std::string& token) {
  static constexpr const char* kSeparators = " \t\r\n";
  if (line_done_) return false;
  cursor_ = line_.find_first_not_of(kSeparators, cursor_);
  if (cursor_ == std::string::npos) {
    line_done_ = true;
    return false;
  }
  char c = line_[cursor_];
  if (c == '"' || c == '\'') {
    size_t close = line_.find(c, cursor_ + 1);
    if (close == std::string::npos || close + 1 >= line_.size()) {
      token = line_.substr(cursor_);
      line_done_ = true;
    } else {
      token = line_.substr(cursor_, close - cursor_ + 1);
      cursor_ = close + 2;
    }
    return true;
  }
  size_t end = line_.find_first_of(kSeparators, cursor_);
  token = line_.substr(cursor_, end == std::string::npos ? std::string::npos : end - cursor_);
  cursor_ = end == std::string::npos ? line_.size() : end;
  return true;
}

bool KeyCompiler::Put(int& pos, uint8_t b) {
  if (pos >= static_cast<int>(macro::kBufferSize)) return Full();
  k_.MacroBuffer[pos++] = b;
  return true;
}

// A macro is a run of items up to '*' or the line end; '&' continues it on
// the next line.
int KeyCompiler::CompileMacro() {
  if (k_.MacroUsed >= macro::kBufferSize) return FullMacro();
  const int n = (k_.MacroUsed + 3) / 3;
  // A larger number would land in the KeyMap as a CommandCode or text code.
  if (n > kMaxMacroNumber) return FullMacro();
  MacroDraft d;
  d.pos = 3 * n;
  std::string tok;
  for (bool have = NextToken(tok);; have = NextToken(tok)) {
    if (!have) {
      if (!d.after_jump) return FinishMacro(d, n);
      JumpWithoutLabel();
      return -1;
    }
    while (tok[0] == '&' && !d.after_jump) {
      if (!LoadLine() || !NextToken(tok)) {
        con_.Out("\n? Macro continue line missing at line: %d\n", line_no_);
        return FinishMacro(d, n);
      }
    }
    switch (CompileItem(d, tok)) {
      case Item::kNext: break;
      case Item::kEnd: return FinishMacro(d, n);
      case Item::kFailed: return -1;
    }
  }
}

Item KeyCompiler::CompileItem(MacroDraft& d, const std::string& tok) {
  if (d.after_jump) return IsLabel(tok) ? JumpTarget(d, tok) : JumpWithoutLabel();
  if (const int code = CommandByName(tok); code >= 0) {
    if (!Put(d.pos, static_cast<uint8_t>(code))) return Item::kFailed;
    d.after_jump = macro::IsJump(code);
    return Item::kNext;
  }
  switch (tok[0]) {
    case '"': return LiteralText(d, tok);
    case '\'': return TypedText(d, tok);
    case '#':
    case '$': return ByteOrDelay(d, tok);
    case '*': return Item::kEnd;
    default: break;
  }
  if (IsLabel(tok)) return LabelDefinition(d, tok);
  con_.Out("\n? Unknown command in Macro: [%s] at line %d\n", tok.c_str(), line_no_);
  return Item::kFailed;
}

// The label after JTrue, JFalse or Jump: the offset to a label defined
// before, or a placeholder that its definition fills in.
Item KeyCompiler::JumpTarget(MacroDraft& d, const std::string& label) {
  d.after_jump = false;
  Label& l = d.FindOrAdd(label);
  if (l.defined >= 0) {
    const int distance = d.pos - l.defined;
    if (distance > macro::kMaxBackward) {
      con_.Out("\n? Jump too far in Macro: [%s] at line %d\n", label.c_str(), line_no_);
      return Item::kFailed;
    }
    return Put(d.pos, static_cast<uint8_t>(0x80 + distance)) ? Item::kNext : Item::kFailed;
  }
  l.pending.push_back(d.pos);
  // Placeholder: a label never defined makes the jump go on with the next byte.
  return Put(d.pos, 1) ? Item::kNext : Item::kFailed;
}

// "text": inserted as it is.
Item KeyCompiler::LiteralText(MacroDraft& d, const std::string& tok) {
  const std::string text = QuotedText(tok);
  if (!Put(d.pos, macro::LiteralRun) || !Put(d.pos, static_cast<uint8_t>(text.size()))) return Item::kFailed;
  for (char c : text) {
    if (!Put(d.pos, static_cast<uint8_t>(c))) return Item::kFailed;
  }
  return Item::kNext;
}

// 'text': typed through the input method.
Item KeyCompiler::TypedText(MacroDraft& d, const std::string& tok) {
  for (char c : QuotedText(tok)) {
    const uint8_t typed = static_cast<uint8_t>(c) & 0x7F;
    if (typed != 0 && !Put(d.pos, typed)) return Item::kFailed;  // a 0 would end the macro
  }
  return Item::kNext;
}

// #N: the byte N (1-160) as text; $N: a delay of N ticks (1-255). A number
// out of range is reported and left out.
Item KeyCompiler::ByteOrDelay(MacroDraft& d, const std::string& tok) {
  const long v = ParseNumber(tok.substr(1));
  const bool ascii = tok[0] == '#';
  if (v < 1 || v > (ascii ? 160 : 255)) {
    con_.Out(ascii ? "\n? ASCII out of rang in Macro: [%s] at line %d\n"
                   : "\n? Delay out of rang in Macro: [%s] at line %d\n",
             tok.c_str(), line_no_);
    return Item::kNext;
  }
  if (!Put(d.pos, ascii ? macro::LiteralByte : macro::Delay) || !Put(d.pos, static_cast<uint8_t>(v)))
    return Item::kFailed;
  return Item::kNext;
}

// name: the label's place; the jumps to it that came before get their offsets.
Item KeyCompiler::LabelDefinition(MacroDraft& d, const std::string& label) {
  Label& l = d.FindOrAdd(label);
  if (l.defined >= 0) {
    con_.Out("\n? Label defined twice in Macro: [%s] at line %d\n", label.c_str(), line_no_);
    return Item::kFailed;
  }
  for (int ref : l.pending) {
    if (d.pos - ref > macro::kMaxForward) {
      con_.Out("\n? Jump too far in Macro: [%s] at line %d\n", label.c_str(), line_no_);
      return Item::kFailed;
    }
    k_.MacroBuffer[ref] = static_cast<uint8_t>(d.pos - ref);
  }
  l.pending.clear();
  l.defined = d.pos;
  return Item::kNext;
}

Item KeyCompiler::JumpWithoutLabel() {
  con_.Out("? A Lable must be followed after Jump, Jture or Jfalse Command: line %d\n", line_no_);
  return Item::kFailed;
}

// The macro's terminating 0; n, or -1 when the buffer is full.
int KeyCompiler::FinishMacro(const MacroDraft& d, int n) {
  if (d.pos >= static_cast<int>(macro::kBufferSize)) return FullMacro();
  k_.MacroBuffer[d.pos] = macro::End;
  k_.MacroUsed = static_cast<uint16_t>(d.pos);
  return n;
}

bool KeyCompiler::CompileBinding(const std::string& key) {
  bool meta = StartsWithIgnoreCase(key, "Meta+");
  int code = -1;
  int meta_char = -1;
  if (meta) {
    std::string rest = key.substr(5);
    if (!rest.empty() && rest[0] == '^') {
      code = KeyCodeByName(rest);
    } else if (rest.size() == 1) {
      meta_char = static_cast<uint8_t>(ToUpperAscii(rest[0]));
    }
  } else {
    code = KeyCodeByName(key);
  }
  if (code < 0 && meta_char < 0) {
    con_.Out("\n? Unknown key: [%s] at line %d\n", key.c_str(), line_no_);
    return false;
  }

  std::string command;
  if (!NextToken(command)) command.clear();
  int value = CommandByName(command);
  if (value < 0) {
    if (!StartsWithIgnoreCase(command, "macro")) {
      con_.Out("\n? Unknown command: [%s] at line %d\n", command.c_str(), line_no_);
      return false;
    }
    value = CompileMacro();
    if (value < 0) return false;
  }

  int index;
  if (meta) {
    int c = code >= 0 ? (code >= 1 && code <= 31 ? code : -1) : meta_char;
    index = c >= 0 && c < 0x60 ? MetaMapIndex(c) : -1;
    if (index < 0) {
      con_.Out("\n? Meta Key Error: [%s] at line %d\n", key.c_str(), line_no_);
      return false;
    }
  } else {
    index = KeyMapIndex(code);
  }
  k_.KeyMap[index] = static_cast<uint8_t>(value);
  return true;
}

bool KeyCompiler::Run() {
  while (LoadLine()) {
    if (line_no_ % 5 == 0) con_.Out(".");
    std::string key;
    if (!NextToken(key) || key[0] == '*') continue;
    if (!CompileBinding(key)) return false;
  }
  return true;
}

// Entries the editor relies on, whatever the key file says.
void ForceEntries(KeysArea& k) {
  const struct {
    int code;
    uint8_t value;
  } forced[] = {{key::Esc, cmd::Escape},         {key::CtrlBackspace, cmd::DelLine},
                {key::Backspace, cmd::TextBackspace}, {key::AltSpace, cmd::TextSpace},
                {key::Enter, cmd::Enter},        {key::GreyEnter, cmd::HardReturn},
                {key::ShiftEnter, cmd::HardReturn}, {key::MouseLeft, cmd::Nothing},
                {key::AltComma, cmd::TextComma}, {key::AltPeriod, cmd::TextPeriod}};
  for (const auto& f : forced) k.KeyMap[KeyMapIndex(f.code)] = f.value;
}

void ResetKeys(KeysArea& k) {
  for (uint8_t& e : k.KeyMap) e = cmd::Unbound;
  k.KeyMap[KeyMapIndex(0)] = cmd::Nothing;
  // Everything behind the built-in macros is cleared, so that no old macro
  // bytes stay in the gaps or in the space for the recorded macro.
  for (uint8_t& b : k.MacroBuffer) b = 0;
  k.MacroUsed = static_cast<uint16_t>(detail::WriteBuiltinMacros(k.MacroBuffer));
  k.MacroPlayStart = 2;
}

}  // namespace

int CompileKeyFile(Console& con, const std::string& home, bool extended, KeysArea& keys) {
  auto work = std::make_unique<KeysArea>(keys);
  ResetKeys(*work);
  std::FILE* f = AskAndOpenFile(con, "\n\nEnter key configure data file name [KVCGA.KEY]", home, "KVCGA.KEY");
  if (!f) return -1;
  bool ok = KeyCompiler(con, f, *work).Run();
  std::fclose(f);
  if (!ok) return -1;
  ForceEntries(*work);
  con.Out("\n\nMacro buffer usage: %d out of %d.\n", work->MacroUsed, static_cast<int>(macro::kBufferSize));
  if (extended) {
    con.Out("\n\nDo you want to display help screen when starting KAVORI  [NO]? ");
    work->MacroPlayStart = YesNo(con, 0) ? 0 : 2;
    work->MacroBuffer[6] = static_cast<uint8_t>(
        NumberPrompt(con, "\n\nEnter No. of ticks for delaying Pagedown in Demo..", 0, 255, work->MacroBuffer[6]));
  }
  keys = *work;
  return 0;
}

KeysArea BuiltinKeysArea() {
  KeysArea k = DefaultConfigAreas().Keys;
  auto set = [&k](const char* name, uint8_t value) { k.KeyMap[detail::BindingIndex(name)] = value; };
  set("^N", cmd::GotoLine);
  set("Meta+^N", cmd::GotoLine);
  set("@F1", cmd::ListDir);
  set("M_LL", cmd::PageDown);
  set("M_RR", cmd::PageUp);
  k.KeyMap[MetaMapIndex(0)] = cmd::Nothing;
  set("Meta+Z", cmd::QuitFile);
  set("@GREY*", cmd::Paste);
  for (const char* name : {"^A", "^D", "^U", "^V", "^Z", "Meta+^L", "Meta+^M", "Meta+^P", "Meta+^V", "Meta+^Z",
                           "Meta+Q", "Meta+S", "Meta+W", "GREY+", "GREY-", "GREY*", "INS", "#F11", "#F12",
                           "#GREYENTER", "#GREY+", "#GREY-", "#GREY*", "#GREY/", "#BS", "#HOME", "#UP", "#PGUP",
                           "#LEFT", "#KEYPAD5", "#RIGHT", "#END", "#DOWN", "#PGDN", "#INS", "#DEL"}) {
    set(name, cmd::Unbound);
  }
  for (uint8_t& b : k.MacroBuffer) b = 0;
  k.MacroBuffer[0] = cmd::QuickHelp;
  k.MacroUsed = 1;
  k.MacroPlayStart = 2;
  return k;
}

}  // namespace kv::cfg
