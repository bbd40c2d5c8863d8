/*
 * Windows side of the console: text for a real console is gathered as UTF-8 and written as UTF-16,
 * while redirected streams stay std::cout and std::cerr. Each standard stream exists twice, as a
 * Win32 handle and as a C runtime descriptor, and ReserveStandardStreams fills gaps in both. It
 * has to run before the first use of StandardOutput or StandardError, because the console buffers
 * keep the handles they find then.
 */
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <streambuf>

#include "Console.h"
#include "WideText_win.h"

namespace {

// Writes UTF-8 text to a console as Unicode, whole characters at a time.
class TConsoleBuffer final : public std::streambuf {
public:
  explicit TConsoleBuffer(HANDLE console) : Console(console) {}
  // What a stream was never flushed for (a help text written without a line end after it).
  ~TConsoleBuffer() override { Write(); }

protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) Pending += traits_type::to_char_type(c);
    // Text is held until a line end, a flush or destruction, which saves a console call for each
    // character.
    if (c == '\n') Write();
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::string_view chunk(text, static_cast<std::size_t>(count));
    Pending += chunk;
    // A line end anywhere sends all that is pending, including the start of the next line.
    if (chunk.find('\n') != std::string_view::npos) Write();
    return count;
  }
  int sync() override {
    Write();
    return 0;
  }

private:
  void Write() {
    // A character cut at the end stays for the next write.
    std::size_t whole = Pending.size();
    // Looks back for the last lead byte. If Pending ends in E3 81, the second byte back announces
    // three bytes but only two are there, so both are kept. Three steps are enough, as a cut
    // character has at most three bytes.
    for (std::size_t back = 1; back <= 3 && back <= Pending.size(); ++back) {
      const auto byte = static_cast<unsigned char>(Pending[Pending.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (length > back) whole = Pending.size() - back;
      break;
    }
    const std::wstring wide = NativeToWide(std::string_view(Pending).substr(0, whole));
    DWORD written = 0;
    if (!wide.empty()) WriteConsoleW(Console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    // Only the part handed over goes; a cut character stays at the front and is completed by the
    // next text.
    Pending.erase(0, whole);
  }

  HANDLE Console;
  std::string Pending;
};

bool IsConsole(DWORD stream) {
  DWORD mode = 0;
  // GetConsoleMode fails for files and pipes, which is what tells a console from a redirected
  // stream.
  return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

std::ostream& Stream(DWORD stream, std::ostream& redirected) {
  if (!IsConsole(stream)) return redirected;
  // Both buffers are made at the first call that finds a console, and destroyed at program exit,
  // when their destructors write what is left. They are declared before the streams that point to
  // them, so they outlive them.
  static TConsoleBuffer outBuffer(GetStdHandle(STD_OUTPUT_HANDLE)), errBuffer(GetStdHandle(STD_ERROR_HANDLE));
  static std::ostream out(&outBuffer), err(&errBuffer);
  return stream == STD_OUTPUT_HANDLE ? out : err;
}

// East Asian wide and full-width characters take two columns.
int Width(char32_t c) {
  // U+3042 takes two columns and "A" one; U+303F is narrow although it lies inside a wide range.
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                    (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

} // namespace

void ReserveStandardStreams() {
  struct TStream {
    DWORD Id;
    int Descriptor; // the C runtime's, which std::cerr writes through
    DWORD Access;
    int Flags;
  };
  constexpr TStream streams[] = {{STD_INPUT_HANDLE, 0, GENERIC_READ, _O_RDONLY},
                                 {STD_OUTPUT_HANDLE, 1, GENERIC_WRITE, _O_WRONLY},
                                 {STD_ERROR_HANDLE, 2, GENERIC_WRITE, _O_WRONLY}};
  for (const TStream& stream : streams) {
    const HANDLE handle = GetStdHandle(stream.Id);
    // GetStdHandle gives null when the process has no such handle, and INVALID_HANDLE_VALUE when
    // the call fails.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      const HANDLE null = CreateFileW(L"NUL", stream.Access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
      if (null != INVALID_HANDLE_VALUE) SetStdHandle(stream.Id, null);
    }
    // A descriptor without a handle is free to the runtime's next open.
    if (_get_osfhandle(stream.Descriptor) >= 0) continue;
    const int null = _wopen(L"NUL", stream.Flags | _O_BINARY);
    // If the descriptor was the lowest free one, _wopen has already returned it, and closing it
    // would undo the work.
    if (null >= 0 && null != stream.Descriptor) {
      _dup2(null, stream.Descriptor);
      _close(null);
    }
  }
}

void PrepareConsole() {
  // Virtual-terminal processing, so that the status line's erase sequence works.
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // The new flag is added to the current mode, so the other settings survive; a redirected stream
  // fails the first call and is left as it is.
  if (GetConsoleMode(err, &mode)) SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::ostream& StandardOutput() { return Stream(STD_OUTPUT_HANDLE, std::cout); }
std::ostream& StandardError() { return Stream(STD_ERROR_HANDLE, std::cerr); }

bool StandardOutputIsOpen() {
  // Once ReserveStandardStreams has put the null device here, this stream counts as open too.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  return output != nullptr && output != INVALID_HANDLE_VALUE;
}

bool StandardErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

int StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  // The window's edges are inclusive: 0 to 119 makes 120 columns. It is the visible part, not the
  // whole buffer, that counts.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

std::string FitToColumns(const std::string& text, int columns) {
  if (columns <= 1) return text;
  const int limit = columns - 1;
  int used = 0;
  std::size_t end = 0;
  while (end < text.size()) {
    const auto lead = static_cast<unsigned char>(text[end]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Text that ends inside a character must not be read past its end.
    length = std::min(length, text.size() - end);
    // The mask keeps the lead byte's payload: for three bytes 0x3F >> 2 is 0x0F, so E3 81 82
    // becomes U+3042.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[end + i]) & 0x3F);
    const int width = Width(c);
    // A wide character is never split: with columns 10 the limit is 9, so four of them fit and the
    // fifth would need column 10.
    if (used + width > limit) break;
    used += width;
    end += length;
  }
  return text.substr(0, end);
}
