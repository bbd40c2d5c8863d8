// The line reader: lines passed over a buffer at a time count exactly as lines read one by one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "LineReader.h"

namespace {

// Lines that hold an "X" matter; a carriage return alone may hide one, so it matters too.
std::size_t FindX(std::string_view text) {
  const std::size_t x = text.find_first_of("X\r");
  if (x == std::string_view::npos || text[x] == 'X') return x;
  for (std::size_t at = x; at < text.size(); ++at)
    if (text[at] == 'X' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) return at;
  return std::string_view::npos;
}

struct TSeen {
  std::vector<std::string> Lines; // the lines read, each after its number
  std::size_t Bytes = 0;          // of every line, without line ends

  bool operator==(const TSeen&) const = default;
};

// Every line through ReadLine, keeping those with an "X".
TSeen ReadAll(const std::string& path) {
  TLineReader reader(path);
  TSeen seen;
  std::string line;
  while (reader.ReadLine(line)) {
    seen.Bytes += line.size();
    if (line.find('X') != std::string::npos) seen.Lines.push_back(std::to_string(reader.LineNumber()) + ":" + line);
  }
  return seen;
}

// Only the lines that SkipLines stops at through ReadLine.
TSeen Skipping(const std::string& path) {
  TLineReader reader(path);
  TSeen seen;
  std::string line;
  while (reader.SkipLines(&FindX, seen.Bytes) && reader.ReadLine(line)) {
    seen.Bytes += line.size();
    if (line.find('X') != std::string::npos) seen.Lines.push_back(std::to_string(reader.LineNumber()) + ":" + line);
  }
  return seen;
}

TEST(LineReaderTest, SkippedLinesCountAsReadOnes) {
  std::string many, longLines;
  for (int i = 0; i < 20000; ++i) many += i % 997 == 0 ? "an X line\r\n" : "a line of narrative\r\n";
  // Lines longer than the read buffer (256 kB), one with an X past the buffer's end.
  longLines = std::string(300000, 'a') + "\n" + std::string(300000, 'b') + "X\nshort\n" + std::string(600000, 'c');
  struct Case {
    const char* Name;
    std::string Content;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no line end at all", "X"},
      {"many lines across buffers, CR LF", many},
      {"no line feed after the last line", "a\nb\nX"},
      {"an X split by a carriage return stays an X", "a\nX\r\nb\rX\nc\n"},
      {"carriage returns alone, no X", "a\r\r\nb\rc\n\r"},
      {"empty lines", "\n\n\nX\n\n"},
      {"lines longer than the buffer", longLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fx::TTempDir dir;
    const std::string path = dir / "lines.txt";
    fx::WriteBytes(path, c.Content);
    const TSeen expected = ReadAll(path);
    EXPECT_EQ(Skipping(path), expected);
  }
}

TEST(LineReaderTest, SkippingCountsTheLinesBeforeAnError) {
  // The number of the line stopped at, after stretches passed over, is the one ReadLine gives:
  // it is the one an error on that line names.
  fx::TTempDir dir;
  const std::string path = dir / "lines.txt";
  std::string content;
  for (int i = 0; i < 50000; ++i) content += "narrative\n";
  fx::WriteBytes(path, content + "X\n");
  TLineReader reader(path);
  std::size_t bytes = 0;
  std::string line;
  int linesRead = 0; // a line that the buffer does not hold whole is read, X or not
  while (reader.SkipLines(&FindX, bytes) && reader.ReadLine(line) && line != "X") {
    bytes += line.size();
    ++linesRead;
  }
  EXPECT_EQ(line, "X");
  EXPECT_EQ(reader.LineNumber(), 50001);
  EXPECT_EQ(bytes, 50000u * 9);
  EXPECT_LE(linesRead, 2) << "a line per buffer at most";
  EXPECT_FALSE(reader.SkipLines(&FindX, bytes));
}

} // namespace
