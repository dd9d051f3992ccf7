// Terminal byte sequences must reach the editor as the KeyCodes a PC keyboard
// would give for the same keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/key_names.h"
#include "core/editor.h"
#include "keys/keyboard.h"
#include "platform/charset.h"
#include "platform/headless.h"
#include "platform/term/term_keys.h"

namespace {

// The KeyCodes PollKey makes of what the parser made of the bytes.
std::vector<int> KeyCodesOf(const std::string& bytes) {
  kv::TermKeyParser parser;
  std::vector<kv::TermEvent> events;
  parser.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &events);
  parser.Flush(&events);
  std::vector<kv::ScriptStep> steps;
  for (const auto& e : events) {
    kv::ScriptStep s;
    s.word = e.key.word;
    s.shift = e.key.shift;
    if (e.kind == kv::TermEvent::kKey) steps.push_back(s);
  }
  const size_t count = steps.size();
  kv::HeadlessMachine machine(std::move(steps), "");
  machine.on_script_end = [] {};
  kv::Editor ed(machine);
  std::vector<int> codes;
  for (size_t i = 0; i < count; ++i) {
    machine.Idle(kv::IdleReason::kKeyLoop, std::nullopt);
    codes.push_back(kv::PollKey(ed.keyboard));
  }
  return codes;
}

int Code(const char* name) { return kv::KeyCodeByName(name); }

}  // namespace

TEST(TerminalKeys, SequencesGiveThePcKeyCodes) {
  struct Case {
    const char* bytes;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"a", {'a'}},
      {"\x1b[A", {Code("UP")}},
      {"\x1bOB", {Code("DOWN")}},
      {"\x1b[1;2A", {Code("#UP")}},
      {"\x1b[1;5D", {Code("^LEFT")}},
      {"\x1b[1;3B", {Code("@DOWN")}},
      {"\x1b[1;5H", {Code("^HOME")}},
      {"\x1b[3~", {Code("DEL")}},
      {"\x1b[2~", {Code("INS")}},
      {"\x1b[5;5~", {Code("^PGUP")}},
      {"\x1bOP", {Code("F1")}},
      {"\x1b[1;2P", {Code("#F1")}},
      {"\x1b[24;5~", {Code("^F12")}},
      {"\x1b[15;3~", {Code("@F5")}},
      {"\x1bx", {Code("@X")}},
      {"\x1b" "5", {0xFC}},  // Alt+5: 0x80 + scan 0x7C
      {"\x7f", {Code("BS")}},
      {"\x08", {Code("^BS")}},
      {"\r", {Code("ENTER")}},
      {"\x1b[13;5u", {Code("^ENTER")}},
      {"\x1b[13;2u", {Code("#ENTER")}},
      {"\t", {Code("TAB")}},
      {"\x1b[Z", {Code("#TAB")}},
      {"\x13", {Code("^S")}},
      {"\x1b", {0x1B}},
      {"\x1bOM", {Code("GREYENTER")}},
      {"\x1bOk", {Code("GREY+")}},
      {"\x1bOq\x1bOn", {'1', '.'}},
      {"\xe4\xb8\xad", {}},  // 中 is text, no key (TerminalKeys.TextIsTextAndAPasteComesWhole)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(KeyCodesOf(c.bytes), c.codes);
  }
}

// UTF-8 that no key types arrives as text; a bracketed paste arrives whole,
// however the reads cut it, sequences and line ends in it included, with the
// keys around it in their places.
TEST(TerminalKeys, TextIsTextAndAPasteComesWhole) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> events;  // "key:c" for a key typing c, "text:..." for text
  } cases[] = {
      {"a character", "a\xe4\xb8\xad" "b", {"key:a", "text:\xe4\xb8\xad", "key:b"}},
      {"a paste", "x\x1b[200~\xe4\xb8\xad\r\n\x1b[A~[0\x1b[201~y",
       {"key:x", "text:\xe4\xb8\xad\r\n\x1b[A~[0", "key:y"}},
      {"an empty paste", "\x1b[200~\x1b[201~z", {"text:", "key:z"}},
      {"a paste whose end never comes", "\x1b[200~abc\x1b[20", {"text:abc\x1b[20"}},
  };
  for (const Case& c : cases) {
    // Whole, and one byte at a time.
    for (size_t piece : {c.bytes.size(), size_t{1}}) {
      SCOPED_TRACE(std::string(c.what) + (piece == 1 ? ", byte by byte" : ""));
      kv::TermKeyParser parser;
      std::vector<kv::TermEvent> events;
      for (size_t i = 0; i < c.bytes.size(); i += piece)
        parser.Feed(reinterpret_cast<const uint8_t*>(c.bytes.data() + i), std::min(piece, c.bytes.size() - i), &events);
      parser.Flush(&events);
      std::vector<std::string> got;
      for (const kv::TermEvent& e : events) {
        if (e.kind == kv::TermEvent::kText) got.push_back("text:" + e.text);
        if (e.kind == kv::TermEvent::kKey) got.push_back("key:" + std::string(1, static_cast<char>(e.key.word)));
      }
      EXPECT_EQ(got, c.events);
      EXPECT_FALSE(parser.Pending());
    }
  }
}

TEST(TerminalKeys, SequenceSplitAcrossReadsAndMouseReports) {
  kv::TermKeyParser parser;
  std::vector<kv::TermEvent> events;
  const std::string part1 = "\x1b[1;", part2 = "5A\x1b[<0;11;3M\x1b[<0;11;3m";
  parser.Feed(reinterpret_cast<const uint8_t*>(part1.data()), part1.size(), &events);
  EXPECT_TRUE(events.empty());
  parser.Feed(reinterpret_cast<const uint8_t*>(part2.data()), part2.size(), &events);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, kv::TermEvent::kKey);
  EXPECT_EQ(events[1].kind, kv::TermEvent::kMouse);
  EXPECT_EQ(events[1].row, 2);
  EXPECT_EQ(events[1].col, 10);
  EXPECT_EQ(events[1].buttons, 1);
  EXPECT_EQ(events[2].buttons, 0);
  const std::string ctrl_c = "\x03";
  events.clear();
  parser.Feed(reinterpret_cast<const uint8_t*>(ctrl_c.data()), 1, &events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kv::TermEvent::kInterrupt);
}

TEST(TerminalPictures, CellPixelsBecomeBrailleDots) {
  uint8_t memory[0x4000] = {};
  auto light = [&](int y, int col, uint8_t byte) { memory[(y & 1) * 0x2000 + (y / 2) * 80 + col] = byte; };
  // Row 1, column 3: the left half lit in the top quarter (lines 18..21),
  // everything lit in the bottom quarter (lines 31..35).
  for (int y = 18; y < 22; ++y) light(y, 3, 0xF0);
  for (int y = 31; y < 36; ++y) light(y, 3, 0xFF);
  // dot 1 (bit 0) and dots 7, 8 (bits 6, 7): U+28C1.
  EXPECT_EQ(kv::CellPixelsAsBraille(memory, 1, 3), "\xE2\xA3\x81");
  EXPECT_EQ(kv::CellPixelsAsBraille(memory, 0, 3), "\xE2\xA0\x80");  // nothing lit: blank braille
  // A single lit pixel in a block is not enough for its dot.
  light(50, 7, 0x80);
  EXPECT_EQ(kv::CellPixelsAsBraille(memory, 2, 7), "\xE2\xA0\x80");
}

// A terminal (or whatever writes to the editor's input) may send any number
// of digits: numbers stop growing at a bound instead of overflowing, and the
// bytes after such a sequence are read as usual.
TEST(TerminalKeys, HugeNumbersInSequencesAreBounded) {
  const std::string huge = "99999999999999999999";
  struct Case {
    std::string bytes;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"\x1b[" + huge + "~a", {'a'}},
      {"\x1b[27;5;" + huge + "~a", {'a'}},  // a character code no key has
      {"\x1b[" + huge + ";" + huge + "u" + "a", {'a'}},
      {"\x1b[" + huge + "3~", {}},
      {"\x1b[" + huge + ";1A\x1b[A", {Code("UP"), Code("UP")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(KeyCodesOf(c.bytes), c.codes);
  }

  kv::TermKeyParser parser;
  std::vector<kv::TermEvent> events;
  const std::string mouse = "\x1b[<0;" + huge + ";" + huge + "M\x1b[<0;0;0m";
  parser.Feed(reinterpret_cast<const uint8_t*>(mouse.data()), mouse.size(), &events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, kv::TermEvent::kMouse);
  EXPECT_EQ(events[0].col, 0xFFFF - 1);
  EXPECT_EQ(events[0].row, 0xFFFF - 1);
  EXPECT_EQ(events[0].buttons, 1);
  // Column and row 0 do not exist (reports count from 1): the first cell.
  EXPECT_EQ(events[1].col, 0);
  EXPECT_EQ(events[1].row, 0);
  EXPECT_EQ(events[1].buttons, 0);
}

// The answer to a cursor position request spells a key as well (CSI 1;2R is
// Shift+F3): it is read as the answer only while one is awaited, and only
// for the row asked about, so that keys typed meanwhile stay keys.
TEST(TerminalKeys, CursorReportOnlyWhenAsked) {
  kv::TermKeyParser parser;
  std::vector<kv::TermEvent> events;
  auto feed = [&](const std::string& bytes) {
    events.clear();
    parser.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &events);
  };
  parser.ExpectCursorReport(1);
  feed("\x1b[1;2R");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kv::TermEvent::kKey);
  feed("\x1b[2;3Ra");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, kv::TermEvent::kCursorReport);
  EXPECT_EQ(events[0].row, 1);
  EXPECT_EQ(events[0].col, 2);
  EXPECT_EQ(events[1].key.word & 0xFF, 'a');
  feed("\x1b[2;3R");  // one answer only
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kv::TermEvent::kKey);
  EXPECT_EQ(KeyCodesOf("\x1b[1;2R"), std::vector<int>{Code("#F3")});

  parser.ExpectCursorReport(0xFFFF - 1);
  feed("\x1b[99999999999999;99999999999999R");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kv::TermEvent::kCursorReport);
  EXPECT_EQ(events[0].row, 0xFFFF - 1);
  EXPECT_EQ(events[0].col, 0xFFFF - 1);
}
