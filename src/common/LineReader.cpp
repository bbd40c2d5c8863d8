#include "LineReader.h"

#include <algorithm>
#include <cstring>

#include "BrelmErrors.h"

namespace {

// A read is a system call, which is dear on a virtual machine: the buffer holds the whole file,
// up to a size that most result files fit in. A small file gets a small buffer.
constexpr std::size_t MinBufferSize = 1 << 12;
constexpr std::size_t MaxBufferSize = 1 << 18;

std::size_t BufferSizeFor(const TFile& file) {
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(file.SizeWhenOpened(), MinBufferSize, MaxBufferSize));
}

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

// One pass, which the compiler turns into vector code: no line is visited on its own.
TLineEnds CountLineEnds(std::string_view text) {
  TLineEnds ends;
  for (const char c : text) {
    ends.LineFeeds += c == '\n';
    ends.CarriageReturns += c == '\r';
  }
  return ends;
}

// The start of the line that holds place at: just after the line feed before it, if any.
std::size_t LineStart(std::string_view text, std::size_t at) {
  const std::size_t lineFeed = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  return lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
}

} // namespace

TLineReader::TLineReader(const std::string& fileName) : TLineReader(fileName, OpenForReading(fileName)) {}

TLineReader::TLineReader(const std::string& fileName, TFile file)
    : Name(fileName), File(std::move(file)), BufferSize(BufferSizeFor(File)),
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
  ++Lines;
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
