/*
 * Reads one backslash command: collects a word, matches its first four bytes to a keyword, then
 * takes the argument that command allows. Nothing is kept between calls; the result carries the
 * argument and the place to go on. For an unknown word that place is the start of the word, so the
 * word itself prints.
 */
#include "output/print_format.h"

#include <algorithm>
#include <cstring>

#include "output_texts.h"

namespace kv {

const char kFormatKeywords[] = "NEWPPAGENUMBLEFTRIGHTOPMBOTTLINEFONTCENTNOPAFANTJIAN";

namespace {

constexpr int kCommands = 13;
constexpr size_t kMaxWord = 20;
constexpr size_t kMaxPageText = 79;

bool Blank(uint8_t b) { return b <= 0x20; }

// Bytes past the fourth are ignored, so LEFTMARGIN matches LEFT. The length check keeps memcmp off
// bytes of word that were never set.
FormatCommand Lookup(const uint8_t* word, size_t length) {
  if (length < 4) return FormatCommand::kNone;
  const char* tables[2] = {gb::PrintKeywordsChinese, kFormatKeywords};
  for (const char* table : tables)
    for (int k = 0; k < kCommands; ++k)
      if (std::memcmp(word, table + 4 * k, 4) == 0) return static_cast<FormatCommand>(k);
  return FormatCommand::kNone;
}

}  // namespace

ParsedFormat ParseFormatCommand(std::span<const uint8_t> text, size_t after_backslash) {
  ParsedFormat r;
  const size_t end = text.size();
  size_t p = after_backslash;
  uint8_t word[kMaxWord];
  size_t length = 0;
  while (p < end && length < kMaxWord && !Blank(text[p]) && text[p] != '=' && text[p] != '(') {
    const uint8_t b = text[p++];
    word[length++] = b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 'a' + 'A') : b;
  }
  r.Command = Lookup(word, length);
  if (r.Command == FormatCommand::kNone) {
    r.Resume = after_backslash;
    return r;
  }
  if (p < end && (text[p] == '=' || text[p] == '(')) ++p;

  if (r.Command == FormatCommand::kPageNumberText) {
    // The quote may also follow the keyword directly, inside the word.
    size_t quote = end;
    // Each word byte came from one text byte, so an offset in word is also one in text. In NUMB"No
    // 1" the word loop stops at the blank; reading restarts at the quote in the original text,
    // which keeps its lower case.
    if (length > 4 && word[4] == '"') quote = after_backslash + 4;
    else if (p < end && text[p] == '"') quote = p;
    if (quote < end) {
      size_t q = quote + 1;
      while (q < end && text[q] != '"' && r.Text.size() < kMaxPageText) r.Text += static_cast<char>(text[q++]);
      r.HasText = true;
      p = q < end && text[q] == '"' ? q + 1 : q;
    }
  } else if (r.Command == FormatCommand::kCentre) {
    // Blanks before the centred text, a line end among them, are passed.
    while (p < end && Blank(text[p])) ++p;
    size_t stop = p;
    while (stop < end && text[stop] != '\n') ++stop;
    size_t last = stop;
    while (last > p && text[last - 1] == ' ') --last;
    // The text itself is not consumed: for CENT, two blanks, Title, two blanks and a line end,
    // Resume is at the T and this is 5.
    r.CentredBytes = static_cast<int>(last - p);
    r.Resume = p;
    return r;
  } else if (p < end && (text[p] == '-' || (text[p] >= '0' && text[p] <= '9'))) {
    const bool negative = text[p] == '-';
    size_t q = p + (negative ? 1 : 0);
    // The cap of 1 << 20 in the loop keeps a long run of digits from overflowing.
    long value = 0;
    const size_t digits = q;
    while (q < end && text[q] >= '0' && text[q] <= '9') value = std::min(value * 10 + (text[q++] - '0'), 1L << 20);
    if (q > digits) {
      r.HasNumber = true;
      // A number such as -5 gives 0, still with HasNumber set.
      r.Number = negative ? 0 : static_cast<int>(value);
      p = q;
    }
  }
  // The rest of the word (a closing parenthesis), then blanks through the
  // first line end: a command on a line of its own leaves no empty line.
  while (p < end && !Blank(text[p])) ++p;
  while (p < end && Blank(text[p])) {
    if (text[p++] == '\n') break;
  }
  r.Resume = p;
  return r;
}

}  // namespace kv
