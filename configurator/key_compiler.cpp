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

class KeyCompiler {
 public:
  KeyCompiler(Console& con, std::FILE* f, KeysArea& keys) : con_(con), lines_(f), k_(keys) {}

  bool Run();

 private:
  bool LoadLine();
  bool NextToken(std::string& token);
  bool CompileBinding(const std::string& key);
  int CompileMacro();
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

int KeyCompiler::CompileMacro() {
  if (k_.MacroUsed >= macro::kBufferSize) return FullMacro();
  int n = (k_.MacroUsed + 3) / 3;
  // A larger number would land in the KeyMap as a CommandCode or text code.
  if (n > kMaxMacroNumber) return FullMacro();
  int pos = 3 * n;
  std::vector<Label> labels;
  auto find = [&labels](const std::string& name) -> Label* {
    for (Label& l : labels) {
      if (EqualsIgnoreAsciiCase(l.name, name)) return &l;
    }
    return nullptr;
  };
  auto jump_error = [this]() {
    con_.Out("? A Lable must be followed after Jump, Jture or Jfalse Command: line %d\n", line_no_);
    return -1;
  };
  bool after_jump = false;
  std::string tok;
  bool have = NextToken(tok);
  for (;;) {
    if (!have) {
      if (after_jump) return jump_error();
      break;
    }
    int code = CommandByName(tok);
    char first = tok[0];
    bool is_label = code < 0 && tok.back() == ':' && first != '"' && first != '\'' && first != '#' &&
                    first != '$' && first != '*' && first != '&';
    if (after_jump) {
      if (!is_label) return jump_error();
      Label* l = find(tok);
      if (l && l->defined >= 0) {
        int distance = pos - l->defined;
        if (distance > macro::kMaxBackward) {
          con_.Out("\n? Jump too far in Macro: [%s] at line %d\n", tok.c_str(), line_no_);
          return -1;
        }
        if (!Put(pos, static_cast<uint8_t>(0x80 + distance))) return -1;
      } else {
        if (!l) {
          labels.push_back({tok, -1, {}});
          l = &labels.back();
        }
        l->pending.push_back(pos);
        // Placeholder: a label never defined makes the jump go on with the next byte.
        if (!Put(pos, 1)) return -1;
      }
      after_jump = false;
    } else if (code >= 0) {
      if (!Put(pos, static_cast<uint8_t>(code))) return -1;
      after_jump = macro::IsJump(code);
    } else if (first == '"') {
      std::string text = QuotedText(tok);
      if (!Put(pos, macro::LiteralRun) || !Put(pos, static_cast<uint8_t>(text.size()))) return -1;
      for (char c : text) {
        if (!Put(pos, static_cast<uint8_t>(c))) return -1;
      }
    } else if (first == '\'') {
      for (char c : QuotedText(tok)) {
        uint8_t typed = static_cast<uint8_t>(c) & 0x7F;
        if (typed != 0 && !Put(pos, typed)) return -1;  // a 0 would end the macro
      }
    } else if (first == '#' || first == '$') {
      long v = ParseNumber(tok.substr(1));
      bool ascii = first == '#';
      if (v < 1 || v > (ascii ? 160 : 255)) {
        con_.Out(ascii ? "\n? ASCII out of rang in Macro: [%s] at line %d\n"
                       : "\n? Delay out of rang in Macro: [%s] at line %d\n",
                 tok.c_str(), line_no_);
      } else if (!Put(pos, ascii ? macro::LiteralByte : macro::Delay) || !Put(pos, static_cast<uint8_t>(v))) {
        return -1;
      }
    } else if (first == '*') {
      break;
    } else if (first == '&') {
      if (!LoadLine() || !(have = NextToken(tok))) {
        con_.Out("\n? Macro continue line missing at line: %d\n", line_no_);
        break;
      }
      continue;
    } else if (is_label) {
      Label* l = find(tok);
      if (l && l->defined >= 0) {
        con_.Out("\n? Label defined twice in Macro: [%s] at line %d\n", tok.c_str(), line_no_);
        return -1;
      }
      if (!l) {
        labels.push_back({tok, -1, {}});
        l = &labels.back();
      }
      for (int ref : l->pending) {
        if (pos - ref > macro::kMaxForward) {
          con_.Out("\n? Jump too far in Macro: [%s] at line %d\n", tok.c_str(), line_no_);
          return -1;
        }
        k_.MacroBuffer[ref] = static_cast<uint8_t>(pos - ref);
      }
      l->pending.clear();
      l->defined = pos;
    } else {
      con_.Out("\n? Unknown command in Macro: [%s] at line %d\n", tok.c_str(), line_no_);
      return -1;
    }
    have = NextToken(tok);
  }
  if (pos >= static_cast<int>(macro::kBufferSize)) return FullMacro();
  k_.MacroBuffer[pos] = macro::End;
  k_.MacroUsed = static_cast<uint16_t>(pos);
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
