// The vector scans under the searches of ShiftJis.h and the parsers' hot paths: candidate
// places of a pattern's first and last bytes, sixteen bytes at a time with SSE2 and thirty-two
// with AVX2 where the processor has it, then confirmed one by one. Patterns fixed at compile
// time make searches built for them. Header-only but for the choice of AVX2, made once at start.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// GCC and Clang build a function for a wider instruction set on request, and tell at run time
// whether the processor has it.
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define SJIS_AVX2_SCANS 1
#include <immintrin.h>
#endif

#include "ShiftJis.h"

namespace sjis {

namespace detail {

// The bytes that one byte of a pattern can match: exactly Value, or, for a letter compared
// without regard to case, Value and its upper-case form (Value is then lower case).
struct TByteTest {
  char Value;
  bool EitherCase;
};

inline TByteTest TestFor(char upper, bool folds) {
  if (folds && upper >= 'A' && upper <= 'Z') return {static_cast<char>(upper | 0x20), true};
  return {upper, false};
}

inline bool Passes(char c, TByteTest test) { return (test.EitherCase ? static_cast<char>(c | 0x20) : c) == test.Value; }

#if defined(SJIS_AVX2_SCANS)
// True when the long scans take 32 bytes at a time: the processor has AVX2, the system keeps
// its registers, and BRELM_NO_AVX2 is not set in the environment (it keeps them at 16, to
// compare the two). False until set, during static initialisation.
extern const bool UseAvx2;
#endif

// The first place of the bits of mask, counted from base, that confirm accepts.
template <typename TConfirm>
[[gnu::always_inline]] inline std::size_t FirstConfirmed(std::uint32_t mask, std::size_t base, TConfirm& confirm) {
  for (; mask != 0; mask &= mask - 1) {
    const std::size_t candidate = base + static_cast<std::size_t>(std::countr_zero(mask));
    if (confirm(candidate)) return candidate;
  }
  return npos;
}

// Calls visit for each place of the bits of mask, counted from base, in ascending order.
template <typename TVisit>
[[gnu::always_inline]] inline void VisitEach(std::uint32_t mask, std::size_t base, TVisit& visit) {
  for (; mask != 0; mask &= mask - 1) visit(base + static_cast<std::size_t>(std::countr_zero(mask)));
}

#if defined(SJIS_AVX2_SCANS)
// FindCandidate from at, thirty-two starts at a time while they last: at is left at the first
// start not looked at. It takes no vector, so that a caller built for any processor may call it.
template <bool Folds, typename TConfirm>
[[gnu::target("avx2")]] inline std::size_t FindCandidateBy32(const char* data, std::size_t starts, std::size_t length,
                                                             TByteTest first, TByteTest last, std::size_t& at,
                                                             TConfirm& confirm) {
  const __m256i firstValue = _mm256_set1_epi8(first.Value), lastValue = _mm256_set1_epi8(last.Value);
  for (; starts - at >= 32; at += 32) {
    __m256i firstBytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
    __m256i lastBytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + length - 1));
    if constexpr (Folds) {
      firstBytes = _mm256_or_si256(firstBytes, _mm256_set1_epi8(first.EitherCase ? 0x20 : 0));
      lastBytes = _mm256_or_si256(lastBytes, _mm256_set1_epi8(last.EitherCase ? 0x20 : 0));
    }
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(firstBytes, firstValue), _mm256_cmpeq_epi8(lastBytes, lastValue))));
    const std::size_t found = FirstConfirmed(mask, at, confirm);
    if (found != npos) return found;
  }
  return npos;
}
#endif

// The first start at or after from of a pattern of the given length whose first and last
// bytes pass their tests and that confirm(start) accepts. Every match passes both tests, so
// confirm sees every match; the tests only spare it most other places. Sixteen starts are
// tested at a time where the processor allows, thirty-two for a caller built for AVX2 that
// asks for Wide, which keeps the searches of long lines fast. Folds is false when neither
// test folds, which spares the plain byte search the folding.
template <bool Folds, bool Wide = false, typename TConfirm>
[[gnu::always_inline]] inline std::size_t FindCandidate(std::string_view text, std::size_t length, TByteTest first,
                                                        TByteTest last, std::size_t from, TConfirm confirm) {
  if (length == 0 || from > text.size() || text.size() - from < length) return npos;
  const char* data = text.data();
  const std::size_t starts = text.size() - length + 1;
  std::size_t at = from;
#if defined(SJIS_AVX2_SCANS)
  if constexpr (Wide) {
    const std::size_t found = FindCandidateBy32<Folds>(data, starts, length, first, last, at, confirm);
    if (found != npos) return found;
  }
#endif
#if defined(__SSE2__)
  const __m128i firstValue = _mm_set1_epi8(first.Value), lastValue = _mm_set1_epi8(last.Value);
  for (; starts - at >= 16; at += 16) {
    __m128i firstBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    __m128i lastBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + length - 1));
    if constexpr (Folds) {
      firstBytes = _mm_or_si128(firstBytes, _mm_set1_epi8(first.EitherCase ? 0x20 : 0));
      lastBytes = _mm_or_si128(lastBytes, _mm_set1_epi8(last.EitherCase ? 0x20 : 0));
    }
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(firstBytes, firstValue), _mm_cmpeq_epi8(lastBytes, lastValue))));
    const std::size_t found = FirstConfirmed(mask, at, confirm);
    if (found != npos) return found;
  }
#endif
  for (; at < starts; ++at)
    if (Passes(data[at], first) && Passes(data[at + length - 1], last) && confirm(at)) return at;
  return npos;
}

// FindBytes itself; inline, so that a pattern known where it is called makes a search without
// a call, its bytes and length constants.
template <bool Wide = false>
[[gnu::always_inline]] inline std::size_t FindSpelling(std::string_view text, std::string_view pattern,
                                                       std::size_t from) {
  if (pattern.empty()) return npos;
  return FindCandidate<false, Wide>(text, pattern.size(), {pattern.front(), false}, {pattern.back(), false}, from,
                                    [&](std::size_t at) { return SpeltAt(text, at, pattern); });
}

#if defined(SJIS_AVX2_SCANS)
// FindSpelling of a pattern fixed at compile time, built for AVX2.
template <const std::string_view& Pattern>
[[gnu::target("avx2")]] std::size_t FindSpellingBy32(std::string_view text, std::size_t from) {
  return FindSpelling<true>(text, Pattern, from);
}
#endif

} // namespace detail

// FindBytes for a pattern fixed at compile time, such as a marker the parsers look for many
// times a line: the search is built for that pattern.
template <const std::string_view& Pattern>
std::size_t FindBytesOf(std::string_view text, std::size_t from = 0) {
#if defined(SJIS_AVX2_SCANS)
  if (detail::UseAvx2) return detail::FindSpellingBy32<Pattern>(text, from);
#endif
  return detail::FindSpelling(text, Pattern, from);
}

namespace detail {

#if defined(SJIS_AVX2_SCANS)
// ForEachByte, thirty-two bytes at a time while they last: the first byte not looked at.
template <typename TVisit>
[[gnu::target("avx2")]] std::size_t VisitBytesBy32(std::string_view text, char byte, TVisit& visit) {
  const __m256i value = _mm256_set1_epi8(byte);
  std::size_t at = 0;
  for (; text.size() - at >= 32; at += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + at));
    VisitEach(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, value))), at, visit);
  }
  return at;
}
#endif

} // namespace detail

// Calls visit(at) for every place of byte in text, in ascending order: one pass instead of a
// search per place, many bytes at a time where the processor allows. Those bytes are read
// before their visits: a visit may change bytes ahead of at, but not into or from byte.
template <typename TVisit>
void ForEachByte(std::string_view text, char byte, TVisit visit) {
  std::size_t at = 0;
#if defined(SJIS_AVX2_SCANS)
  if (detail::UseAvx2) at = detail::VisitBytesBy32(text, byte, visit);
#endif
#if defined(__SSE2__)
  const __m128i value = _mm_set1_epi8(byte);
  for (; text.size() - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    detail::VisitEach(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, value))), at, visit);
  }
#endif
  for (; at < text.size(); ++at)
    if (text[at] == byte) visit(at);
}

namespace detail {

// The length of the longest of patterns.
template <std::size_t N>
constexpr std::size_t LongestOf(const std::array<std::string_view, N>& patterns) {
  std::size_t longest = 0;
  for (const std::string_view pattern : patterns) longest = std::max(longest, pattern.size());
  return longest;
}

#if defined(SJIS_AVX2_SCANS)
// How far a pass of MayHold went: the first place not looked at, and the patterns seen.
struct TMayHoldPass {
  std::size_t At;
  unsigned Found;
};

// MayHold, thirty-two places at a time while every pattern's last byte lies inside the text.
// It stops at a block that may hold one of the patterns in stopAt.
template <const auto& Patterns>
[[gnu::target("avx2")]] TMayHoldPass MayHoldBy32(std::string_view text, unsigned stopAt) {
  constexpr std::size_t N = Patterns.size(), longest = LongestOf(Patterns);
  const char* data = text.data();
  std::size_t at = 0;
  unsigned found = 0;
  __m256i firsts[N], lasts[N], seen[N];
  for (std::size_t k = 0; k < N; ++k) {
    firsts[k] = _mm256_set1_epi8(Patterns[k].empty() ? '\0' : Patterns[k].front());
    lasts[k] = _mm256_set1_epi8(Patterns[k].empty() ? '\0' : Patterns[k].back());
    seen[k] = _mm256_setzero_si256();
  }
  for (; text.size() - at >= 31 + longest; at += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
    unsigned stops = 0;
    for (std::size_t k = 0; k < N; ++k) {
      if (Patterns[k].empty()) continue;
      const __m256i there = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + Patterns[k].size() - 1));
      const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(here, firsts[k]), _mm256_cmpeq_epi8(there, lasts[k]));
      seen[k] = _mm256_or_si256(seen[k], both);
      if ((stopAt >> k & 1u) != 0) stops |= static_cast<unsigned>(_mm256_movemask_epi8(both));
    }
    if (stops != 0) break;
  }
  for (std::size_t k = 0; k < N; ++k)
    if (_mm256_movemask_epi8(seen[k]) != 0) found |= 1u << k;
  return {at, found};
}

// FirstCandidate, thirty-two places at a time while every pattern's last byte and the byte
// after a carriage return lie inside the text; from at, which it leaves where it stopped.
template <const auto& Patterns>
[[gnu::target("avx2")]] std::size_t FirstCandidateBy32(std::string_view text, std::size_t& at) {
  constexpr std::size_t N = Patterns.size(), longest = std::max<std::size_t>(LongestOf(Patterns), 2);
  const char* data = text.data();
  __m256i firsts[N], lasts[N];
  for (std::size_t k = 0; k < N; ++k) {
    firsts[k] = _mm256_set1_epi8(Patterns[k].front());
    lasts[k] = _mm256_set1_epi8(Patterns[k].back());
  }
  const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
  for (; text.size() - at >= 31 + longest; at += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 1));
    __m256i hits = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr));
    for (std::size_t k = 0; k < N; ++k) {
      const __m256i there = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + Patterns[k].size() - 1));
      hits = _mm256_or_si256(hits, _mm256_and_si256(_mm256_cmpeq_epi8(here, firsts[k]), _mm256_cmpeq_epi8(there, lasts[k])));
    }
    if (const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits)); mask != 0) return at + std::countr_zero(mask);
  }
  return npos;
}
#endif

} // namespace detail

// The first place of text at which one of several non-empty patterns, fixed at compile time,
// may start, judged as MayHold judges it (the pattern's first byte there, its last byte where
// it would end inside text), or at which a carriage return stands before anything but a line
// feed; npos when there is none. A line reader that drops carriage returns finds in this way
// every line that may hold a pattern once they are dropped.
template <const auto& Patterns>
std::size_t FirstCandidate(std::string_view text) {
  constexpr std::size_t N = Patterns.size(), longest = std::max<std::size_t>(detail::LongestOf(Patterns), 2);
  static_assert(std::none_of(Patterns.begin(), Patterns.end(), [](std::string_view p) { return p.empty(); }));
  const char* data = text.data();
  std::size_t at = 0;
#if defined(SJIS_AVX2_SCANS)
  if (detail::UseAvx2)
    if (const std::size_t found = detail::FirstCandidateBy32<Patterns>(text, at); found != npos) return found;
#endif
#if defined(__SSE2__)
  __m128i firsts[N], lasts[N];
  for (std::size_t k = 0; k < N; ++k) {
    firsts[k] = _mm_set1_epi8(Patterns[k].front());
    lasts[k] = _mm_set1_epi8(Patterns[k].back());
  }
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; text.size() - at >= 15 + longest; at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
    __m128i hits = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
    for (std::size_t k = 0; k < N; ++k) {
      const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + Patterns[k].size() - 1));
      hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(here, firsts[k]), _mm_cmpeq_epi8(there, lasts[k])));
    }
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0) return at + std::countr_zero(mask);
  }
#endif
  for (; at < text.size(); ++at) {
    if (data[at] == '\r' && (at + 1 == text.size() || data[at + 1] != '\n')) return at;
    for (const std::string_view pattern : Patterns)
      if (text.size() - at >= pattern.size() && data[at] == pattern.front() && data[at + pattern.size() - 1] == pattern.back())
        return at;
  }
  return npos;
}

// Which of several patterns, fixed at compile time, text may hold, in one pass: bit k is set
// when some place of text holds the first byte of Patterns[k] and, where the pattern would
// end, its last byte. A clear bit means the pattern does not occur. The pass ends at the first
// place that may hold one of the patterns in stopAt, with that bit set and the others of the
// rest of the text unknown.
template <const auto& Patterns>
unsigned MayHold(std::string_view text, unsigned stopAt) {
  constexpr std::size_t N = Patterns.size(), longest = detail::LongestOf(Patterns);
  static_assert(N <= 16);
  const char* data = text.data();
  unsigned found = 0;
  std::size_t at = 0;
#if defined(SJIS_AVX2_SCANS)
  if (detail::UseAvx2) {
    const detail::TMayHoldPass wide = detail::MayHoldBy32<Patterns>(text, stopAt);
    at = wide.At;
    found = wide.Found;
    if ((found & stopAt) != 0) return found;
  }
#endif
#if defined(__SSE2__)
  // Sixteen places at a time while every pattern's last byte lies inside the text.
  __m128i firsts[N], lasts[N], seen[N];
  for (std::size_t k = 0; k < N; ++k) {
    firsts[k] = _mm_set1_epi8(Patterns[k].empty() ? '\0' : Patterns[k].front());
    lasts[k] = _mm_set1_epi8(Patterns[k].empty() ? '\0' : Patterns[k].back());
    seen[k] = _mm_setzero_si128();
  }
  for (; text.size() - at >= 15 + longest; at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    unsigned stops = 0;
    for (std::size_t k = 0; k < N; ++k) {
      if (Patterns[k].empty()) continue;
      const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + Patterns[k].size() - 1));
      const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(here, firsts[k]), _mm_cmpeq_epi8(there, lasts[k]));
      seen[k] = _mm_or_si128(seen[k], both);
      if ((stopAt >> k & 1u) != 0) stops |= static_cast<unsigned>(_mm_movemask_epi8(both));
    }
    if (stops != 0) break;
  }
  for (std::size_t k = 0; k < N; ++k)
    if (_mm_movemask_epi8(seen[k]) != 0) found |= 1u << k;
  if ((found & stopAt) != 0) return found;
#endif
  for (; at < text.size(); ++at) {
    for (std::size_t k = 0; k < N; ++k) {
      const std::string_view pattern = Patterns[k];
      if (!pattern.empty() && text.size() - at >= pattern.size() && data[at] == pattern.front() &&
          data[at + pattern.size() - 1] == pattern.back())
        found |= 1u << k;
    }
    if ((found & stopAt) != 0) break;
  }
  return found;
}

} // namespace sjis
