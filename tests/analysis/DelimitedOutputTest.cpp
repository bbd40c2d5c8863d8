/*
 * Checks how delimited lines are built and how they reach the disk. Fields are appended to a
 * TCsvLine, whose FieldCount decides whether a separator goes first; a TCsvFieldWriter does this
 * for many fields and also ends lines, all in one buffer. TOutputFile takes finished lines or
 * larger pieces and keeps them away from the final name until Close puts them there, so an object
 * dropped without Close leaves the folder as it was. Failures arrive as EInOutError, with the path
 * at the start of the message.
 */
#include "DelimitedOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "BrelmErrors.h"
#include "FileSystem.h"
#include "Morvik_Function_Unit.h"
#include "ResultFileFixtures.h"
#include "TextEncoding.h"

namespace {

// Each of these follows the path directly in an error message and tells which step failed:
// creating, writing or replacing. The system's own words come after it, so tests compare only the
// start of the message or search the rest.
constexpr std::string_view CannotCreate = " を作成できません";
constexpr std::string_view CannotWrite = " に書き込めません";
constexpr std::string_view CannotReplace = " を置き換えられません";

TEST(ColumnCatalogue, HoldsTheTwelveColumnsInTheirFixedOrder) {
  EXPECT_EQ(ColumnNames(), std::vector<std::string>(std::begin(fx::Columns), std::end(fx::Columns)));
}

TEST(CsvFields, TextFieldIsFramedAndDoublesOnlyItsOwnQuote) {
  struct Case {
    const char* name;
    std::string text;
    char quote;
    std::string expected;
  };
  // A quote of '\0' means no framing at all: the text goes out byte for byte, even with separators
  // in it. With a real quote only that character is doubled, so "x" in double quotes becomes three
  // quotes, x and three quotes.
  const Case cases[] = {
      {"prediction hit in double quotes", std::string(fx::PredictionHit), '"', "\"\x97\\\x91\xAA\x93I\x92\x86\x81I\""},
      {"double quotes doubled, single kept", "a\"b'c", '"', "\"a\"\"b'c\""},
      {"single quotes doubled, double kept", "a\"b'c", '\'', "'a\"b''c'"},
      {"quote at both ends", "\"x\"", '"', "\"\"\"x\"\"\""},
      {"separators and line breaks stay inside quotes", "a,b\tc\r\nd", '"', "\"a,b\tc\r\nd\""},
      {"empty text in double quotes", "", '"', "\"\""},
      {"empty text in single quotes", "", '\'', "''"},
      {"bare text keeps every byte", "a\"b',c\t\x95\\", '\0', "a\"b',c\t\x95\\"},
      {"bare empty text", "", '\0', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The separator must make no difference here, since the first field of a line gets none.
    for (bool comma : {true, false}) {
      TCsvLine line;
      AddCsvText(line, c.text, comma, c.quote);
      EXPECT_EQ(line.Bytes, c.expected);
      EXPECT_EQ(line.FieldCount, 1);
    }
    EXPECT_EQ(CsvTextField(c.text, c.quote), c.expected);
  }
  TCsvLine prediction;
  AddCsvText(prediction, fx::PredictionHit, true, '"');
  // Five characters of two bytes each plus the two quotes make 12. The second byte of the first
  // character is a backslash, which must pass through without being escaped.
  EXPECT_EQ(prediction.Bytes.size(), 12u);
}

TEST(CsvFields, IntegerFieldIsBareDecimal) {
  struct Case {
    std::int32_t value;
    std::string expected;
  };
  // INT_MIN is the edge case: its magnitude does not fit in 32 signed bits, so negating it before
  // printing the digits would overflow.
  const Case cases[] = {{0, "0"},   {7, "7"}, {100, "100"}, {-2, "-2"}, {INT_MAX, "2147483647"},
                        {INT_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TCsvLine line;
    AddCsvInt(line, c.value, true);
    EXPECT_EQ(line.Bytes, c.expected);
    EXPECT_EQ(line.FieldCount, 1);
  }
}

TEST(CsvFields, OneWriterAddsALongLineAfterTheLinesBefore) {
  // Lines of a file are built one after another in one buffer; a field far longer than the
  // room made at a time needs more room while it is written.
  TCsvLine lines;
  lines.Bytes = "earlier line";
  lines.FieldCount = 3;
  const std::string quotes(300, '"');
  const std::string name(500, 'n');
  {
    // Zero starts a new line as far as separators go, while the bytes of the earlier line stay in
    // the buffer. That is why the first field below follows "earlier line" with no tab.
    lines.FieldCount = 0;
    // The writer lives in its own block, so it is destroyed before the buffer is compared.
    TCsvFieldWriter fields(lines, false, '"');
    fields.AddText(name);
    // Written as a subtraction because 2147483648 does not fit in an int, so the plain literal
    // would not have type int.
    fields.AddInt(-2147483647 - 1);
    fields.AddText(quotes);
    fields.AddText("");
    fields.AddInt(7);
    // A field formatted before is written as it is, beyond the room made at a time too.
    fields.AddFormatted(CsvTextField(name, '\''));
  }
  // The 300 quotes are each doubled to 600 and then framed by two more. The last field keeps its
  // single quotes although the writer frames with double ones, because AddFormatted adds only the
  // separator.
  EXPECT_EQ(lines.Bytes, "earlier line\"" + name + "\"\t-2147483648\t\"" + std::string(600, '"') + "\"\t\"\"\t7\t'" +
                             name + "'");
  EXPECT_EQ(lines.FieldCount, 6);
}

TEST(CsvFields, OneWriterWritesLinesOneAfterAnother) {
  // The lines of a file go through one writer; each line's first field has no separator, each
  // line ends with CR LF, and the room grows with the lines written.
  TCsvLine lines;
  std::string expected;
  std::vector<std::size_t> ends, expectedEnds;
  {
    TCsvFieldWriter fields(lines, true, '"');
    for (int i = 0; i < 1000; ++i) {
      fields.AddFormatted("\"f\"");
      fields.AddInt(i);
      fields.AddText(std::string(static_cast<std::size_t>(i % 40), 'q') + "\"");
      ends.push_back(fields.EndLine());
      expected += "\"f\"," + std::to_string(i) + ",\"" + std::string(static_cast<std::size_t>(i % 40), 'q') + "\"\"\"\r\n";
      expectedEnds.push_back(expected.size());
    }
  }
  EXPECT_EQ(lines.Bytes, expected);
  EXPECT_EQ(ends, expectedEnds);
  // EndLine sets the count back to zero, which keeps the separator away from the next line's first
  // field.
  EXPECT_EQ(lines.FieldCount, 0);
}

TEST(CsvFields, FieldsAfterTheFirstGetOneSeparatorEach) {
  TCsvLine comma;
  // An empty bare field adds no bytes but still counts. The separator must therefore depend on
  // FieldCount and not on whether Bytes is empty, or the comma before 5 would be lost.
  AddCsvText(comma, "", true, '\0');
  AddCsvInt(comma, 5, true);
  AddCsvText(comma, "", true, '\0');
  AddCsvText(comma, "a", true, '\'');
  AddCsvInt(comma, -1, true);
  EXPECT_EQ(comma.Bytes, ",5,,'a',-1");
  EXPECT_EQ(comma.FieldCount, 5);

  TCsvLine tab;
  AddCsvText(tab, "x,y", false, '"');
  AddCsvInt(tab, 12, false);
  AddCsvText(tab, "", false, '\0');
  EXPECT_EQ(tab.Bytes, "\"x,y\"\t12\t");
  EXPECT_EQ(tab.FieldCount, 3);
}

class OutputFile : public testing::Test {
protected:
  // Dir must stay declared before Path: members are initialised in order of declaration, and Path
  // is built from Dir.
  fx::TTempDir Dir;
  std::string Path = Dir / "out.csv";
};

TEST_F(OutputFile, WritesEachLineWithCrLfAndNothingElse) {
  fx::WriteBytes(Path, "an older and longer file that must be emptied\r\n");
  TOutputFile file(Path);
  file.WriteLine("\"a\",1");
  file.WriteLine("");
  // A lone backslash, a tab and CP932 bytes must reach the file unchanged, with only CR LF added.
  file.WriteLine("\x95\\\t\x81@");
  file.Close();
  EXPECT_EQ(fx::ReadBytes(Path), "\"a\",1\r\n\r\n\x95\\\t\x81@\r\n");
}

TEST_F(OutputFile, NoLineLeavesAnEmptyFile) {
  fx::WriteBytes(Path, "old");
  TOutputFile file(Path);
  file.Close();
  EXPECT_EQ(fx::ReadBytes(Path), "");
}

TEST_F(OutputFile, ManyLinesArriveWholeAndInOrder) {
  std::string expected;
  {
    TOutputFile file(Path);
    for (int i = 0; i < 30000; ++i) {
      const std::string line = std::to_string(i) + ",\"" + std::string(static_cast<std::size_t>(i % 50), 'x') + "\"";
      file.WriteLine(line);
      expected += line + "\r\n";
    }
    file.Close();
  }
  EXPECT_EQ(fx::ReadBytes(Path), expected);
}

TEST_F(OutputFile, PiecesOfLinesLargeAndSmallArriveInOrder) {
  // Large pieces are written as they are, small ones gathered: either way after what came before.
  const std::vector<std::size_t> pieceSizes = {10, 1 << 20, 3, 65536, 65535, 200000, 0, 1 << 18, 7, 300000};
  std::string expected;
  {
    TOutputFile file(Path);
    for (std::size_t i = 0; i < pieceSizes.size(); ++i) {
      std::string piece(pieceSizes[i], static_cast<char>('a' + i));
      // The last two bytes become CR LF, so the piece ends like a line and keeps its size. The min
      // keeps the start position from wrapping below zero for a piece of one byte.
      if (!piece.empty()) piece.replace(piece.size() - std::min<std::size_t>(piece.size(), 2), 2, "\r\n");
      file.WriteLines(piece);
      file.WriteLine(std::to_string(i));
      expected += piece + std::to_string(i) + "\r\n";
    }
    file.Close();
  }
  EXPECT_EQ(fx::ReadBytes(Path), expected);
}

TEST_F(OutputFile, OldFileStaysWholeUntilCloseAndWithoutIt) {
  // Lines enough to be written out to the disk several times before Close.
  const std::string line(1000, 'x');
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "dropped without Close");
    fx::WriteBytes(Path, "old\r\n");
    {
      TOutputFile file(Path);
      for (int i = 0; i < 2000; ++i) file.WriteLine(line);
      // Read while the writer is still open and about 2 MB have been given to it: the final name
      // must show the old content until Close.
      EXPECT_EQ(fx::ReadBytes(Path), "old\r\n");
      if (closed) file.Close();
    }
    // Each line takes its 1000 bytes plus CR LF, so 2000 lines give 2004000 bytes. The 5 is the
    // size of the untouched "old" with its CR LF.
    EXPECT_EQ(fx::ReadBytes(Path).size(), closed ? 2000 * (line.size() + 2) : 5);
    EXPECT_EQ(fx::NamesIn(Dir.Native()), std::vector<std::string>{"out.csv"}) << "no temporary file is left";
  }
}

TEST_F(OutputFile, DroppedWithoutCloseLeavesNoFileWhereThereWasNone) {
  {
    TOutputFile file(Path);
    file.WriteLine("1,2");
  }
  EXPECT_EQ(fx::NamesIn(Dir.Native()), std::vector<std::string>{});
}

TEST_F(OutputFile, TwoWritersOfOneFileLeaveTheWholeFileOfTheLastToClose) {
  // Both are open on one path at once and written in turns. If they shared a temporary file, their
  // lines would mix or one Close would take the file from the other.
  TOutputFile first(Path), second(Path);
  for (int i = 0; i < 100000; ++i) {
    first.WriteLine("first writer's line");
    second.WriteLine("second");
  }
  // The writer opened first closes last, so its content must win: the order of Close decides, not
  // the order of opening.
  second.Close();
  first.Close();
  std::string expected;
  for (int i = 0; i < 100000; ++i) expected += "first writer's line\r\n";
  EXPECT_EQ(fx::ReadBytes(Path), expected);
  EXPECT_EQ(fx::NamesIn(Dir.Native()), std::vector<std::string>{"out.csv"});
}

TEST_F(OutputFile, FileThatCannotBeCreatedRaisesInOutErrorNamingIt) {
  // The folder does not exist, so the error must come from the constructor already, before a line
  // is written.
  const std::string path = Dir / "missing/out.csv";
  try {
    TOutputFile file(path);
    ADD_FAILURE() << "no input-output error";
  } catch (const EInOutError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.substr(0, path.size() + CannotCreate.size()), path + std::string(CannotCreate));
    // The system's own words for a missing file or folder.
#ifdef _WIN32
    const TSystemError missing[] = {2, 3}; // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
#else
    const TSystemError missing[] = {ENOENT};
#endif
    // Windows may report either of two codes, so one match is enough. The system's text is
    // converted to UTF-8 before the search because the message is in UTF-8.
    EXPECT_TRUE(std::any_of(std::begin(missing), std::end(missing), [&](TSystemError error) {
      return IsMissingFileError(error) && message.find(NativeToUtf8(SystemErrorText(error))) != std::string::npos;
    })) << message;
    EXPECT_EQ(error.FileName(), path);
  }
}

TEST_F(OutputFile, WriteFailureRaisesInOutError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // A line held back until Close, and a piece large enough to be written at once.
  const std::vector<std::pair<const char*, std::function<void(TOutputFile&)>>> cases = {
      {"a line, at Close", [](TOutputFile& file) { file.WriteLine("1"); file.Close(); }},
      {"a large piece", [](TOutputFile& file) { file.WriteLines(std::string(1 << 20, 'x')); }},
  };
  for (const auto& [name, write] : cases) {
    SCOPED_TRACE(name);
    TOutputFile file("/dev/full");
    try {
      write(file);
      ADD_FAILURE() << "no input-output error";
    } catch (const EInOutError& error) {
      const std::string message = error.what();
      // 9 is the length of "/dev/full".
      EXPECT_EQ(message.substr(0, 9 + CannotWrite.size()), "/dev/full" + std::string(CannotWrite));
      EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
      EXPECT_EQ(error.FileName(), "/dev/full");
    }
  }
}

TEST_F(OutputFile, FailedRenameIsNamedAsSuch) {
  const std::string path = Dir / "out.csv";
  TOutputFile file(path);
  file.WriteLine("1");
  // Something else takes the name meanwhile.
  std::filesystem::create_directory(fx::PathOf(path));
  try {
    file.Close();
    ADD_FAILURE() << "no input-output error";
  } catch (const EInOutError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.substr(0, path.size() + CannotReplace.size()), path + std::string(CannotReplace)) << message;
  }
  // The writer is still alive here, so the failed Close itself must have removed the temporary
  // file. The one name left is the folder made above.
  EXPECT_EQ(fx::NamesIn(Dir.Native()), std::vector<std::string>{"out.csv"});
}

#ifndef _WIN32
TEST_F(OutputFile, CopyOverTheFileThatFillsTheDiskNamesWhereTheNewLinesAre) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string small = Dir / "small";
  std::filesystem::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  // A second name makes the output be written over in place; the new lines fit once beside it.
  const std::string path = small + "/out.csv";
  fx::WriteBytes(path, std::string(100000, 'o'));
  std::filesystem::create_hard_link(path, small + "/other.csv");
  std::string message;
  {
    // The block ends before the folder is listed, so the kept file must also outlive the writer's
    // destruction.
    TOutputFile file(path);
    file.WriteLines(std::string(600000, 'n'));
    try {
      file.Close();
    } catch (const EInOutError& error) {
      message = error.what();
    }
  }
  std::vector<std::string> kept;
  for (const std::string& name : fx::NamesIn(small))
    if (name.starts_with(".brelm-unlock-")) kept.push_back(small + "/" + name);
  // Read before unmounting, because the content of a tmpfs is gone afterwards.
  const std::string keptContent = kept.size() == 1 ? fx::ReadBytes(kept[0]) : "";
  ::umount(small.c_str());
  // A failed ASSERT leaves the test at once, so it comes after the unmounting; earlier, it would
  // leave the file system mounted.
  ASSERT_EQ(kept.size(), 1u) << message;
  EXPECT_EQ(keptContent, std::string(600000, 'n'));
  EXPECT_EQ(message, path + std::string(CannotWrite) + ": " + std::strerror(ENOSPC) + "。新しい内容は " +
                         kept[0] + " に残してあります");
}
#endif

} // namespace
