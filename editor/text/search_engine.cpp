#include "text/search_engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv {

namespace {

// Good-suffix shift for a mismatch at pattern index j: m - k for the largest
// k <= j whose alignment agrees with the matched suffix (positions left of the
// pattern agree with anything) and does not put the mismatching byte again.
uint16_t GoodSuffixAt(const uint8_t* p, ptrdiff_t m, ptrdiff_t j) {
  for (ptrdiff_t k = j;; --k) {
    if (k > 0 && p[k - 1] == p[j]) continue;
    bool agrees = true;
    for (ptrdiff_t i = j + 1; i < m && agrees; ++i) {
      const ptrdiff_t at = k + (i - (j + 1));
      agrees = at < 0 || p[at] == p[i];
    }
    if (agrees) return static_cast<uint16_t>(m - k);  // reached at k = j + 1 - m at the latest
  }
}

// The skip loops only pass over positions where no match can end (forward) or
// start (backward); every candidate they stop at goes through the full
// comparison and the table shifts.

// Smallest p' >= p (p' < end) where a match may end: the bytes under the
// pattern's first, middle and last byte agree with it. Returns a value >= end
// when none.
#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t SkipForwardWide(const SearchState& s, const uint8_t* t,
                                                       size_t p, size_t end) {
  const size_t m = s.Length, mid = m / 2;
  const __m256i first = _mm256_set1_epi8(static_cast<char>(s.Pattern[0]));
  const __m256i middle = _mm256_set1_epi8(static_cast<char>(s.Pattern[mid]));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(s.Pattern[m - 1]));
  while (end - p >= 32) {
    const uint8_t* start = t + p - (m - 1);
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start + mid));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + p));
    const unsigned hits = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, middle)),
        _mm256_cmpeq_epi8(c, last))));
    if (hits != 0) return p + static_cast<size_t>(__builtin_ctz(hits));
    p += 32;
  }
  return p;
}
#endif

size_t SkipForward(const SearchState& s, const uint8_t* t, size_t p, size_t end) {
  const size_t m = s.Length;
  const uint8_t last = s.Pattern[m - 1];
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) {
    p = SkipForwardWide(s, t, p, end);
    if (p < end && t[p] == last) return p;
  }
#endif
#ifdef __SSE2__
  const size_t mid = m / 2;
  const __m128i first_bytes = _mm_set1_epi8(static_cast<char>(s.Pattern[0]));
  const __m128i middle_bytes = _mm_set1_epi8(static_cast<char>(s.Pattern[mid]));
  const __m128i last_bytes = _mm_set1_epi8(static_cast<char>(last));
  while (end - p >= 16) {
    const uint8_t* start = t + p - (m - 1);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + mid));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + p));
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(a, first_bytes), _mm_cmpeq_epi8(b, middle_bytes)),
        _mm_cmpeq_epi8(c, last_bytes))));
    if (hits != 0) return p + static_cast<size_t>(__builtin_ctz(hits));
    p += 16;
  }
#endif
  while (p < end && t[p] != last) p += s.ShiftForward[t[p]];
  return p;
}

// Largest s' <= s (s' >= start) where a match may start. Returns a value below
// start when none. s + m never exceeds the text size.
ptrdiff_t SkipBackward(const SearchState& st, const uint8_t* t, ptrdiff_t s, ptrdiff_t start) {
  const uint8_t first = st.Pattern[0];
#ifdef __SSE2__
  const size_t m = st.Length;
  const __m128i first_bytes = _mm_set1_epi8(static_cast<char>(first));
  const __m128i last_bytes = _mm_set1_epi8(static_cast<char>(st.Pattern[m - 1]));
  while (s - 15 >= start) {
    const uint8_t* block = t + (s - 15);
    const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + m - 1));
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(starts, first_bytes), _mm_cmpeq_epi8(ends, last_bytes))));
    if (hits != 0) return s - 15 + (31 - __builtin_clz(hits));
    s -= 16;
  }
#endif
  while (s >= start && t[s] != first) s -= st.ShiftBackward[t[s]];
  return s;
}

// The searches work with plain positions, kNone for no match, and give the
// callers an optional made of two whole words: built the plain way, the
// compiler stores its flag as one byte and reads it back as a word, a load
// that waits for the store to reach the cache; counting frequent matches
// spent as long in that as in the searches.
constexpr size_t kNone = ~size_t{0};

std::optional<size_t> Position(size_t at) {
  return std::bit_cast<std::optional<size_t>>(std::array<uint64_t, 2>{at, at != kNone});
}

}  // namespace

int PrepareSearch(SearchState& state, std::string_view pattern) {
  if (pattern.size() > kMaxSearchPattern) return -1;
  if (pattern.empty() && state.Length == 0) return -1;
  if (!pattern.empty()) {
    std::memcpy(state.Pattern.data(), pattern.data(), pattern.size());
    state.Length = pattern.size();
  }
  const size_t m = state.Length;
  const uint8_t* p = state.Pattern.data();

  state.ShiftForward.fill(static_cast<uint8_t>(m));
  for (size_t i = 0; i + 1 < m; ++i) state.ShiftForward[p[i]] = static_cast<uint8_t>(m - 1 - i);

  state.ShiftBackward.fill(static_cast<uint8_t>(m));
  for (size_t i = m - 1; i >= 1; --i) state.ShiftBackward[p[i]] = static_cast<uint8_t>(i);

  state.GoodSuffix[m - 1] = 1;
  for (size_t j = 0; j + 1 < m; ++j)
    state.GoodSuffix[j] = GoodSuffixAt(p, static_cast<ptrdiff_t>(m), static_cast<ptrdiff_t>(j));
  return 1;
}

namespace {

size_t ForwardAt(const SearchState& state, std::span<const uint8_t> text, size_t from, size_t end) {
  const size_t m = state.Length;
  end = std::min(end, text.size());
  if (m == 0 || from > end || end - from < m) return kNone;
  const uint8_t* t = text.data();
  const uint8_t* pat = state.Pattern.data();

  size_t p = from + m - 1;  // text position under the pattern's last byte
  while (p < end) {
    p = SkipForward(state, t, p, end);
    if (p >= end) break;
    size_t j = m - 1;
    size_t q = p;
    while (t[q] == pat[j]) {
      if (j == 0) return q;
      --j;
      --q;
    }
    p = q + std::max<size_t>(state.ShiftForward[t[q]], state.GoodSuffix[j]);
  }
  return kNone;
}

size_t BackwardAt(const SearchState& state, std::span<const uint8_t> text, size_t from, size_t start) {
  const size_t m = state.Length;
  if (m == 0 || text.size() < m) return kNone;
  const ptrdiff_t lowest = static_cast<ptrdiff_t>(start);
  ptrdiff_t s = static_cast<ptrdiff_t>(std::min(from, text.size() - m));
  if (from < start) return kNone;
  const uint8_t* t = text.data();
  const uint8_t* pat = state.Pattern.data();

  while (s >= lowest) {
    s = SkipBackward(state, t, s, lowest);
    if (s < lowest) break;
    size_t j = 0;
    while (t[s + j] == pat[j]) {
      if (++j == m) return static_cast<size_t>(s);
    }
    const ptrdiff_t mismatch = s + static_cast<ptrdiff_t>(j);
    const ptrdiff_t next = mismatch - state.ShiftBackward[t[mismatch]];
    if (next < lowest) break;
    s = std::min(next, s - 1);
  }
  return kNone;
}

// How many bytes above 0xA0 stand right before pos, counting no further back
// than limit.
size_t HighRunBefore(std::span<const uint8_t> text, size_t pos, size_t limit) {
  size_t run = 0;
#ifdef __SSE2__
  // Thirty-two bytes at a time (one block covers the usual distance from a
  // candidate back to the last), a block's bytes before limit counting as a
  // stop.
  const __m128i high_limit = _mm_set1_epi8(static_cast<char>(0xA0));
  auto low_bytes = [&high_limit](const uint8_t* at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(x, high_limit), high_limit)));
  };
  while (pos - run > limit && pos - run >= 32) {
    const size_t block = pos - run - 32;
    uint32_t low = low_bytes(text.data() + block) | low_bytes(text.data() + block + 16) << 16;
    if (block < limit) low |= (1u << (limit - block)) - 1;
    if (low != 0) return run + static_cast<size_t>(__builtin_clz(low));
    run += 32;
  }
#endif
  while (pos - run > limit && text[pos - 1 - run] > 0xA0) ++run;
  return run;
}

// Walking from the line start, the position after any byte up to 0xA0 (the
// LF included) is a stop: such a byte is passed alone or as a second byte.
// Within a run of higher bytes the walk stops every two bytes from the run's
// start. What is known of the walk: Stop is a position it stops at, and
// every byte from Stop up to HighUntil is above 0xA0, so that a position in
// between is a stop exactly when its distance from Stop is even.
struct KnownWalk {
  size_t Stop = 0, HighUntil = 0;

  bool StopsAt(std::span<const uint8_t> text, size_t pos) {
    if (pos >= Stop && pos <= HighUntil) return (pos - Stop) % 2 == 0;
    // Back from pos to a byte up to 0xA0, or to what is known already.
    const size_t limit = pos > HighUntil ? HighUntil : 0;
    const size_t run = HighRunBefore(text, pos, limit);
    if (pos - run > limit || limit == 0) Stop = pos - run;  // after a low byte, or the text start
    HighUntil = pos;
    return (pos - Stop) % 2 == 0;
  }
};

// FindMatch's rounds.
size_t MatchAt(const SearchState& state, std::span<const uint8_t> text, size_t from, int direction,
               const BreakTest& break_test, size_t known_stop) {
  // Carried from one candidate to the next, so that a long line of hanzi is
  // walked once, not once for each candidate in it.
  KnownWalk walk;
  if (known_stop <= from) walk = KnownWalk{known_stop, known_stop};
  for (;;) {
    if (break_test.Clear) break_test.Clear();
    const size_t at = direction > 0 ? ForwardAt(state, text, from, text.size()) : BackwardAt(state, text, from, 0);
    if (break_test.Occurred && break_test.Occurred()) return kNone;
    if (at == kNone) return kNone;
    if (text[at] <= 0x80 || walk.StopsAt(text, at)) return at;
    // The match starts on a second byte: the walk stopped just after it.
    if (direction > 0) {
      from = at + 1;
    } else {
      if (at == 0) return kNone;
      from = at - 1;
    }
  }
}

}  // namespace

bool StartsOnCharBoundary(std::span<const uint8_t> text, size_t pos) { return KnownWalk{}.StopsAt(text, pos); }

std::optional<size_t> FindForward(const SearchState& state, std::span<const uint8_t> text,
                                  size_t from, size_t end) {
  return Position(ForwardAt(state, text, from, end));
}

std::optional<size_t> FindBackward(const SearchState& state, std::span<const uint8_t> text,
                                   size_t from, size_t start) {
  return Position(BackwardAt(state, text, from, start));
}

std::optional<size_t> FindMatch(const SearchState& state, std::span<const uint8_t> text, size_t from,
                                int direction, const BreakTest& break_test, size_t known_stop) {
  return Position(MatchAt(state, text, from, direction, break_test, known_stop));
}

}  // namespace kv
