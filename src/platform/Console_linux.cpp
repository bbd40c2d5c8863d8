/*
 * Linux side of the console: fills closed standard streams, reports on the terminal and cuts text
 * to its width. FitToColumns measures with the C library's multibyte functions, so PrepareConsole
 * has to set the locale first.
 */
#include "Console.h"

#include <algorithm>
#include <clocale>
#include <cerrno>
#include <cwchar>
#include <fcntl.h>
#include <iostream>
#include <sys/ioctl.h>
#include <unistd.h>

void ReserveStandardStreams() {
  // Ascending order matters: with 0 open and 1 closed, open returns 1 and nothing needs moving.
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    // Only EBADF means closed; after another error the stream is left alone.
    if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    // open takes the lowest free descriptor: this one, as the lower ones are open by now.
    const int null = ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != stream) {
      ::dup2(null, stream);
      ::close(null);
    }
  }
}

void PrepareConsole() { std::setlocale(LC_ALL, ""); }

std::ostream& StandardOutput() { return std::cout; }
std::ostream& StandardError() { return std::cerr; }

bool StandardOutputIsOpen() { return ::fcntl(STDOUT_FILENO, F_GETFD) != -1; }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int StandardErrorColumns() {
  winsize size{};
  return StandardErrorIsTerminal() && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

std::string FitToColumns(const std::string& text, int columns) {
  if (columns <= 1) return text;
  // One column stays free: with columns 10, twelve ASCII letters are cut to nine.
  const int limit = columns - 1;
  std::mbstate_t state{};
  int used = 0;
  std::size_t end = 0;
  while (end < text.size()) {
    wchar_t character = 0;
    std::size_t length = std::mbrtowc(&character, text.data() + end, text.size() - end, &state);
    int width = 1;
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
      length = 1; // not in the locale's encoding: one byte, one column
      state = std::mbstate_t{};
    } else {
      // mbrtowc returns 0 for a null character, which would stop the loop from advancing.
      length = std::max<std::size_t>(length, 1);
      // wcwidth gives -1 for unprintable characters; they count as no columns.
      width = std::max(::wcwidth(character), 0);
    }
    if (used + width > limit) break;
    used += width;
    end += length;
  }
  return text.substr(0, end);
}
