#include "platform/headless.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/charset.h"
#include "platform/pc_keyboard.h"

namespace kv {
namespace {

bool ParseInts(const std::string& text, std::vector<int>* out) {
  std::stringstream ss(text);
  std::string part;
  while (std::getline(ss, part, ',')) {
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
    out->push_back(std::stoi(part));
  }
  return true;
}

ScriptStep MouseStep(int row, int col, int buttons) {
  ScriptStep s;
  s.kind = ScriptStep::kMouse;
  s.x = col * 8;
  s.y = row * 18;
  s.buttons = buttons;
  return s;
}

// Mouse buttons the key names M_... stand for, as press patterns.
bool MouseNameSteps(const std::string& upper, std::vector<ScriptStep>* steps) {
  auto click = [&](int button) {
    ScriptStep down;
    down.kind = ScriptStep::kMouse;
    down.x = down.y = -1;  // where the pointer is
    down.buttons = button;
    ScriptStep up = down;
    up.buttons = 0;
    steps->push_back(down);
    steps->push_back(up);
  };
  if (upper == "M_LEFT") click(1);
  else if (upper == "M_RIGHT") click(2);
  else if (upper == "M_MID") click(4);
  else if (upper == "M_LL") click(1), click(1);
  else if (upper == "M_RR") click(2), click(2);
  else if (upper == "M_MM") click(4), click(4);
  else if (upper == "M_LR") click(3);
  else return false;
  return true;
}

bool TypeText(const std::string& text, std::vector<ScriptStep>* steps) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      std::optional<BiosKey> k;
      if (c == '\n') k = BiosKeyFor(PcKey::kEnter, 0);
      else if (c == '\t') k = BiosKeyFor(PcKey::kTab, 0);
      else k = BiosKeyForChar(static_cast<char>(c));
      if (!k) return false;
      steps->push_back(ScriptKey(k->word, k->shift));
      continue;
    }
    // A PC keyboard cannot type a GbChar: Chinese comes in through an
    // input method (@F4 and the GB code, for one).
    return false;
  }
  return true;
}

// The grammar of a key script: tokens between blanks. A '#' that does not
// begin the name of a Shift key starts a comment up to the line end; text in
// double or single quotes is typed key by key; every other token is ^C, one
// of the NAME=ARGUMENTS tokens below, a mouse button's name or a key name.
constexpr const char* kBlanks = " \t\r\n";

// The token that starts at i: up to the next blank.
std::string TokenAt(const std::string& text, size_t i) {
  const size_t end = text.find_first_of(kBlanks, i);
  return text.substr(i, end == std::string::npos ? std::string::npos : end - i);
}

// Where the next token starts, at or after i, past blanks and comments.
size_t NextToken(const std::string& text, size_t i) {
  for (;;) {
    i = text.find_first_not_of(kBlanks, i);
    if (i == std::string::npos) return text.size();
    if (text[i] != '#') return i;
    const std::string token = TokenAt(text, i);
    if (token.size() >= 2 && BiosKeyForName(token)) return i;
    i = text.find('\n', i);
    if (i == std::string::npos) return text.size();
  }
}

// The quoted text that starts at *i, typed; *i moves past the closing quote.
bool QuotedSteps(const std::string& text, size_t* i, std::vector<ScriptStep>* steps, std::string* error) {
  const size_t start = *i;
  const size_t end = text.find(text[start], start + 1);
  if (end == std::string::npos) {
    *error = text.substr(start, 20);
    return false;
  }
  if (!TypeText(text.substr(start + 1, end - start - 1), steps)) {
    *error = text.substr(start, end - start + 1);
    return false;
  }
  *i = end + 1;
  return true;
}

// paste="TEXT" (or with single quotes): TEXT, which may hold blanks, line
// ends and any UTF-8, arrives as text from outside.
constexpr std::string_view kPastePrefix = "paste=";

bool IsPasteToken(const std::string& text, size_t i) {
  if (text.size() < i + kPastePrefix.size() + 1) return false;
  for (size_t k = 0; k < kPastePrefix.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(text[i + k])) != kPastePrefix[k]) return false;
  const char quote = text[i + kPastePrefix.size()];
  return quote == '"' || quote == '\'';
}

bool PasteSteps(const std::string& text, size_t* i, std::vector<ScriptStep>* steps, std::string* error) {
  const size_t open = *i + kPastePrefix.size();
  const size_t close = text.find(text[open], open + 1);
  if (close == std::string::npos) {
    *error = text.substr(*i, 20);
    return false;
  }
  ScriptStep s;
  s.kind = ScriptStep::kText;
  s.name = text.substr(open + 1, close - open - 1);
  steps->push_back(s);
  *i = close + 1;
  return true;
}

// wait=N: N timer ticks pass.
bool WaitSteps(const std::string& argument, const std::string&, std::vector<ScriptStep>* steps) {
  std::vector<int> n;
  if (!ParseInts(argument, &n) || n.size() != 1) return false;
  ScriptStep s;
  s.kind = ScriptStep::kWait;
  s.ticks = n[0];
  steps->push_back(s);
  return true;
}

// indelay=KEY: the key, pressed during the next Delay.
bool DelayKeySteps(const std::string& argument, const std::string& token, std::vector<ScriptStep>* steps) {
  const auto k = BiosKeyForName(argument);
  if (!k) return false;
  ScriptStep s = ScriptKey(k->word, k->shift);
  s.kind = ScriptStep::kDelayKey;
  s.name = token;  // named so in the message when it comes too late
  steps->push_back(s);
  return true;
}

// screen=NAME: the screen is dumped as NAME.pbm, NAME.txt and NAME.attr.
bool ScreenSteps(const std::string& argument, const std::string&, std::vector<ScriptStep>* steps) {
  if (argument.empty() || argument.find('/') != std::string::npos) return false;
  ScriptStep s;
  s.kind = ScriptStep::kScreen;
  s.name = argument;
  steps->push_back(s);
  return true;
}

// click=R,C (buttons 1), right=R,C (2), both=R,C (3): pressed and released
// on the cell.
template <int Buttons>
bool ClickSteps(const std::string& argument, const std::string&, std::vector<ScriptStep>* steps) {
  std::vector<int> n;
  if (!ParseInts(argument, &n) || n.size() != 2) return false;
  steps->push_back(MouseStep(n[0], n[1], Buttons));
  steps->push_back(MouseStep(n[0], n[1], 0));
  return true;
}

// drag=R,C,R2,C2: the left button pressed on one cell and released on the other.
bool DragSteps(const std::string& argument, const std::string&, std::vector<ScriptStep>* steps) {
  std::vector<int> n;
  if (!ParseInts(argument, &n) || n.size() != 4) return false;
  steps->push_back(MouseStep(n[0], n[1], 1));
  // The pointer moves in cell steps, so the editor can follow it.
  int r = n[0], col = n[1];
  while (r != n[2] || col != n[3]) {
    if (r != n[2]) r += r < n[2] ? 1 : -1;
    if (col != n[3]) col += col < n[3] ? 1 : -1;
    steps->push_back(MouseStep(r, col, 1));
  }
  steps->push_back(MouseStep(n[2], n[3], 0));
  return true;
}

// The NAME=ARGUMENTS tokens; the name in any letter case.
struct ArgumentToken {
  const char* prefix;
  bool (*steps)(const std::string& argument, const std::string& token, std::vector<ScriptStep>* steps);
};
constexpr ArgumentToken kArgumentTokens[] = {
    {"WAIT=", WaitSteps},         {"INDELAY=", DelayKeySteps}, {"SCREEN=", ScreenSteps}, {"CLICK=", ClickSteps<1>},
    {"RIGHT=", ClickSteps<2>},    {"BOTH=", ClickSteps<3>},    {"DRAG=", DragSteps},
};

// The steps of a token that is not quoted text; false when it is not readable.
bool TokenSteps(const std::string& token, std::vector<ScriptStep>* steps) {
  std::string upper;
  for (char c : token) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "^C") {
    ScriptStep s;
    s.kind = ScriptStep::kInterrupt;
    steps->push_back(s);
    return true;
  }
  for (const ArgumentToken& t : kArgumentTokens) {
    const std::string prefix = t.prefix;
    if (upper.rfind(prefix, 0) == 0) return t.steps(token.substr(prefix.size()), token, steps);
  }
  if (MouseNameSteps(upper, steps)) return true;
  if (auto k = BiosKeyForName(token)) {
    steps->push_back(ScriptKey(k->word, k->shift));
    return true;
  }
  return false;
}

}  // namespace

ScriptStep ScriptKey(uint16_t word, uint8_t shift) {
  ScriptStep s;
  s.word = word;
  s.shift = shift;
  return s;
}

bool ParseKeyScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error) {
  for (size_t i = NextToken(text, 0); i < text.size(); i = NextToken(text, i)) {
    if (text[i] == '"' || text[i] == '\'') {
      if (!QuotedSteps(text, &i, steps, error)) return false;
      continue;
    }
    if (IsPasteToken(text, i)) {
      if (!PasteSteps(text, &i, steps, error)) return false;
      continue;
    }
    const std::string token = TokenAt(text, i);
    i += token.size();
    if (!TokenSteps(token, steps)) {
      *error = token;
      return false;
    }
  }
  return true;
}

HeadlessMachine::HeadlessMachine(std::vector<ScriptStep> steps, std::string dump_dir)
    : steps_(steps.begin(), steps.end()), dump_dir_(std::move(dump_dir)) {
  CatchInterruptSignal();
  on_script_end = [this] {
    DumpScreen("final");
    std::fflush(stdout);
    std::cerr << "key script ended\n";
    std::exit(3);
  };
  on_script_out_of_step = [this](const std::string& step) {
    DumpScreen("final");
    std::fflush(stdout);
    std::cerr << "key script: " << step << " is for a Delay, but the editor waits for a key\n";
    std::exit(4);
  };
}

void HeadlessMachine::SetVideoMode(int mode) {
  video_.mode = mode;
  std::fill(std::begin(video_.memory), std::end(video_.memory), 0);
  video_.cells.Clear();
}

bool HeadlessMachine::KeyWaiting() {
  CheckInterrupt();
  return input_.KeyWaiting();
}

bool HeadlessMachine::TextWaiting() { return input_.TextWaiting(); }

std::string HeadlessMachine::ReadText() { return input_.TakeText(); }

void HeadlessMachine::CheckInterrupt() {
  if (!steps_.empty() && steps_.front().kind == ScriptStep::kInterrupt) {
    steps_.pop_front();
    RaiseInterrupt();
  }
  HostMachine::CheckInterrupt();
}

uint16_t HeadlessMachine::ReadKey() {
  if (!input_.KeyWaiting()) return 0;
  const BiosKey k = input_.TakeKey();
  shift_ = k.shift;
  return k.word;
}

DateTime HeadlessMachine::Now() {
  // A fixed clock keeps dumps repeatable: 2026-01-02 (a Friday) 03:04:05.
  return DateTime{2026, 1, 2, 5, 3, 4, 5};
}

void HeadlessMachine::Speaker(int frequency) {
  speaker_log_.push_back(std::to_string(ticks_) + (frequency ? " on " + std::to_string(frequency) : " off"));
  if (dump_dir_.empty()) return;
  std::ofstream log(dump_dir_ + "/speaker.txt", std::ios::app);
  log << speaker_log_.back() << "\n";
}

void HeadlessMachine::PutOnClipboard(std::string_view utf8) {
  clipboard_ = utf8;
  if (dump_dir_.empty()) return;
  std::ofstream out(dump_dir_ + "/clipboard.txt", std::ios::binary);
  out << clipboard_;
}

// The virtual clock moves only here, one tick a call, whatever the wake tick.
void HeadlessMachine::Idle(IdleReason reason, std::optional<uint32_t>) {
  CheckInterrupt();
  if (reason == IdleReason::kDelay) {
    if (!steps_.empty() && steps_.front().kind == ScriptStep::kDelayKey) {
      // The Delay's next poll finds the key and ends there.
      input_.PushKey(BiosKey{steps_.front().word, steps_.front().shift});
      steps_.pop_front();
      return;
    }
    ++ticks_;
    return;
  }
  // Text no one takes yet (a menu reads keys only) waits behind the next key.
  if (input_.KeyWaiting()) return;
  Step();
}

void HeadlessMachine::Step() {
  while (!steps_.empty()) {
    ScriptStep& s = steps_.front();
    switch (s.kind) {
      case ScriptStep::kKey:
        input_.PushKey(BiosKey{s.word, s.shift});
        steps_.pop_front();
        return;
      case ScriptStep::kText:
        input_.PushText(s.name);
        steps_.pop_front();
        return;
      case ScriptStep::kInterrupt:
        steps_.pop_front();
        RaiseInterrupt();
        CheckInterrupt();
        return;
      case ScriptStep::kWait:
        if (s.ticks <= 0) {
          steps_.pop_front();
          continue;
        }
        ++ticks_;
        if (--s.ticks == 0) steps_.pop_front();
        return;
      case ScriptStep::kScreen: {
        std::string name = s.name;
        steps_.pop_front();
        DumpScreen(name);
        continue;
      }
      case ScriptStep::kMouse: {
        MouseUpdate(s.x, s.y, s.buttons);
        steps_.pop_front();
        return;
      }
      case ScriptStep::kDelayKey:
        if (on_script_out_of_step) on_script_out_of_step(s.name);
        steps_.pop_front();
        continue;
    }
  }
  if (on_script_end) on_script_end();
}

std::string HeadlessMachine::ScreenText() const {
  std::string out;
  for (int row = 0; row < 11; ++row) {
    std::string line;
    for (int col = 0; col < kCellColumns; ++col) AppendCellUtf8(line, video_.cells.at[row][col]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

std::string HeadlessMachine::ScreenAttributes() const {
  std::string out = "cursor ";
  if (video_.cursor_row >= 0) out += std::to_string(video_.cursor_row) + " " + std::to_string(video_.cursor_col);
  else out += "none";
  out += '\n';
  for (int row = 0; row < 11; ++row) {
    for (const Cell& cell : video_.cells.at[row]) out += cell.inverted || cell.kind == CellKind::kBox ? '#' : '.';
    out += '\n';
  }
  return out;
}

void HeadlessMachine::DumpScreen(const std::string& name) {
  const std::string base = (dump_dir_.empty() ? std::string(".") : dump_dir_) + "/" + name;
  std::ofstream pbm(base + ".pbm", std::ios::binary);
  pbm << "P4\n640 200\n";
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* line = video_.memory + ScanLineOffset(y);
    pbm.write(reinterpret_cast<const char*>(line), 80);
  }
  std::ofstream txt(base + ".txt", std::ios::binary);
  txt << ScreenText();
  std::ofstream attr(base + ".attr", std::ios::binary);
  attr << ScreenAttributes();
}

}  // namespace kv
