// The Windows console: text written to standard output reaches the console once a line is
// complete, whether or not the stream is flushed (CLI11 writes its help without a flush).
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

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

} // namespace
