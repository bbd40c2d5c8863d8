// The Windows console: text written to standard output reaches the console once a line is
// complete, whether or not the stream is flushed (CLI11 writes its help without a flush); a
// standard stream the caller closed gets the null device.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#include <string>

#include "Console.h"

namespace {

// The first row of the console's screen buffer, trailing blanks dropped.
std::wstring FirstConsoleRow() {
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  std::wstring row(80, L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()), COORD{0, 0}, &read);
  CloseHandle(console);
  row.resize(read);
  while (!row.empty() && row.back() == L' ') row.pop_back();
  return row;
}

TEST(ConsoleTest, TextWithALineEndReachesTheConsoleWithoutAFlush) {
  FreeConsole();
  if (!AllocConsole()) GTEST_SKIP() << "no console can be made here";
  // Standard output and error that were redirected stay so: they are pointed at the console.
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  SetStdHandle(STD_OUTPUT_HANDLE, console);
  SetStdHandle(STD_ERROR_HANDLE, console);
  ASSERT_TRUE(StandardErrorIsTerminal());
  // One write of several lines, as a help text is written, and no flush.
  StandardOutput() << std::string("Usage: \xE7\xB5\x90\xE6\x9E\x9C\nmore");
  EXPECT_EQ(FirstConsoleRow(), L"Usage: \u7D50\u679C");
}

TEST(ConsoleTest, ClosedStandardStreamGetsTheNullDevice) {
  struct Case {
    const char* name;
    DWORD id;
    int descriptor;
  };
  const Case cases[] = {{"standard input", STD_INPUT_HANDLE, 0},
                        {"standard output", STD_OUTPUT_HANDLE, 1},
                        {"standard error", STD_ERROR_HANDLE, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closed as a program started without the stream finds it; put back before anything is reported.
    const int saved = _dup(c.descriptor);
    ASSERT_GE(saved, 0);
    _close(c.descriptor);
    SetStdHandle(c.id, nullptr);
    ReserveStandardStreams();
    const HANDLE handle = GetStdHandle(c.id);
    const DWORD handleType = handle != nullptr && handle != INVALID_HANDLE_VALUE ? GetFileType(handle) : 0;
    const auto descriptorHandle = reinterpret_cast<HANDLE>(_get_osfhandle(c.descriptor));
    const DWORD descriptorType = descriptorHandle != INVALID_HANDLE_VALUE ? GetFileType(descriptorHandle) : 0;
    // A file opened now must not take the stream's place.
    const int opened = _wopen(L"NUL", _O_WRONLY);
    if (opened >= 0 && opened != c.descriptor) _close(opened);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && handle != descriptorHandle) CloseHandle(handle);
    _dup2(saved, c.descriptor);
    _close(saved);
    SetStdHandle(c.id, reinterpret_cast<HANDLE>(_get_osfhandle(c.descriptor)));
    EXPECT_EQ(handleType, static_cast<DWORD>(FILE_TYPE_CHAR));
    EXPECT_EQ(descriptorType, static_cast<DWORD>(FILE_TYPE_CHAR));
    EXPECT_NE(opened, c.descriptor);
  }
}

} // namespace
