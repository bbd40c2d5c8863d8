#include "LineReader.h"

#include <algorithm>
#include <cstring>

#include "BrelmErrors.h"
#include "ShiftJisScan.h"

namespace {

TFile OpenForReading(const std::string& fileName) {
  TFile file;
  if (!file.OpenForReading(fileName)) throw EInOutError(EInOutError::TOperation::Open, fileName, file.LastError());
  return file;
}

// Appends bytes to line without the carriage returns among them.
void AppendWithoutCR(std::string& line, const char* from, const char* to) {
  while (from < to) {
    const char* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(to - from)));
    if (cr == nullptr) {
      line.append(from, to);
      return;
    }
    line.append(from, cr);
    from = cr + 1;
  }
}

struct TLineEnds {
  std::size_t LineFeeds = 0;
  std::size_t CarriageReturns = 0;
};

void CountLineEndsOneByOne(std::string_view text, TLineEnds& ends) {
  for (const char c : text) {
    ends.LineFeeds += c == '\n';
    ends.CarriageReturns += c == '\r';
  }
}

#if defined(SJIS_AVX2_SCANS)
// Thirty-two bytes at a time: each lane counts up to 255 blocks in a byte, then the lanes are
// summed. Returns where it stopped.
[[gnu::target("avx2")]] std::size_t CountLineEndsBy32(std::string_view text, TLineEnds& ends) {
  const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r'), zero = _mm256_setzero_si256();
  std::size_t at = 0;
  while (text.size() - at >= 32) {
    __m256i lineFeeds = zero, carriageReturns = zero;
    for (int blocks = 0; blocks < 255 && text.size() - at >= 32; ++blocks, at += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + at));
      lineFeeds = _mm256_sub_epi8(lineFeeds, _mm256_cmpeq_epi8(bytes, lf));
      carriageReturns = _mm256_sub_epi8(carriageReturns, _mm256_cmpeq_epi8(bytes, cr));
    }
    alignas(32) std::uint64_t sums[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), _mm256_sad_epu8(lineFeeds, zero));
    ends.LineFeeds += sums[0] + sums[1] + sums[2] + sums[3];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), _mm256_sad_epu8(carriageReturns, zero));
    ends.CarriageReturns += sums[0] + sums[1] + sums[2] + sums[3];
  }
  return at;
}
#endif

// One pass over the bytes in vector code: no line is visited on its own.
TLineEnds CountLineEnds(std::string_view text) {
  TLineEnds ends;
  std::size_t at = 0;
#if defined(SJIS_AVX2_SCANS)
  if (sjis::detail::UseAvx2) at = CountLineEndsBy32(text, ends);
#endif
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  while (text.size() - at >= 16) {
    __m128i lineFeeds = zero, carriageReturns = zero;
    for (int blocks = 0; blocks < 255 && text.size() - at >= 16; ++blocks, at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      lineFeeds = _mm_sub_epi8(lineFeeds, _mm_cmpeq_epi8(bytes, lf));
      carriageReturns = _mm_sub_epi8(carriageReturns, _mm_cmpeq_epi8(bytes, cr));
    }
    const __m128i lineFeedSums = _mm_sad_epu8(lineFeeds, zero), carriageReturnSums = _mm_sad_epu8(carriageReturns, zero);
    ends.LineFeeds += static_cast<std::size_t>(_mm_extract_epi16(lineFeedSums, 0) + _mm_extract_epi16(lineFeedSums, 4));
    ends.CarriageReturns +=
        static_cast<std::size_t>(_mm_extract_epi16(carriageReturnSums, 0) + _mm_extract_epi16(carriageReturnSums, 4));
  }
#endif
  CountLineEndsOneByOne(text.substr(at), ends);
  return ends;
}

// The start of the line that holds place at: just after the line feed before it, if any.
std::size_t LineStart(std::string_view text, std::size_t at) {
  const std::size_t lineFeed = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  return lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
}

} // namespace

// A read is a system call, which is dear on a virtual machine: the buffer holds the whole file,
// up to a size that most result files fit in. A small file gets a small buffer.
std::size_t ReadBufferSizeFor(const TFile& file) {
  constexpr std::size_t MinBufferSize = 1 << 12;
  constexpr std::size_t MaxBufferSize = 1 << 18;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(file.SizeWhenOpened(), MinBufferSize, MaxBufferSize));
}

TLineReader::TLineReader(const std::string& fileName) : TLineReader(fileName, OpenForReading(fileName)) {}

TLineReader::TLineReader(const std::string& fileName, TFile file)
    : Name(fileName), File(std::move(file)), BufferSize(ReadBufferSizeFor(File)),
      Buffer(std::make_unique_for_overwrite<char[]>(BufferSize)) {}

bool TLineReader::Fill() {
  if (AtEnd) return false;
  const std::ptrdiff_t got = File.Read(Buffer.get(), BufferSize);
  if (got < 0) throw EInOutError(EInOutError::TOperation::Read, Name, File.LastError());
  Begin = 0;
  End = static_cast<std::size_t>(got);
  AtEnd = got == 0;
  const std::size_t lastLineFeed = std::string_view(Buffer.get(), End).rfind('\n');
  WholeLinesEnd = lastLineFeed == std::string_view::npos ? 0 : lastLineFeed + 1;
  return !AtEnd;
}

bool TLineReader::ReadLine(std::string& line) {
  if (Begin == End && !Fill()) return false;
  // Counted first, so that a failure while the line is read is placed on it.
  ++Lines;
  line.clear();
  for (;;) {
    const char* from = Buffer.get() + Begin;
    const char* to = Buffer.get() + End;
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
    if (lf != nullptr) {
      AppendWithoutCR(line, from, lf);
      Begin = static_cast<std::size_t>(lf - Buffer.get()) + 1;
      break;
    }
    AppendWithoutCR(line, from, to);
    Begin = End;
    if (!Fill()) break;
  }
  return true;
}

bool TLineReader::SkipLines(TCandidateSearch search, std::size_t& bytes) {
  for (;;) {
    if (Begin == End && !Fill()) return false;
    if (Begin >= WholeLinesEnd) return true;
    const std::string_view wholeLines(Buffer.get() + Begin, WholeLinesEnd - Begin);
    const std::size_t found = search(wholeLines);
    const std::size_t skipped = found == std::string_view::npos ? wholeLines.size() : LineStart(wholeLines, found);
    const TLineEnds ends = CountLineEnds(wholeLines.substr(0, skipped));
    Lines += static_cast<int>(ends.LineFeeds);
    bytes += skipped - ends.LineFeeds - ends.CarriageReturns;
    Begin += skipped;
    if (found != std::string_view::npos) return true;
  }
}
