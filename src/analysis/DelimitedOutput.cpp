#include "DelimitedOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "BrelmErrors.h"
#include "Cp932Text.h"

namespace {

constexpr std::size_t FlushSize = 1 << 16;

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
  do Descriptor = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (Descriptor < 0 && errno == EINTR);
  if (Descriptor < 0) throw EInOutError(EInOutError::TOperation::Create, Name, errno);
  Buffer.reserve(FlushSize + 4096);
}

TOutputFile::~TOutputFile() {
  if (Descriptor < 0) return;
  try {
    Flush();
  } catch (const EInOutError&) {
    // The error that ended the run is the one worth reporting.
  }
  ::close(Descriptor);
}

void TOutputFile::WriteLine(std::string_view line) {
  Buffer += line;
  Buffer += "\r\n";
  if (Buffer.size() >= FlushSize) Flush();
}

void TOutputFile::Flush() {
  std::size_t written = 0;
  while (written < Buffer.size()) {
    const ssize_t count = ::write(Descriptor, Buffer.data() + written, Buffer.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      Buffer.erase(0, written);
      throw EInOutError(EInOutError::TOperation::Write, Name, error);
    }
    written += static_cast<std::size_t>(count);
  }
  Buffer.clear();
}

void TOutputFile::Close() {
  Flush();
  const int descriptor = Descriptor;
  Descriptor = -1;
  if (::close(descriptor) != 0 && errno != EINTR) throw EInOutError(EInOutError::TOperation::Close, Name, errno);
}
