// Finding a byte string in the text: Boyer-Moore with tables built once per
// pattern, and the check that never reports a match starting on the second
// byte of a GbChar. Pure functions over a byte buffer; the commands that
// prompt, move the cursor and replace live elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace kv {

inline constexpr size_t kMaxSearchPattern = 128;

// The pattern and its tables; PrepareSearch rebuilds them for each new pattern.
struct SearchState {
  std::array<uint8_t, kMaxSearchPattern> Pattern{};
  size_t Length = 0;  // 0 until a pattern has been taken
  // Distance from the last occurrence of a byte in Pattern[0 .. m-2] to the
  // pattern's end, m for bytes not there.
  std::array<uint8_t, 256> ShiftForward{};
  // Smallest index i >= 1 with Pattern[i] == byte, m for bytes not there.
  std::array<uint8_t, 256> ShiftBackward{};
  // Strong good-suffix shift, counted from the mismatch position; up to 2m - 1.
  std::array<uint16_t, kMaxSearchPattern> GoodSuffix{};
};

// Takes `pattern` and builds the tables. An empty argument keeps the previous
// pattern. Returns 1, or -1 (state unchanged) when the pattern would be empty
// or is longer than kMaxSearchPattern.
int PrepareSearch(SearchState& state, std::string_view pattern);

// `text` is the whole text (its size is the text end); matches never reach
// past it, whatever the bounds passed.

// First match starting at or after `from` that lies wholly before `end`.
std::optional<size_t> FindForward(const SearchState& state, std::span<const uint8_t> text,
                                  size_t from, size_t end);

// Nearest match starting at or before `from` and not before `start`.
std::optional<size_t> FindBackward(const SearchState& state, std::span<const uint8_t> text,
                                   size_t from, size_t start);

// True when `pos` is where the editor's column walk from the start of its line
// stops, that is not on the second byte of a GbChar.
bool StartsOnCharBoundary(std::span<const uint8_t> text, size_t pos);

// The Ctrl-Break hooks of a search: `Clear` runs before each search round,
// `Occurred` after it (letting the system deliver a pending break first).
// Either may be empty.
struct BreakTest {
  std::function<void()> Clear;
  std::function<bool()> Occurred;
};

// The search the commands use: forward (direction > 0) from `from` to the
// text end, or backward from `from` to the text start, skipping matches that
// start inside a GbChar. A break during a round gives no match. known_stop
// is a position at or before from known to start a character (the previous
// match of a count, the text before it unchanged; the text start, unless
// told more): the check goes on from it instead of from the line start.
std::optional<size_t> FindMatch(const SearchState& state, std::span<const uint8_t> text,
                                size_t from, int direction, const BreakTest& break_test = {},
                                size_t known_stop = 0);

}  // namespace kv
