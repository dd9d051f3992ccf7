/*
 * Checks the search engine's shift tables, raw searches and character-aligned searches against
 * values worked by hand and against naive scans written here. PlainForward and PlainBackward
 * compare the pattern at one offset after another, and PlainMatch keeps only those hits that
 * Accepted finds on a character boundary. Prepared builds the SearchState that the engine's calls
 * need first. The random tests run the engine and the plain scans on the same input and require
 * equal results; their generators have fixed seeds, so a failing round comes up again on the next
 * run.
 */
#include "text/search_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

// An exact-size copy, so that a read past the end shows under AddressSanitizer.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

SearchState Prepared(const std::string& pattern) {
  SearchState state;
  // The state is new and holds no earlier pattern, so 1 means that this pattern was accepted. An
  // empty or overlong one fails the calling test here.
  EXPECT_EQ(PrepareSearch(state, pattern), 1);
  return state;
}

// Plain searches to check against.
std::optional<size_t> PlainForward(const std::string& text, const std::string& pat, size_t from,
                                   size_t end) {
  // Callers may pass an end beyond the text, even -1 as the largest size_t. A match has to lie
  // wholly before end, not merely start before it.
  end = std::min(end, text.size());
  for (size_t s = from; s + pat.size() <= end; ++s)
    if (text.compare(s, pat.size(), pat) == 0) return s;
  return std::nullopt;
}

std::optional<size_t> PlainBackward(const std::string& text, const std::string& pat, size_t from,
                                    size_t start) {
  // Without this the subtraction below would wrap around for a pattern longer than the text.
  if (text.size() < pat.size()) return std::nullopt;
  // The decrement follows the comparison, so s runs from the highest possible start down to start
  // itself and stops without wrapping when start is 0. For "ab" in "abab" from 3, the first offset
  // tried is 2.
  for (size_t s = std::min(from, text.size() - pat.size()) + 1; s-- > start;)
    if (text.compare(s, pat.size(), pat) == 0) return s;
  return std::nullopt;
}

// The editor's acceptance rule, literally: a first byte up to 0x80 is
// accepted; otherwise walk the line from its start in characters.
bool Accepted(const std::string& text, size_t pos) {
  if (static_cast<uint8_t>(text[pos]) <= 0x80) return true;
  size_t q = text.rfind('\n', pos == 0 ? 0 : pos - 1);
  // The walk starts just after the last line end before pos, or at 0 when there is none. A byte
  // above 0xA0 takes the next one with it, whatever that is.
  q = (q == std::string::npos || pos == 0) ? 0 : q + 1;
  while (q < pos) q += static_cast<uint8_t>(text[q]) > 0xA0 ? 2 : 1;
  // If pos is the second byte of a pair, q jumps over it. In B0 A1 B0 A1 with pos 1, q goes from 0
  // to 2, so the match is refused.
  return q == pos;
}

std::optional<size_t> PlainMatch(const std::string& text, const std::string& pat, size_t from,
                                 int direction) {
  if (direction > 0) {
    // After a refused hit the scan goes on one byte further, not a pattern length, because an
    // accepted match may overlap the refused one.
    for (auto at = PlainForward(text, pat, from, text.size()); at;
         at = PlainForward(text, pat, *at + 1, text.size()))
      if (Accepted(text, *at)) return at;
  } else {
    // Going backward, the next start is one byte lower; offset 0 has to end the loop, as
    // subtracting from it would wrap.
    for (auto at = PlainBackward(text, pat, from, 0); at;
         at = *at == 0 ? std::nullopt : PlainBackward(text, pat, *at - 1, 0))
      if (Accepted(text, *at)) return at;
  }
  return std::nullopt;
}

TEST(SearchEngine, TablesFollowTheirDefinitions) {
  // Worked by hand from the definitions.
  struct Case {
    std::string pattern;
    // Entry j is how far the text position moves on after a mismatch at j: the pattern's shift
    // plus the m - 1 - j bytes already matched. In "abcab" a mismatch at 2 has matched "ab", which
    // also stands at 0, so the shift is 3 and the entry 3 + 2 = 5.
    std::vector<int> good_suffix;
    // Forward is the distance from a byte's last occurrence to the pattern's end, leaving out the
    // final position: b in "abcab" gives 4 - 1 = 3, not 0. Backward is the distance from the start
    // to the first occurrence, leaving out position 0, so a gives 3.
    std::vector<std::pair<char, int>> forward, backward;  // bytes not listed shift m
  };
  const Case cases[] = {
      {"abcab", {7, 6, 5, 6, 1}, {{'a', 1}, {'b', 3}, {'c', 2}}, {{'a', 3}, {'b', 1}, {'c', 2}}},
      {"aaaa", {4, 4, 4, 1}, {{'a', 1}}, {{'a', 1}}},
      {"abab", {5, 4, 5, 1}, {{'a', 1}, {'b', 2}}, {{'a', 2}, {'b', 1}}},
      {"x", {1}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const SearchState s = Prepared(c.pattern);
    const size_t m = c.pattern.size();
    ASSERT_EQ(s.Length, m);
    for (size_t j = 0; j < m; ++j) EXPECT_EQ(s.GoodSuffix[j], c.good_suffix[j]) << "j=" << j;
    // Goes through all byte values, so that bytes missing from the pattern are checked for the
    // full shift m too.
    for (int b = 0; b < 256; ++b) {
      int forward = static_cast<int>(m), backward = static_cast<int>(m);
      for (auto [byte, shift] : c.forward)
        if (static_cast<uint8_t>(byte) == b) forward = shift;
      for (auto [byte, shift] : c.backward)
        if (static_cast<uint8_t>(byte) == b) backward = shift;
      EXPECT_EQ(s.ShiftForward[b], forward) << "byte " << b;
      EXPECT_EQ(s.ShiftBackward[b], backward) << "byte " << b;
    }
  }
}

TEST(SearchEngine, PrepareRefusesEmptyAndLongPatternsAndKeepsThePrevious) {
  SearchState s;
  EXPECT_EQ(PrepareSearch(s, ""), -1);
  EXPECT_EQ(PrepareSearch(s, std::string(129, 'a')), -1);
  EXPECT_EQ(s.Length, 0u);
  ASSERT_EQ(PrepareSearch(s, std::string(128, 'a')), 1);
  // Going from 128 bytes to 2 shows that nothing of the longer pattern's tables disturbs the
  // shorter one.
  ASSERT_EQ(PrepareSearch(s, "ab"), 1);
  EXPECT_EQ(PrepareSearch(s, std::string(129, 'b')), -1);
  // An empty pattern means "use the last one": it succeeds here, but gave -1 above while there was
  // none. The search below proves that the refused 129 bytes did not replace "ab".
  EXPECT_EQ(PrepareSearch(s, ""), 1);  // keeps "ab"
  const std::string text = "xxab";
  EXPECT_EQ(FindForward(s, Bytes(text), 0, text.size()), 2u);
}

TEST(SearchEngine, AlignmentRules) {
  struct Case {
    const char* what;
    std::string text, pattern;
    size_t from;
    int direction;
    std::optional<size_t> expected;
  };
  const Case cases[] = {
      {"second+first byte across two GbChars, forward", "\xB0\xA1\xB0\xA1", "\xA1\xB0", 0, 1,
       std::nullopt},
      {"same, backward", "\xB0\xA1\xB0\xA1", "\xA1\xB0", 3, -1, std::nullopt},
      {"false match skipped, true one found forward", "\xB0\xA1\xB2\xA3xy\xA1\xB2", "\xA1\xB2", 0,
       1, 6},
      {"false match skipped, true one found backward", "\xA1\xB2xy\xB0\xA1\xB2\xA3", "\xA1\xB2", 7,
       -1, 0},
      {"a lone high byte takes the next byte as its pair", "\xB0"
                                                           "A\xA1\xB0\xA1\xB0",
       "\xB0\xA1", 0, 1, std::nullopt},
      {"ASCII first byte is always accepted", "\xB0"
                                              "A",
       "A", 0, 1, 1},
      {"byte 0x81-0xA0 after a lead byte is a second byte", "\xB0\x90", "\x90", 0, 1,
       std::nullopt},
      {"byte 0x81-0xA0 on its own is accepted", "a\x90", "\x90", 0, 1, 1},
      {"a line end restarts the walk", "\xB0\n\xA1\xB0", "\xA1\xB0", 0, 1, 2},
      {"odd run before the line end does not carry over", "\xB0\xA1\xB0\n\xA1\xB0", "\xA1\xB0",
       5, -1, 4},
      {"pattern with a line end", "ab\ncd\n", "b\nc", 0, 1, 1},
      {"a match at from counts forward", "abab", "ab", 2, 1, 2},
      {"a match at from counts backward", "abab", "ab", 2, -1, 2},
      {"backward never reaches past the text end", "abab", "ab", 3, -1, 2},
      {"a match at the text start is aligned", "\xA1\xB0\xA1\xB0", "\xA1\xB0", 1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SearchState s = Prepared(c.pattern);
    EXPECT_EQ(FindMatch(s, Bytes(c.text), c.from, c.direction), c.expected);
    // Runs the plain walk on the same row, so a wrong expectation in the table can be told from a
    // fault in the engine.
    EXPECT_EQ(PlainMatch(c.text, c.pattern, c.from, c.direction), c.expected);  // the case itself
  }
}

// Random texts over a small alphabet (many near misses) checked against the
// plain searches, in both directions, for raw and aligned matches.
TEST(SearchEngine, AgreesWithPlainSearch) {
  std::mt19937 rng(1234);
  const std::string alphabets[] = {"ab", "ab\n", "\xB0\xA1\xA3\x90"
                                                 "a\n",
                                   "\xB0\xA1"};
  // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 4000; ++round) {
    const std::string& alphabet = alphabets[round % 4];
    // Every 50th text has 1000 to 2999 bytes; the others have 0 to 119, so empty texts occur as
    // well.
    const size_t length = round % 50 == 0 ? 1000 + pick(2000) : pick(120);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += alphabet[pick(alphabet.size())];

    std::string pattern;
    // About two patterns in three are cut from the text and so surely occur in it; the rest are
    // random and may not. The test for an empty text must come first, because pick cannot take 0.
    if (!text.empty() && pick(3) != 0) {
      const size_t m = 1 + pick(std::min<size_t>(text.size(), round % 7 == 0 ? 128 : 12));
      pattern = text.substr(pick(text.size() - m + 1), m);
    } else {
      const size_t m = 1 + pick(6);
      for (size_t i = 0; i < m; ++i) pattern += alphabet[pick(alphabet.size())];
    }
    const SearchState s = Prepared(pattern);
    // Both limits go up to one past the text's size and are drawn independently, so ranges that
    // are empty, reversed or beyond the end are covered.
    const size_t a = pick(text.size() + 2), b = pick(text.size() + 2);
    SCOPED_TRACE(testing::Message() << "round " << round << " m=" << pattern.size()
                                    << " text size " << text.size() << " a=" << a << " b=" << b);
    EXPECT_EQ(FindForward(s, Bytes(text), a, b), PlainForward(text, pattern, a, b));
    EXPECT_EQ(FindBackward(s, Bytes(text), a, b), PlainBackward(text, pattern, a, b));
    EXPECT_EQ(FindMatch(s, Bytes(text), a, 1), PlainMatch(text, pattern, a, 1));
    EXPECT_EQ(FindMatch(s, Bytes(text), a, -1), PlainMatch(text, pattern, a, -1));
  }
}

// A count goes from each match on with the match as the known start of a
// character, as the count and replace commands do; on random texts, long
// lines of hanzi among them, it finds what the plain walk finds.
TEST(SearchEngine, CountingFromTheLastMatchAgreesWithThePlainWalk) {
  std::mt19937 rng(77);
  const std::string alphabets[] = {"\xB0\xA1\xA3", "\xB0\xA1\xA3\x90"
                                                 "a\n",
                                   "\xB0\xA1" "a"};
  for (int round = 0; round < 600; ++round) {
    const std::string& alphabet = alphabets[round % 3];
    std::string text;
    // Two of the three alphabets have no line end, so a text of 20000 bytes can be one single
    // line, the longest walk for the alignment check.
    const size_t length = round % 20 == 0 ? 20000 : 1 + rng() % 300;
    for (size_t i = 0; i < length; ++i) text += alphabet[rng() % alphabet.size()];
    const size_t m = 1 + rng() % 4;
    // If the text is shorter than m, the pattern is the whole text while m stays larger; the check
    // at the end of each loop then stops before searching from beyond the text.
    const std::string pattern = text.substr(rng() % (text.size() - std::min(m, text.size()) + 1), m);
    const SearchState s = Prepared(pattern);
    SCOPED_TRACE(testing::Message() << "round " << round << " m=" << pattern.size());
    std::vector<size_t> ours, plain;
    size_t previous = 0;
    // Each search starts m bytes after the last match, so matches do not overlap. previous is that
    // match's own start, a known character boundary, and has to be updated before the next call
    // uses it.
    for (auto at = FindMatch(s, Bytes(text), 0, 1); at; at = FindMatch(s, Bytes(text), *at + m, 1, {}, previous)) {
      ours.push_back(*at);
      previous = *at;
      if (*at + m > text.size()) break;
    }
    for (auto at = PlainMatch(text, pattern, 0, 1); at; at = PlainMatch(text, pattern, *at + m, 1)) {
      plain.push_back(*at);
      if (*at + m > text.size()) break;
    }
    ASSERT_EQ(ours, plain);
  }
}

TEST(SearchEngine, PatternsOfOneAnd128Bytes) {
  std::mt19937 rng(99);
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    // Six draws in eight add a whole two-byte character, so the text is mostly well-formed hanzi
    // with some ASCII and line ends between.
    const int kind = static_cast<int>(rng() % 8);
    if (kind == 0) {
      text += '\n';
    } else if (kind == 1) {
      text += static_cast<char>('a' + rng() % 3);
    } else {
      text += static_cast<char>(0xB0 + rng() % 2);
      text += static_cast<char>(0xA1 + rng() % 2);
    }
  }
  // Fixed offsets such as 1 or 777 may fall inside a character. The raw searches must still find
  // the pattern there, while FindMatch may refuse it, so PlainMatch decides what is right.
  for (size_t at : {0ul, 1ul, 777ul, 1501ul, text.size() - 128}) {
    const std::string pattern = text.substr(at, 128);
    const SearchState s = Prepared(pattern);
    SCOPED_TRACE(at);
    EXPECT_EQ(FindForward(s, Bytes(text), 0, text.size()), PlainForward(text, pattern, 0, -1));
    EXPECT_EQ(FindBackward(s, Bytes(text), text.size(), 0),
              PlainBackward(text, pattern, text.size(), 0));
    EXPECT_EQ(FindMatch(s, Bytes(text), at, 1), PlainMatch(text, pattern, at, 1));
    EXPECT_EQ(FindMatch(s, Bytes(text), at, -1), PlainMatch(text, pattern, at, -1));
  }
  // "z" does not occur in the text and covers the search that finds nothing.
  for (const char* one : {"\n", "a", "\xA1", "\xB0", "z"}) {
    const SearchState s = Prepared(one);
    SCOPED_TRACE(static_cast<int>(static_cast<uint8_t>(one[0])));
    for (size_t from = 0; from < text.size(); from += 97) {
      EXPECT_EQ(FindForward(s, Bytes(text), from, text.size()),
                PlainForward(text, one, from, text.size()));
      EXPECT_EQ(FindBackward(s, Bytes(text), from, 0), PlainBackward(text, one, from, 0));
      EXPECT_EQ(FindMatch(s, Bytes(text), from, 1), PlainMatch(text, one, from, 1));
      EXPECT_EQ(FindMatch(s, Bytes(text), from, -1), PlainMatch(text, one, from, -1));
    }
  }
}

// One match placed at every offset of a text full of near misses, so that no
// position skipped in bulk goes unchecked.
TEST(SearchEngine, FindsASingleMatchAtEveryOffset) {
  std::mt19937 rng(3);
  const std::string filler_bytes = "\xB0\xA1x";
  std::string filler;
  for (int i = 0; i < 200; ++i) filler += filler_bytes[rng() % 3];
  for (size_t m : {1, 2, 3, 16, 17, 40, 128}) {
    std::string pattern;
    for (size_t i = 0; i + 1 < m; ++i) pattern += filler_bytes[rng() % 3];
    // This byte ends the pattern and is absent from the filler, so the text holds exactly one
    // match, though the bytes before it may match in many places.
    pattern += '\xA2';  // not in the filler
    const SearchState s = Prepared(pattern);
    for (size_t at = 0; at <= filler.size(); ++at) {
      const std::string text = filler.substr(0, at) + pattern + filler.substr(at);
      SCOPED_TRACE(testing::Message() << "m=" << m << " at " << at);
      ASSERT_EQ(FindForward(s, Bytes(text), 0, text.size()), at);
      ASSERT_EQ(FindBackward(s, Bytes(text), text.size(), 0), at);
      // The four searches that must fail each have a limit just one byte too tight: the end cuts
      // off the match's last byte, or the range begins right after or right before its start.
      ASSERT_EQ(FindForward(s, Bytes(text), 0, at + m - 1), std::nullopt);
      ASSERT_EQ(FindForward(s, Bytes(text), at + 1, text.size()), std::nullopt);
      // at - 1 would wrap to the largest size_t for a match at 0.
      if (at > 0) {
        ASSERT_EQ(FindBackward(s, Bytes(text), at - 1, 0), std::nullopt);
      }
      ASSERT_EQ(FindBackward(s, Bytes(text), text.size(), at + 1), std::nullopt);
      ASSERT_EQ(FindMatch(s, Bytes(text), 0, 1), PlainMatch(text, pattern, 0, 1));
    }
  }
}

TEST(SearchEngine, BreakIsTestedAfterEveryRound) {
  // The first match (at 1) is rejected, the second (at 6) would be accepted.
  const std::string text = "\xB0\xA1\xB0xy\n\xA1\xB0";
  const SearchState s = Prepared("\xA1\xB0");
  ASSERT_EQ(FindMatch(s, Bytes(text), 0, 1), 6u);

  int clears = 0, polls = 0;
  bool flag = true;  // left over from before the search
  // The first function clears the flag and the second polls it. The flag starts out true, so the
  // search succeeds only if it is cleared before it is first polled.
  const BreakTest no_break{[&] { ++clears, flag = false; }, [&] { return ++polls, flag; }};
  EXPECT_EQ(FindMatch(s, Bytes(text), 0, 1, no_break), 6u);
  // There are two rounds, one for the refused match at 1 and one for the accepted match at 6. Each
  // clears and polls once, the successful round included.
  EXPECT_EQ(clears, 2);
  EXPECT_EQ(polls, 2);

  polls = 0;
  // The break comes in the round that finds the match at 6, and the result is still empty: a break
  // outranks a match found in the same round.
  const BreakTest break_in_second_round{[] {}, [&] { return ++polls == 2; }};
  EXPECT_EQ(FindMatch(s, Bytes(text), 0, 1, break_in_second_round), std::nullopt);
  const BreakTest break_at_once{[] {}, [] { return true; }};
  EXPECT_EQ(FindMatch(s, Bytes(text), 7, -1, break_at_once), std::nullopt);
  EXPECT_EQ(FindMatch(s, Bytes(text), 7, -1), 6u);
}

}  // namespace
}  // namespace kv
