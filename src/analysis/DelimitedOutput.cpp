#include "DelimitedOutput.h"

#include "BrelmErrors.h"
#include "Cp932Text.h"

namespace {

// Few writes: each is a system call, which is dear on a virtual machine.
constexpr std::size_t FlushSize = 1 << 18;

} // namespace

std::vector<std::string> SplitAtCommas(std::string_view text) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

const std::vector<std::string>& ColumnNames() {
  static const std::vector<std::string> names = SplitAtCommas(cp932::ColumnNamesText);
  return names;
}

TOutputFile::TOutputFile(std::string fileName) : Name(std::move(fileName)) {
  if (!File.Begin(Name)) throw EInOutError(Name, File);
  Buffer.reserve(FlushSize + 4096);
}

void TOutputFile::WriteLine(std::string_view line) {
  Buffer += line;
  Buffer += "\r\n";
  if (Buffer.size() >= FlushSize) Flush();
}

void TOutputFile::WriteLines(std::string_view lines) {
  // A large piece goes out as it is, after what is buffered: copying it first would only cost
  // the writing thread, which every other thread waits for.
  if (lines.size() >= FlushSize / 4) {
    Flush();
    if (!File.Write(lines)) RaiseWriteError();
    return;
  }
  Buffer += lines;
  if (Buffer.size() >= FlushSize) Flush();
}

void TOutputFile::Flush() {
  if (Buffer.empty()) return;
  const bool written = File.Write(Buffer);
  Buffer.clear();
  if (!written) RaiseWriteError();
}

void TOutputFile::RaiseWriteError() const {
  throw EInOutError(Name, File);
}

void TOutputFile::Close() {
  Flush();
  if (!File.Commit()) throw EInOutError(Name, File);
}
