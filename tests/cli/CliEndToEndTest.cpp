// Runs the built brelm-unlock-cli in a scratch folder and checks its output file, its standard
// streams and its exit status. The child runs in the C.UTF-8 locale, so that its terminal
// encoding is UTF-8 whatever the environment says.
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <thread>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Cp932Text.h"
#include "TextEncoding.h"

// Runs the command-line program as a child process for each test and compares bytes: the output
// file, both captured streams and the exit status. A test writes result files into its own scratch
// folder, runs the child through the fixture's helpers, and only then reads what was left behind.
// The helpers take the child's standard output from fixture fields, so a test sets those fields
// before it starts a run. Separate launchers cover what the plain one cannot set up: a run
// interrupted while its progress pipe is full, and a run started with a stream closed or a file
// size limit.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Joins pieces of different kinds, such as literals, constants and strings, into one text. The
// pieces are only viewed, so each must live until the call returns, which temporaries in the
// argument list do.
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// Reads in binary so that CRLF line ends and CP932 bytes arrive unchanged. A file that cannot be
// opened reads as empty text, so a test that expects an empty output has to put other content
// there first.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream is closed before it is tested, because buffered
// bytes may only reach the file on closing and an error there would otherwise go unseen. A failure
// throws, so that no test goes on with a half-prepared folder.
void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// One result file with one event of the character's, whose status table gives its ENo. 7,
// level 15, trap level 4 and dexterity 30.
std::string ResultFileOf(std::string_view name, std::string_view trap, std::string_view item) {
  // The heading's 12 and 3 become the date column 1203 in the dated cases. The event line gives
  // chest level 3, the trap and the chance of 85, while 7, 15, 4 and 30 come from the table after
  // the END7 anchor. With Alice and Dart the line therefore starts
  // "rep_1.html","Alice",7,15,4,30,3,"Dart",85. The name stands in the event, in the item sentence
  // and above the table, and must be the same in all three for the event to find its table.
  return Cat({
      "<HTML><BODY>\r\n",
      "<H2>", cp932::CalendarMark, " 12", cp932::YearMark, cp932::IdeographicSpace, "3", cp932::MonthMark, "</H2>\r\n",
      name, cp932::LevelMark, "3", cp932::ChestOpened, "<P>", trap, cp932::TrapEnd, "<P>", cp932::DisarmChance,
      "85<BR><P>", cp932::DisarmFailed, "<P><FONT COLOR=\"#008800\">", name, "\x82\xCD", item, cp932::ItemObtained,
      "</FONT><P>\r\n",
      "<A NAME=\"END7\"></A>\r\n",
      "<P><B>", name, "</B></P>\r\n",
      "<TABLE>\r\n",
      "<TR>", cp932::ENoMarker, "7</TD></TR>\r\n",
      "<TR>", cp932::LevelMarker, "15</TD></TR>\r\n",
      "<TR>", cp932::TrapLevelMarker, "4</TD></TR>\r\n",
      "<TR>", cp932::DexterityMarker, "30</TD></TR>\r\n",
      "</TABLE>\r\n",
      "</BODY></HTML>\r\n",
  });
}

// Alice's, whose item holds both quote characters.
const std::string ResultFile = ResultFileOf("Alice", "Dart", "\"Kid's\" Key");

// The last letter s is part of the text: it is the byte 0x73, the second half of the second CP932
// character.
constexpr std::string_view FailedCp932 = "\x8E\xB8\x94s";       // 失敗
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view FailedUtf8 = "\xE5\xA4\xB1\xE6\x95\x97"; // 失敗

// The column names in catalogue order but the date, as CP932 header fields: quoted with double
// quotes, and bare.
constexpr std::string_view QuotedNamesCp932 =
    "\"\x8C\x8B\x89\xCA\x83t\x83@\x83" "C\x83\x8B\",\"\x83L\x83\x83\x83\x89\x83N\x83^\x81[\",\"ENo.\","
    "\"\x83\x8C\x83x\x83\x8B\",\"\xE3\xA9\x83\x8C\x83x\x83\x8B\",\"\x8A\xED\x97p\x82\xB3\","
    "\"\x95\xF3\x94\xA0\x83\x8C\x83x\x83\x8B\",\"\xE3\xA9\x8E\xED\x95\xCA\",\"\x89\xF0\x8F\x9C\x8Am\x97\xA6\","
    "\"\x89\xF0\x8F\x9C\x90\xAC\x94\xDB\",\"\x92\x86\x90g\""; // 結果ファイル ... 中身
// Eleven names, which are the columns 0 to 10 of --columns. The date is column 11 and has its name
// in a constant of its own, because it is written only when --date is given.
constexpr std::string_view BareNamesCp932 =
    "\x8C\x8B\x89\xCA\x83t\x83@\x83" "C\x83\x8B,\x83L\x83\x83\x83\x89\x83N\x83^\x81[,ENo.,\x83\x8C\x83x\x83\x8B,"
    "\xE3\xA9\x83\x8C\x83x\x83\x8B,\x8A\xED\x97p\x82\xB3,\x95\xF3\x94\xA0\x83\x8C\x83x\x83\x8B,"
    "\xE3\xA9\x8E\xED\x95\xCA,\x89\xF0\x8F\x9C\x8Am\x97\xA6,\x89\xF0\x8F\x9C\x90\xAC\x94\xDB,\x92\x86\x90g";
// The literal is split because a hex escape takes in every hex digit that follows it. Unsplit, the
// letter A would become part of the escape instead of being the character's second byte. The two
// lists of names above are split before a C for the same reason.
constexpr std::string_view DateNameCp932 = "\x83" "A\x97\xEF"; // ア暦

// Status stays -1 when the child could not be started. Otherwise it is the exit code, or 128 plus
// the signal number when a signal ended the child.
struct TCliResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// GoogleTest makes a new fixture object for each test, so no scratch folder or changed field
// carries over from one test to the next. Within one test they do carry over: loops over cases
// reset the files and StandardOutput themselves.
class CliTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "brelm-cli-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer,
    // and afterwards pattern holds the path of the folder it created.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    Scratch = pattern;
    Results = Scratch / "results";
    fs::create_directory(Results);
    // Only the path is set. The file is not created, because several tests check that a refused
    // run leaves no output file at all.
    Output = Scratch / "out.csv";
    StandardOutput = Scratch / "stdout";
  }

  void TearDown() override { fs::remove_all(Scratch); }

  // Starts the tool with the given arguments, waits for it and collects what it wrote. The
  // arguments are passed as separate strings without a shell, so spaces, quotes and empty strings
  // reach the tool as they are.
  TCliResult Run(const std::vector<std::string>& args) const {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view variable = *entry;
      // The caller's locale settings are dropped rather than merely followed by new ones. With two
      // entries of one name in the environment, it would be open which of them the child sees.
      if (!variable.starts_with("LANG=") && !variable.starts_with("LC_") && !variable.starts_with("XDG_CACHE_HOME="))
        environment.emplace_back(variable);
    }
    environment.emplace_back("LC_ALL=C.UTF-8");
    // The caches of the runs stay in the scratch folder.
    environment.emplace_back("XDG_CACHE_HOME=" + (Scratch / "cache").string());
    std::vector<std::string> arguments{BRELM_CLI_PATH};
    arguments.insert(arguments.end(), args.begin(), args.end());

    // These arrays hold pointers into the strings of arguments and environment. Both vectors must
    // be complete before this point, since adding to them later could move the strings and leave
    // the pointers dangling. The null at the end of each array marks its end for posix_spawn.
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    const fs::path out = StandardOutput, err = Scratch / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // An empty StandardOutput starts the child without descriptor 1, as a shell does for >&-.
    // Otherwise the file is opened with StandardOutputFlags, so a test can choose between
    // truncating and appending.
    if (out.empty()) posix_spawn_file_actions_addclose(&actions, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), StandardOutputFlags, 0644);
    // Standard error is truncated at every start, so Err holds the messages of this run alone even
    // when a test runs the tool many times.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, BRELM_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    TCliResult result;
    // posix_spawn returns its error number instead of setting errno, so the text of the message is
    // taken from the returned value.
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << BRELM_CLI_PATH << ": " << std::strerror(spawned);
      return result;
    }
    int status = 0;
    // A signal that reaches the test process can break off the wait before the child has ended.
    // Only that case is tried again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Uses the shell's convention. A child that exits with 2 gives 2, and one ended by SIGTERM,
    // signal 15, gives 128 + 15 = 143, so a death by signal cannot pass for the codes 0, 1 or 2
    // that the tests expect.
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Only a regular file is read back. Some tests send standard output to a device, and reading
    // /dev/full, for instance, yields zero bytes without end.
    if (!out.empty() && fs::is_regular_file(out)) result.Out = ReadFile(out);
    result.Err = ReadFile(err);
    return result;
  }

  // Runs with the options given, on the results folder, writing the output file.
  TCliResult RunOnResults(std::vector<std::string> options) const {
    // The options come by value, so the two paths are added to a copy and the caller's list can be
    // used again. The folder must come before the output file, since the tool tells them apart by
    // position.
    options.push_back(Results.string());
    options.push_back(Output.string());
    return Run(options);
  }

  // The temporary files left anywhere in the scratch folder.
  std::vector<std::string> TemporaryFilesLeft() const {
    std::vector<std::string> left;
    // Goes through the subfolders too, so a temporary file beside the result files or in the cache
    // folder is also found. The cache folder's own name, brelm-unlock, has no leading dot and does
    // not match.
    for (const auto& entry : fs::recursive_directory_iterator(Scratch))
      if (entry.path().filename().string().starts_with(".brelm-unlock-")) left.push_back(entry.path().string());
    return left;
  }

  fs::path Scratch, Results, Output;
  fs::path StandardOutput; // where the child's standard output goes; none: it is closed
  // Tests that want appending replace these flags with O_WRONLY | O_APPEND. Without O_CREAT the
  // file has to exist before the run, which is why those tests write it first or name a device.
  int StandardOutputFlags = O_WRONLY | O_CREAT | O_TRUNC;
};

TEST_F(CliTest, RunsKeepACacheThatNoCacheLeavesOutAndForgetCachesRemoves) {
  const fs::path caches = Scratch / "cache" / "brelm-unlock";
  // Lists the folder anew on each call, so it shows the state after the latest run. A cache folder
  // that does not exist yet counts as empty.
  const auto cacheFiles = [&] {
    std::vector<std::string> names;
    if (fs::exists(caches))
      for (const auto& entry : fs::directory_iterator(caches)) names.push_back(entry.path().filename().string());
    return names;
  };
  WriteFile(Results / "rep_1.html", ResultFile);
  WriteFile(Results / "rep_2.html", ResultFileOf("Bob", "Dart", "Key"));
  // Files this fresh would be read again: their stamps might not change with their next change.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));

  // The run without a cache gives the reference for both the file and the progress, and has to
  // come first: the check that it left no cache would mean nothing after a run that keeps one.
  const TCliResult uncached = RunOnResults({"--no-cache"});
  ASSERT_EQ(uncached.Status, 0) << uncached.Err;
  const std::string expected = ReadFile(Output);
  EXPECT_TRUE(cacheFiles().empty());

  // The first run finds no cache and leaves one, and the second starts with it in place. Both must
  // give the same bytes and the same progress as the uncached run, and there must still be exactly
  // one cache file after the second.
  for (const char* run : {"first", "second"}) {
    SCOPED_TRACE(run);
    const TCliResult cached = RunOnResults({});
    ASSERT_EQ(cached.Status, 0) << cached.Err;
    EXPECT_EQ(ReadFile(Output), expected);
    EXPECT_EQ(cached.Err, uncached.Err);
    ASSERT_EQ(cacheFiles().size(), 1u);
    EXPECT_TRUE(cacheFiles()[0].starts_with("folder-") && cacheFiles()[0].ends_with(".cache")) << cacheFiles()[0];
  }
  EXPECT_TRUE(TemporaryFilesLeft().empty());

  // The folder is still there: its cache stays.
  TCliResult forget = Run({"--forget-caches"});
  EXPECT_EQ(forget.Status, 0) << forget.Err;
  EXPECT_EQ(forget.Out, "Removed 0 caches of result folders that no longer exist from " + caches.string() + ".\n");
  EXPECT_EQ(cacheFiles().size(), 1u);
  // With its result folder gone, the same cache now counts as forgotten. The messages also check
  // the wording for one and for several: "0 caches" above, "1 cache" here.
  fs::remove_all(Results);
  forget = Run({"--forget-caches"});
  EXPECT_EQ(forget.Status, 0) << forget.Err;
  EXPECT_EQ(forget.Out, "Removed 1 cache of result folders that no longer exist from " + caches.string() + ".\n");
  EXPECT_TRUE(cacheFiles().empty());
}

TEST_F(CliTest, ExamplesGiveTheExpectedFile) {
  const TCliResult result = Run({BRELM_EXAMPLES_DIR "/results", Output.string()});
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(ReadFile(Output), ReadFile(BRELM_EXAMPLES_DIR "/expected.csv"));
}

TEST_F(CliTest, EveryNumberOfJobsGivesTheSameFileAndProgress) {
  const TCliResult byDefault = Run({BRELM_EXAMPLES_DIR "/results", Output.string()});
  for (const char* jobs : {"1", "2", "16"}) {
    SCOPED_TRACE(jobs);
    // Without this, a run that wrote nothing would pass on the file left by the run before it.
    fs::remove(Output);
    const TCliResult result = Run({"--jobs", jobs, BRELM_EXAMPLES_DIR "/results", Output.string()});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, byDefault.Err);
    EXPECT_EQ(ReadFile(Output), ReadFile(BRELM_EXAMPLES_DIR "/expected.csv"));
  }
}

TEST_F(CliTest, OptionsShapeTheLines) {
  WriteFile(Results / "rep_1.html", ResultFile);
  const std::string failed(FailedCp932), date(DateNameCp932);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string expected;
  };
  // All twelve columns backwards. Column 11, the date, has to be listed even when --date is off
  // and is then left out of the line, so the line starts with column 10, the item.
  const std::string reversed = "11,10,9,8,7,6,5,4,3,2,1,0";
  const std::string utf8Header =
      "\"\xE7\xB5\x90\xE6\x9E\x9C\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\","
      "\"\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xA9\xE3\x82\xAF\xE3\x82\xBF\xE3\x83\xBC\",\"ENo.\","
      "\"\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB\",\"\xE7\xBD\xA0\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB\","
      "\"\xE5\x99\xA8\xE7\x94\xA8\xE3\x81\x95\",\"\xE5\xAE\x9D\xE7\xAE\xB1\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB\","
      "\"\xE7\xBD\xA0\xE7\xA8\xAE\xE5\x88\xA5\",\"\xE8\xA7\xA3\xE9\x99\xA4\xE7\xA2\xBA\xE7\x8E\x87\","
      "\"\xE8\xA7\xA3\xE9\x99\xA4\xE6\x88\x90\xE5\x90\xA6\",\"\xE4\xB8\xAD\xE8\xBA\xAB\"\r\n";
  // Only the word for failure differs from the CP932 line. The other fields are ASCII and have the
  // same bytes in both encodings.
  const std::string utf8Line = "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + std::string(FailedUtf8) +
                               "\",\"\"\"Kid's\"\" Key\"\r\n";
  // Quoting doubles only the quote character in use. The item "Kid's" Key becomes """Kid's"" Key"
  // with double quotes and '"Kid''s" Key' with single ones, and stays as it is without quotes.
  // Numbers are written bare in each style. An empty column list still ends a line per event, so
  // one event gives a lone CRLF, and a header adds a second one.
  const Case cases[] = {
      {"defaults: comma, double quotes, no date", {},
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"\"\"Kid's\"\" Key\"\r\n"},
      {"tab separator", {"--separator", "tab"},
       "\"rep_1.html\"\t\"Alice\"\t7\t15\t4\t30\t3\t\"Dart\"\t85\t\"" + failed + "\"\t\"\"\"Kid's\"\" Key\"\r\n"},
      {"comma separator named", {"--separator", "comma"},
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"\"\"Kid's\"\" Key\"\r\n"},
      {"single quotes", {"--quote", "single"},
       "'rep_1.html','Alice',7,15,4,30,3,'Dart',85,'" + failed + "','\"Kid''s\" Key'\r\n"},
      {"no quotes", {"--quote", "none"},
       "rep_1.html,Alice,7,15,4,30,3,Dart,85," + failed + ",\"Kid's\" Key\r\n"},
      {"date column", {"--date"},
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"\"\"Kid's\"\" Key\",1203\r\n"},
      {"columns by index, date off", {"--columns", reversed},
       "\"\"\"Kid's\"\" Key\",\"" + failed + "\",85,\"Dart\",3,30,4,15,7,\"Alice\",\"rep_1.html\"\r\n"},
      {"columns by index, date on", {"--columns", reversed, "--date"},
       "1203,\"\"\"Kid's\"\" Key\",\"" + failed + "\",85,\"Dart\",3,30,4,15,7,\"Alice\",\"rep_1.html\"\r\n"},
      {"columns by name and index",
       {"--date", "--columns",
        "\xE3\x82\xA2\xE6\x9A\xA6,\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xA9\xE3\x82\xAF\xE3\x82\xBF\xE3\x83\xBC,"
        "ENo.,0,3,4,5,6,7,8,9,10"}, // ア暦,キャラクター,ENo.,...
       "1203,\"Alice\",7,\"rep_1.html\",15,4,30,3,\"Dart\",85,\"" + failed + "\",\"\"\"Kid's\"\" Key\"\r\n"},
      {"empty column list: an empty line per event", {"--columns", ""}, "\r\n"},
      {"tab, bare, dated", {"--separator", "tab", "--quote", "none", "--date"},
       "rep_1.html\tAlice\t7\t15\t4\t30\t3\tDart\t85\t" + failed + "\t\"Kid's\" Key\t1203\r\n"},
      {"header: the columns written, in order, quoted like text", {"--header"},
       std::string(QuotedNamesCp932) + "\r\n\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed +
           "\",\"\"\"Kid's\"\" Key\"\r\n"},
      {"header with the date column first, bare",
       {"--header", "--date", "--quote", "none", "--columns", "11,0,1,2,3,4,5,6,7,8,9,10"},
       date + "," + std::string(BareNamesCp932) + "\r\n1203,rep_1.html,Alice,7,15,4,30,3,Dart,85," + failed +
           ",\"Kid's\" Key\r\n"},
      {"header of no columns", {"--header", "--columns", ""}, "\r\n\r\n"},
      {"UTF-8 output, header included", {"--encoding", "utf-8", "--header"}, utf8Header + utf8Line},
      {"UTF-8 with byte-order mark: the mark once, before the header", {"--encoding", "utf-8-sig", "--header"},
       std::string(ByteOrderMark) + utf8Header + utf8Line},
      {"UTF-8 with byte-order mark, no header: the mark before the first event", {"--encoding", "utf-8-sig"},
       std::string(ByteOrderMark) + utf8Line},
      {"UTF-8 without header: no mark", {"--encoding", "utf-8"}, utf8Line},
      {"CP932 output named", {"--encoding", "cp932"},
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"\"\"Kid's\"\" Key\"\r\n"},
      // Values are case-blind: each shapes the lines as its lower-case spelling does.
      {"separator COMMA", {"--separator", "COMMA"},
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"\"\"Kid's\"\" Key\"\r\n"},
      {"separator Tab", {"--separator", "Tab"},
       "\"rep_1.html\"\t\"Alice\"\t7\t15\t4\t30\t3\t\"Dart\"\t85\t\"" + failed + "\"\t\"\"\"Kid's\"\" Key\"\r\n"},
      {"quote SINGLE", {"--quote", "SINGLE"},
       "'rep_1.html','Alice',7,15,4,30,3,'Dart',85,'" + failed + "','\"Kid''s\" Key'\r\n"},
      {"quote Double", {"--quote", "Double"},
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"\"\"Kid's\"\" Key\"\r\n"},
      {"quote NONE", {"--quote", "NONE"},
       "rep_1.html,Alice,7,15,4,30,3,Dart,85," + failed + ",\"Kid's\" Key\r\n"},
      {"encoding UTF-8", {"--encoding", "UTF-8", "--header"}, utf8Header + utf8Line},
      {"encoding UTF-8-SIG", {"--encoding", "UTF-8-SIG"}, std::string(ByteOrderMark) + utf8Line},
      {"encoding CP932", {"--encoding", "CP932"},
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"\"\"Kid's\"\" Key\"\r\n"},
  };
  // Every case reads the same result file and replaces the output of the case before it, so only
  // the options can account for a difference.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCliResult result = RunOnResults(c.options);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(ReadFile(Output), c.expected);
  }
}

TEST_F(CliTest, BadUsageExitsWithTwoAndCreatesNothing) {
  WriteFile(Results / "rep_1.html", ResultFile);
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const std::string results = Results.string(), output = Output.string();
  // A column list has to name all twelve columns once each, even though --date is off in these
  // cases: 0 to 10 alone is refused for want of 11, and 12 is out of range. The only shorter list
  // the tests accept is the empty one.
  const Case cases[] = {
      {"columns missing one", {"--columns", "0,1,2,3,4,5,6,7,8,9,10", results, output}},
      {"column given twice", {"--columns", "0,0,2,3,4,5,6,7,8,9,10,11", results, output}},
      {"column index out of range", {"--columns", "0,1,2,3,4,5,6,7,8,9,10,12", results, output}},
      {"unknown column name", {"--columns", "Foo,1,2,3,4,5,6,7,8,9,10,11", results, output}},
      {"unknown separator", {"--separator", "semicolon", results, output}},
      {"unknown quote", {"--quote", "back", results, output}},
      {"unknown encoding", {"--encoding", "latin1", results, output}},
      {"no jobs", {"--jobs", "0", results, output}},
      {"jobs not a number", {"--jobs", "many", results, output}},
      {"unknown option", {"--frobnicate", results, output}},
      {"no output file", {results}},
      {"no arguments", {}},
      {"one argument too many", {results, output, output}},
      {"result folder missing", {(Scratch / "missing").string(), output}},
  };
  // Status 2 stands for a wrong command line, status 1 for a run that failed. Output is checked
  // after each case, so a case that created the file before refusing its arguments is caught.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCliResult result = Run(c.args);
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err, "");
    EXPECT_FALSE(fs::exists(Output));
  }
}

TEST_F(CliTest, ProgressOnAPipeIsEveryStatusTextInUtf8InOrder) {
  const TCliResult result = Run({BRELM_EXAMPLES_DIR "/results", Output.string()});
  EXPECT_EQ(result.Status, 0);
  const std::string listing = "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE4\xB8\x80\xE8\xA6\xA7\xE6\xA4\x9C"
                              "\xE7\xB4\xA2\xE4\xB8\xAD..."; // ファイル一覧検索中...
  const std::string count = " \xE4\xBB\xB6\xE7\x9B\xAE\n";    //  件目
  const std::string counter = " ]\xEF\xBC\x9A";                //  ]：
  const std::string analysing = " \xE3\x82\x92\xE8\xA7\xA3\xE6\x9E\x90\xE4\xB8\xAD...\n"; //  を解析中...
  // The whole stream is compared, so the order counts too. The listing text comes once per file
  // found, then each file is announced as n / 3. Reading the status table puts its own text in
  // between, after which the status of file 3 is shown again. The closing text gives the output's
  // file name without its folder.
  EXPECT_EQ(result.Err,
            listing + "1" + count + listing + "2" + count + listing + "3" + count +
                "[ 1 / 3" + counter + "rep_1024.html" + analysing +
                "[ 2 / 3" + counter + "rep_1187.html" + analysing +
                "[ 3 / 3" + counter + "rep_2051.html" + analysing +
                "\xE3\x83\x95\xE3\x83\xA9\xE3\x83\xB3 \xE3\x81\xAE\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xBC\xE3\x82\xBF"
                // フラン のステータス情報取得中...
                "\xE3\x82\xB9\xE6\x83\x85\xE5\xA0\xB1\xE5\x8F\x96\xE5\xBE\x97\xE4\xB8\xAD...\n"
                "[ 3 / 3" + counter + "rep_2051.html" + analysing +
                "\xE8\xA7\xA3\xE6\x9E\x90\xE3\x82\x92\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97\xE3\x80\x81\xE3\x80\x8C"
                "out.csv\xE3\x80\x8D\xE3\x81\xAB\xE4\xBF\x9D\xE5\xAD\x98\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81"
                "\x9F\xE3\x80\x82\n"); // 解析を終了し、「out.csv」に保存しました。
  EXPECT_EQ(result.Out, "");
}

TEST_F(CliTest, QuietShowsNothingAndStillWrites) {
  const TCliResult result = Run({"--quiet", BRELM_EXAMPLES_DIR "/results", Output.string()});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(ReadFile(Output), ReadFile(BRELM_EXAMPLES_DIR "/expected.csv"));
}

TEST_F(CliTest, ConversionErrorFailsWithMessageFileAndLine) {
  // The bad level is on the third line of the file: one CRLF ends the opening tags and another the
  // heading, hence the ":3:" in the expected message. The level is CP932 in the file but is quoted
  // in UTF-8 on the terminal.
  const std::string broken = Cat({"<HTML><BODY>\r\n", "<H3>x</H3>\r\n", "Alice", cp932::LevelMark,
                                  "\x8EO", // 三, a level written in words
                                  cp932::ChestOpened, "<P>Dart", cp932::TrapEnd, "<P>\r\n"});
  WriteFile(Results / "rep_1.html", broken);
  const TCliResult result = RunOnResults({"--quiet"});
  EXPECT_EQ(result.Status, 1);
  // '三' は整数ではありません, after the file and the line
  EXPECT_EQ(result.Err, "brelm-unlock-cli: " + (Results / "rep_1.html").string() +
                            ":3: '\xE4\xB8\x89' \xE3\x81\xAF\xE6\x95\xB4\xE6\x95\xB0\xE3\x81\xA7\xE3\x81\xAF\xE3\x81"
                            "\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\n");
}

TEST_F(CliTest, UncreatableOutputFileFailsBeforeAnyProgress) {
  WriteFile(Results / "rep_1.html", ResultFile);
  const fs::path output = Scratch / "missing" / "out.csv";
  // The run is not quiet. Since standard error must equal the message exactly, any progress shown
  // before the failure would break the comparison.
  const TCliResult result = Run({Results.string(), output.string()});
  EXPECT_EQ(result.Status, 1);
  // The message names the file itself, so no location is put in front of it.
  EXPECT_EQ(result.Err, "brelm-unlock-cli: " + output.string() +
                            " \xE3\x82\x92\xE4\xBD\x9C\xE6\x88\x90\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B"
                            "\xE3\x82\x93: " + // を作成できません
                            std::strerror(ENOENT) + "\n");
}

TEST_F(CliTest, HelpAndVersionExitWithZero) {
  const TCliResult help = Run({"--help"});
  EXPECT_EQ(help.Status, 0);
  // Looks for single phrases instead of comparing the whole help text, so the layout and the other
  // options can change without touching this test.
  EXPECT_NE(help.Out.find("Usage: brelm-unlock-cli"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("--columns LIST"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("never beeps"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("File to write, - for standard output"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("given as - is standard output"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("utf-8-sig is UTF-8 after a byte-order mark, which Excel needs"), std::string::npos)
      << help.Out;
  EXPECT_EQ(help.Err, "");

  const TCliResult version = Run({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "brelm-unlock-cli " BRELM_VERSION "\n");
  EXPECT_EQ(version.Err, "");
}

// The bands of the examples, read off expected.csv: 7 (failed), 42 (failed), 64, 73, 85, 90 and
// 100 (all disarmed), and two prediction hits, both disarmed. One event in a band gives Wilson
// bounds of 0 and 79.3 (none) or 20.7 and 100 (one): 1 / (1 + z²) = 0.2066; 5 of 7 give 35.89
// and 91.78.
TEST_F(CliTest, SummaryPrintsTheCalibrationAndReportIsWritten) {
  const fs::path report = Scratch / "r.html";
  const TCliResult result =
      Run({"--quiet", "--summary", "--report", report.string(), BRELM_EXAMPLES_DIR "/results", Output.string()});
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // The row "all" takes the mean of the stated chances: (7 + 42 + 64 + 73 + 85 + 90 + 100) / 7 =
  // 461 / 7 = 65.9, and 5 of 7 disarmed gives 71.4. In each row with bounds the stated mean lies
  // between them and the last column is 0. A band without events has dashes, as there is nothing
  // to average.
  EXPECT_EQ(result.Out, "band\tevents\tdisarmed\tstated_mean\tobserved\twilson_low\twilson_high\toutside\n"
                        "0-9\t1\t0\t7.0\t0.0\t0.0\t79.3\t0\n"
                        "10-19\t0\t0\t-\t-\t-\t-\t-\n"
                        "20-29\t0\t0\t-\t-\t-\t-\t-\n"
                        "30-39\t0\t0\t-\t-\t-\t-\t-\n"
                        "40-49\t1\t0\t42.0\t0.0\t0.0\t79.3\t0\n"
                        "50-59\t0\t0\t-\t-\t-\t-\t-\n"
                        "60-69\t1\t1\t64.0\t100.0\t20.7\t100.0\t0\n"
                        "70-79\t1\t1\t73.0\t100.0\t20.7\t100.0\t0\n"
                        "80-89\t1\t1\t85.0\t100.0\t20.7\t100.0\t0\n"
                        "90-99\t1\t1\t90.0\t100.0\t20.7\t100.0\t0\n"
                        "100\t1\t1\t100.0\t100.0\t20.7\t100.0\t0\n"
                        "all\t7\t5\t65.9\t71.4\t35.9\t91.8\t0\n"
                        "predicted\t2\t2\t-\t-\t-\t-\t-\n");
  // The statistics change nothing of the output file.
  EXPECT_EQ(ReadFile(Output), ReadFile(BRELM_EXAMPLES_DIR "/expected.csv"));
  const std::string html = ReadFile(report);
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>")) << html.substr(0, 100);
  // フラン, read from the examples in CP932, in the report as UTF-8.
  EXPECT_NE(html.find("<td>\xE3\x83\x95\xE3\x83\xA9\xE3\x83\xB3</td>"), std::string::npos);
}

TEST_F(CliTest, FolderWithoutResultFilesGivesAnEmptyFileAndSaysSo) {
  // The content is that of a result file but the name is not: "report.html" has an o where the
  // pattern rep_*.htm* needs the underscore. The folder is therefore not empty, yet holds no
  // result files.
  WriteFile(Results / "report.html", ResultFile);
  const std::string said = "No result files (rep_*.htm*) were found in " + Results.string() + ".\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string expected;
    bool saysSo;
  };
  const Case cases[] = {
      {"by default", {}, "", true},
      {"quiet: nothing said", {"--quiet"}, "", false},
      {"UTF-8 with byte-order mark: the mark alone", {"--encoding", "utf-8-sig"}, std::string(ByteOrderMark), true},
      {"UTF-8 without mark: nothing", {"--encoding", "utf-8"}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Older content has to be there before each run. A missing file reads as empty, so without it
    // a run that wrote no file at all would look the same as one that wrote an empty file.
    WriteFile(Output, "older\r\n");
    const TCliResult result = RunOnResults(c.options);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(ReadFile(Output), c.expected);
    // Progress may come before the sentence, so only the end of the stream is compared. That the
    // sentence is absent does not prove silence, which is why the quiet case is also checked for
    // an empty stream.
    EXPECT_EQ(result.Err.ends_with(said), c.saysSo) << result.Err;
    if (!c.saysSo) {
      EXPECT_EQ(result.Err, "");
    }
  }
  // A folder with result files says nothing of the kind.
  WriteFile(Results / "rep_1.html", ResultFile);
  const TCliResult result = RunOnResults({});
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err.find("No result files"), std::string::npos) << result.Err;
}

TEST_F(CliTest, SummaryOfAnEmptyFolderIsTheHeaderAndDashes) {
  const TCliResult result = RunOnResults({"--quiet", "--summary"});
  EXPECT_EQ(result.Status, 0) << result.Err;
  // The fields after a row's name when nothing was counted: two zeros for the counts and dashes
  // for the five values that need at least one event. The same text serves the ten bands of ten,
  // the row for 100 and the two rows below it.
  const std::string nothing = "\t0\t0\t-\t-\t-\t-\t-\n";
  EXPECT_EQ(result.Out, "band\tevents\tdisarmed\tstated_mean\tobserved\twilson_low\twilson_high\toutside\n"
                        "0-9" + nothing + "10-19" + nothing + "20-29" + nothing + "30-39" + nothing + "40-49" +
                            nothing + "50-59" + nothing + "60-69" + nothing + "70-79" + nothing + "80-89" + nothing +
                            "90-99" + nothing + "100" + nothing + "all" + nothing + "predicted" + nothing);
}

TEST_F(CliTest, ReportThatCannotBeWrittenFailsTheRun) {
  WriteFile(Results / "rep_1.html", ResultFile);
  const fs::path report = Scratch / "missing" / "r.html";
  const TCliResult result = RunOnResults({"--report", report.string()});
  EXPECT_EQ(result.Status, 1);
  // Before any progress: the report is created with the output, before anything is read.
  EXPECT_EQ(result.Err, "brelm-unlock-cli: " + report.string() +
                            " \xE3\x82\x92\xE4\xBD\x9C\xE6\x88\x90\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B"
                            "\xE3\x82\x93: " + // を作成できません
                            std::strerror(ENOENT) + "\n");
}

// Whatever fails, fails before either file is put in place: the old output stays byte for byte.
TEST_F(CliTest, AFailureOfTheReportOrTheSummaryReplacesNothing) {
  WriteFile(Results / "rep_1.html", ResultFile);
  const std::string old = "a valuable older file\r\n";
  const fs::path folder = Scratch / "somedir", readOnly = Scratch / "read-only.html";
  fs::create_directory(folder);
  WriteFile(readOnly, "an older report");
  // Only the report file loses its write permission. Its folder stays writable, so renaming a new
  // file over it would succeed. The case requires that the permission of the file itself is
  // respected.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    fs::path standardOutput; // empty: closed
  };
  // The failures come at different stages: creating the report, writing the summary to a full or
  // closed stream, and using a descriptor that is not open. The expected result is the same for
  // each: status 1, some message, and no file changed.
  std::vector<Case> cases = {
      {"a report in a missing folder", {"--report", (Scratch / "nonexistent" / "d" / "r.html").string()}, StandardOutput},
      {"a report that is a folder", {"--report", folder.string()}, StandardOutput},
      {"a summary to a full device", {"--summary"}, "/dev/full"},
      {"a summary to a closed standard output", {"--summary"}, {}},
      {"a report on a descriptor that is not open", {"--report", "/dev/fd/999"}, StandardOutput},
  };
  // The superuser may write a read-only file.
  if (::geteuid() != 0) cases.push_back({"a read-only report", {"--report", readOnly.string()}, StandardOutput});
  else std::cout << "[ SKIPPED  ] a read-only report: the superuser may write it\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so that damage done in one case cannot show up as a failure of
    // the next.
    WriteFile(Output, old);
    // Run reads this field when it starts the child. An empty path, as in the closed case, makes
    // it close descriptor 1.
    StandardOutput = c.standardOutput;
    std::vector<std::string> options = c.options;
    options.push_back("--quiet");
    const TCliResult result = RunOnResults(options);
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_NE(result.Err, "");
    EXPECT_EQ(ReadFile(Output), old);
    EXPECT_EQ(ReadFile(readOnly), "an older report");
    EXPECT_EQ(TemporaryFilesLeft(), std::vector<std::string>{});
  }
}

// A descriptor path names where the caller's descriptor stands: appended to after >>, never
// replaced. "-" is standard output.
TEST_F(CliTest, AnOpenDescriptorIsWrittenWhereItStands) {
  const std::string old = "old line 1\nold line 2\n";
  const std::string expected = ReadFile(BRELM_EXAMPLES_DIR "/expected.csv");
  StandardOutput = Scratch / "log.txt";
  // Appending keeps the old lines when Run opens the file. The default flags would truncate it
  // before the tool had started, and the test could not tell who had lost them.
  StandardOutputFlags = O_WRONLY | O_APPEND;
  // Four spellings of the child's descriptor 1. Each must add to the open file, giving the two old
  // lines and then the expected output. Opening the path anew and truncating it, or replacing the
  // file by a rename, would lose the old lines.
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "-"}) {
    SCOPED_TRACE(name);
    WriteFile(StandardOutput, old);
    const TCliResult result = Run({"--quiet", BRELM_EXAMPLES_DIR "/results", name});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(ReadFile(StandardOutput), old + expected);
    EXPECT_EQ(TemporaryFilesLeft(), std::vector<std::string>{});
  }

  // The report on standard output, the same bytes as in a file.
  const fs::path report = Scratch / "r.html";
  // Writes the report to a file first, as the reference for the run below that sends it to
  // standard output.
  ASSERT_EQ(Run({"--quiet", "--report", report.string(), BRELM_EXAMPLES_DIR "/results", Output.string()}).Status, 0);
  WriteFile(StandardOutput, old);
  const TCliResult onOutput = Run({"--quiet", "--report", "-", BRELM_EXAMPLES_DIR "/results", Output.string()});
  EXPECT_EQ(onOutput.Status, 0) << onOutput.Err;
  EXPECT_EQ(ReadFile(StandardOutput), old + ReadFile(report));
  EXPECT_EQ(ReadFile(Output), expected);

  // A descriptor on a device is no file the run could meet: taken, beside a device named as one.
  StandardOutput = "/dev/null";
  const TCliResult onDevice = Run({"--quiet", "--report", "/dev/null", BRELM_EXAMPLES_DIR "/results", "-"});
  EXPECT_EQ(onDevice.Status, 0) << onDevice.Err;
}

TEST_F(CliTest, OutputsThroughOneDescriptorAreRefused) {
  WriteFile(Results / "rep_1.html", ResultFile);
  StandardOutput = Scratch / "log.txt";
  // Appending matters most for the last case, where standard output is the result file itself.
  // With the default truncating flags, opening it for the child would already empty the file that
  // the test then expects to find whole.
  StandardOutputFlags = O_WRONLY | O_APPEND;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    fs::path standardOutput;
  };
  // What counts is the descriptor, not its spelling: "-" and "/dev/fd/1" are refused together. So
  // are two outputs on one descriptor that leads to the null device, although the test above
  // accepts a report to /dev/null given by name while the output goes to standard output.
  const Case cases[] = {
      {"both outputs on standard output", {"--report", "-", Results.string(), "-"}, Scratch / "log.txt"},
      {"both on one descriptor, spelt apart", {"--report", "/dev/fd/1", Results.string(), "-"}, Scratch / "log.txt"},
      {"both on standard output, the null device", {"--report", "-", Results.string(), "/dev/stdout"}, "/dev/null"},
      {"standard output appends to a result file", {Results.string(), "/dev/stdout"}, Results / "rep_1.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Scratch / "log.txt", "old\n");
    StandardOutput = c.standardOutput;
    const TCliResult result = Run(c.args);
    EXPECT_EQ(result.Status, 2) << result.Err;
    EXPECT_EQ(ReadFile(Scratch / "log.txt"), "old\n");
    EXPECT_EQ(ReadFile(Results / "rep_1.html"), ResultFile);
    EXPECT_EQ(TemporaryFilesLeft(), std::vector<std::string>{});
  }
}

// A report whose folder takes no new file names the folder; root may write anywhere, so the
// run is made as user "nobody".
TEST_F(CliTest, ReportInAFolderThatTakesNoNewFileNamesTheFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "setting up the folder for user nobody needs root";
  WriteFile(Results / "rep_1.html", ResultFile);
  const fs::path locked = Scratch / "locked";
  fs::create_directory(locked);
  // mkdtemp makes the scratch folder for its owner alone. Another user needs read and search
  // permission on it and on the results folder to reach the input at all, and otherwise the run
  // would fail for a different reason than the one tested.
  for (const fs::path& path : {Scratch, Results, Results / "rep_1.html"})
    fs::permissions(path, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  // The output file can be created in the scratch folder, which leaves the locked folder as the
  // only obstacle.
  fs::permissions(Scratch, fs::perms::others_write, fs::perm_options::add);
  // popen passes on standard output alone, so standard error is joined to it to catch the message.
  const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + std::string(BRELM_CLI_PATH) + " --quiet --report " +
                              (locked / "r.html").string() + " " + Results.string() + " " + Output.string() + " 2>&1";
  std::string said;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    // Reads to the end before pclose waits for the command, so the command cannot be held up by a
    // full pipe. fread may return less than a whole buffer, so only the bytes it got are appended.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) said.append(buffer, got);
    // A message that names setpriv comes from the helper being absent or not permitted here. That
    // says nothing about the tool, so the test is skipped.
    if (::pclose(pipe) == -1 || said.find("setpriv") != std::string::npos) GTEST_SKIP() << "cannot run as nobody: " << said;
  }
  EXPECT_NE(said.find(locked.string() + "/: " + std::strerror(EACCES)), std::string::npos) << said;
  EXPECT_TRUE(fs::is_empty(locked));
}

TEST_F(CliTest, OutputsThatWouldOverwriteOrFeedTheResultFilesAreUsageErrors) {
  WriteFile(Results / "rep_1.html", ResultFile);
  const std::string result = (Results / "rep_1.html").string(), output = Output.string();
  const std::string newName = (Results / "rep_new.html").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // For a file that stands for two things at once, both fields hold the same path, and the
    // message has to name it twice.
    std::string refused, other; // the paths the message names
  };
  const Case cases[] = {
      {"the output is a result file", {Results.string(), result}, result, result},
      {"the output would be read as a result file", {Results.string(), newName}, newName, Results.string()},
      {"the report is a result file", {"--report", result, Results.string(), output}, result, result},
      {"the report is the output", {"--report", output, Results.string(), output}, output, output},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCliResult run = Run(c.args);
    EXPECT_EQ(run.Status, 2);
    const std::size_t refused = run.Err.find(c.refused);
    ASSERT_NE(refused, std::string::npos) << run.Err;
    // The search goes on behind the first path found. When both paths are equal, a single mention
    // is not enough. When the second is the results folder, which is also the start of the refused
    // path, the folder has to be named again by itself.
    EXPECT_NE(run.Err.find(c.other, refused + c.refused.size()), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFile(Results / "rep_1.html"), ResultFile);
    EXPECT_FALSE(fs::exists(Output));
    // The folder must still hold one entry: in the case of rep_new.html, a refusal that came after
    // creating the file would leave two.
    EXPECT_EQ(std::distance(fs::directory_iterator(Results), fs::directory_iterator()), 1);
  }
}

TEST_F(CliTest, OutputsThatMeetThroughALinkNotYetLeadingAnywhereAreRefused) {
  WriteFile(Results / "rep_1.html", ResultFile);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;
    std::string report, output; // names in the scratch folder
  };
  const Case cases[] = {
      {"the report links to the output", {{"r.html", "out.csv"}}, "r.html", "out.csv"},
      {"the output links to the report", {{"out.csv", "r.html"}}, "r.html", "out.csv"},
      {"through two links", {{"r.html", "middle.html"}, {"middle.html", "out.csv"}}, "r.html", "out.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove takes away a link itself and not what it points to, and does nothing for a name that
    // is absent, so each case starts without the links of the one before.
    for (const char* name : {"r.html", "middle.html", "out.csv"}) fs::remove(Scratch / name);
    // The targets are bare names, which a symbolic link resolves from its own folder, here the
    // scratch folder. At the end of each chain is a name with no file yet, so comparing the
    // identity of existing files could not show that the two outputs meet.
    for (const auto& [link, target] : c.links) fs::create_symlink(target, Scratch / link);
    const TCliResult run = Run({"--report", (Scratch / c.report).string(), Results.string(), (Scratch / c.output).string()});
    EXPECT_EQ(run.Status, 2) << run.Err;
    EXPECT_NE(run.Err.find((Scratch / c.links[0].first).string()), std::string::npos) << run.Err;
    for (const auto& [link, target] : c.links) {
      EXPECT_TRUE(fs::is_symlink(Scratch / link));
      // exists follows the link, so false means that nothing was created at its end, while the
      // check before it confirms that the link was not replaced by a file.
      EXPECT_FALSE(fs::exists(Scratch / link)) << "nothing is written through " << link;
    }
  }
}

TEST_F(CliTest, OutputThatIsALoopingLinkFailsAndStays) {
  WriteFile(Results / "rep_1.html", ResultFile);
  // The link points to its own name, so following it ends in ELOOP. For an output this is a
  // failure of the run, with status 1. A result folder that loops is a usage error with status 2,
  // as the next test shows.
  fs::create_symlink(Output.filename(), Output);
  const TCliResult run = Run({Results.string(), Output.string()});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find(Output.string() + " \xE3\x82\x92"), std::string::npos) << run.Err; // "... を"
  EXPECT_NE(run.Err.find(std::strerror(ELOOP)), std::string::npos) << run.Err;
  EXPECT_TRUE(fs::is_symlink(Output));
  for (const fs::directory_entry& entry : fs::directory_iterator(Scratch))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".brelm-unlock-")) << entry.path();
}

TEST_F(CliTest, UsageErrorsNameTheirRealCause) {
  WriteFile(Results / "rep_1.html", ResultFile);
  const fs::path loop = Scratch / "loop";
  fs::create_symlink(loop, loop);
  const std::string results = Results.string(), output = Output.string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string said;
  };
  // Each text picks out the cause among several possible complaints. In the case of -x a
  // positional argument is missing as well, but the unknown option has to be named. For
  // --frobnicate=3 the message gives the option without its value.
  const Case cases[] = {
      {"a result folder that is a looping link", {loop.string(), output}, std::strerror(ELOOP)},
      {"a result folder that is a file", {(Results / "rep_1.html").string(), output}, "Not a directory"},
      {"jobs that are no whole number", {"--jobs", "1.5", results, output}, "not a whole number: 1.5"},
      {"negative jobs", {"--jobs", "-1", results, output}, "Value -1 not in range"},
      {"negative jobs, joined", {"--jobs=-1", results, output}, "Value -1 not in range"},
      {"an unknown short option before the output", {"-x", output}, "unknown option: -x"},
      {"an unknown long option", {"--frobnicate=3", results, output}, "unknown option: --frobnicate"},
      {"an empty output file name", {results, ""}, "OUTPUT_FILE: must not be empty"},
      {"an empty report file name", {"--report", "", results, output}, "--report: must not be empty"},
  };
  // Only a part of the message is looked for, since the words around it are not what these cases
  // are about.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCliResult result = Run(c.args);
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err.find(c.said), std::string::npos) << result.Err;
    EXPECT_FALSE(fs::exists(Output));
  }
}

TEST_F(CliTest, ResultFileNamesThatCp932CannotHoldAreWrittenWholeInUtf8) {
  // File names are plain bytes on this platform, so both are created exactly as written here.
  // CP932 lacks both characters. An output in CP932 therefore shows each of their UTF-8 bytes as
  // an escape: the two bytes C3 BC become \xC3\xBC.
  const std::string umlaut = "rep_\xC3\xBC.html", emoji = "rep_\xF0\x9F\x98\x80.html"; // rep_ü, rep_😀
  WriteFile(Results / umlaut, ResultFile);
  WriteFile(Results / emoji, ResultFile);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> labels; // column 0 of each line, in order
  };
  const Case cases[] = {
      {"UTF-8", {"--encoding", "utf-8"}, {"\"" + umlaut + "\"", "\"" + emoji + "\""}},
      {"UTF-8, unquoted, the name in the middle", {"--encoding", "utf-8-sig", "--quote", "none", "--columns",
                                                   "1,0,2,3,4,5,6,7,8,9,10,11"}, {umlaut, emoji}},
      {"CP932 has no such characters: their bytes, escaped", {},
       {"\"rep_\\xC3\\xBC.html\"", "\"rep_\\xF0\\x9F\\x98\\x80.html\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCliResult result = RunOnResults(c.options);
    ASSERT_EQ(result.Status, 0) << result.Err;
    std::string output = ReadFile(Output);
    if (output.starts_with(ByteOrderMark)) output.erase(0, ByteOrderMark.size());
    std::vector<std::string> labels;
    for (std::size_t start = 0; start < output.size();) {
      const std::size_t end = output.find("\r\n", start);
      const std::string line = output.substr(start, end - start);
      // The case that moves the file name to the second column is the only one with more than four
      // option words. It has six and the others have at most two.
      const std::size_t nameColumn = c.options.size() > 4 ? 1 : 0;
      std::size_t from = 0;
      // Steps over one field for each column before the name. This works because the field in
      // front, the character's name, contains no comma.
      for (std::size_t column = 0; column < nameColumn; ++column) from = line.find(',', from) + 1;
      labels.push_back(line.substr(from, line.find(',', from) - from));
      start = end + 2;
    }
    // Both lists are sorted before comparing, so the test does not depend on the order in which
    // the tool takes the two files.
    std::sort(labels.begin(), labels.end());
    std::vector<std::string> expected = c.labels;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(labels, expected);
    // Whatever the output's encoding, the progress names the files as they are.
    EXPECT_NE(result.Err.find(umlaut + " "), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find(emoji + " "), std::string::npos) << result.Err;
  }

  // So do the errors.
  const std::string folder = (Scratch / "\xF0\x9F\x98\x80").string(), output = folder + "/out.csv";
  const TCliResult failed = Run({Results.string(), output});
  EXPECT_EQ(failed.Status, 1);
  EXPECT_NE(failed.Err.find(output + " を作成できません"), std::string::npos) << failed.Err;
}

// Column 0 of each line of output, sorted.
std::vector<std::string> SortedFirstFields(std::string output) {
  if (output.starts_with(ByteOrderMark)) output.erase(0, ByteOrderMark.size());
  std::vector<std::string> fields;
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = output.find("\r\n", start);
    const std::string line = output.substr(start, end - start);
    fields.push_back(line.substr(0, line.find(',')));
    start = end + 2;
  }
  std::sort(fields.begin(), fields.end());
  return fields;
}

bool IsUtf8(std::string_view text) { return encoding::Utf8Length(text) == text.size(); }

// Names as a Japanese archive unpacked on Linux gives them, and names no encoding reads: each
// file keeps a text of its own, and the UTF-8 output and the messages stay valid UTF-8.
TEST_F(CliTest, NamesOutsideTheSystemsEncodingKeepATextOfTheirOwn) {
  const std::string testCp932 = "\x83\x65\x83\x58\x83\x67", testUtf8 = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"; // テスト
  // The name in literal has a backslash, an x and two letters F, where broken has the single byte
  // FF. Shown alike they could not be told apart. The byte is therefore written \xFF, and a real
  // backslash is itself written as \x5C, which makes the other name rep_\x5CxFF.html.
  const std::string rawCp932 = "rep_" + testCp932 + ".html", broken = "rep_\xFF.html", alsoBroken = "rep_\xFE.html",
                    literal = "rep_\\xFF.html";
  for (const std::string& name : {rawCp932, broken, alsoBroken, literal}) WriteFile(Results / name, ResultFile);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> labels; // column 0, sorted
  };
  // The CP932 name goes into CP932 output with its own bytes and into UTF-8 output converted. The
  // other three labels are the same in both, since their escapes are plain ASCII.
  const Case cases[] = {
      {"CP932", {}, {"\"rep_" + testCp932 + ".html\"", "\"rep_\\x5CxFF.html\"", "\"rep_\\xFE.html\"",
                     "\"rep_\\xFF.html\""}},
      {"UTF-8", {"--encoding", "utf-8"}, {"\"rep_" + testUtf8 + ".html\"", "\"rep_\\x5CxFF.html\"",
                                          "\"rep_\\xFE.html\"", "\"rep_\\xFF.html\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCliResult result = RunOnResults(c.options);
    ASSERT_EQ(result.Status, 0) << result.Err;
    std::vector<std::string> expected = c.labels;
    std::sort(expected.begin(), expected.end());
    const std::string output = ReadFile(Output);
    EXPECT_EQ(SortedFirstFields(output), expected);
    if (!c.options.empty()) {
      EXPECT_TRUE(IsUtf8(output));
    }
    EXPECT_TRUE(IsUtf8(result.Err)) << result.Err;
    // The progress is always UTF-8, so each name is looked for in its readable form whatever
    // encoding the output has. The full-width colon in front and the space behind make sure that
    // the whole name matches.
    for (const std::string& shown : {"rep_" + testUtf8, std::string("rep_\\xFF"), std::string("rep_\\xFE"),
                                    std::string("rep_\\x5CxFF")})
      EXPECT_NE(result.Err.find("\xEF\xBC\x9A" + shown + ".html "), std::string::npos) << result.Err; // ：
  }

  // The messages: a folder that cannot be created, and a line that cannot be read.
  const TCliResult uncreatable = Run({Results.string(), (Scratch / "\xFF" / "out.csv").string()});
  EXPECT_EQ(uncreatable.Status, 1);
  EXPECT_TRUE(IsUtf8(uncreatable.Err)) << uncreatable.Err;
  EXPECT_NE(uncreatable.Err.find((Scratch / "\\xFF" / "out.csv").string() + " \xE3\x82\x92"), std::string::npos)
      << uncreatable.Err;
  // Leaves one file in the folder, the one with the CP932 name, and that one is overwritten with
  // an unreadable level. The error can then only be about it, and has to give its name in UTF-8.
  for (const std::string& name : {broken, alsoBroken, literal}) fs::remove(Results / name);
  WriteFile(Results / rawCp932, Cat({"<HTML><BODY>\r\n<H3>x</H3>\r\nAlice", cp932::LevelMark, "\x8EO", // 三
                                     cp932::ChestOpened, "<P>Dart", cp932::TrapEnd, "<P>\r\n"}));
  const TCliResult unreadable = RunOnResults({"--quiet"});
  EXPECT_EQ(unreadable.Status, 1);
  EXPECT_TRUE(IsUtf8(unreadable.Err)) << unreadable.Err;
  EXPECT_TRUE(unreadable.Err.starts_with("brelm-unlock-cli: " + (Results / ("rep_" + testUtf8 + ".html")).string() +
                                         ":3: '"))
      << unreadable.Err;
}

// Texts that a spreadsheet would run, in every text column, with and without --escape-formulas.
TEST_F(CliTest, EscapeFormulasGuardsEveryTextColumnAndNothingElse) {
  const std::string failed(FailedCp932);
  struct Case {
    const char* name;
    std::string chara, trap, item, file;
    std::vector<std::string> options;
    std::string plain, escaped; // the line without and with --escape-formulas
  };
  const std::string hyperlink = "=HYPERLINK(\"http://x?\"&A1,\"click\")";
  // The guarding apostrophe goes into the text before the quoting. With single quotes it is
  // therefore doubled like any other: -1 becomes '-1, and is written as '''-1'. In the hyperlink
  // the inner double quotes are doubled as before and the apostrophe stands right after the
  // opening quote.
  const Case cases[] = {
      {"character name", hyperlink, "Dart", "Key", "rep_1.html", {},
       "\"rep_1.html\",\"=HYPERLINK(\"\"http://x?\"\"&A1,\"\"click\"\")\",7,15,4,30,3,\"Dart\",85,\"" + failed +
           "\",\"Key\"\r\n",
       "\"rep_1.html\",\"'=HYPERLINK(\"\"http://x?\"\"&A1,\"\"click\"\")\",7,15,4,30,3,\"Dart\",85,\"" + failed +
           "\",\"Key\"\r\n"},
      {"trap", "Alice", "+1", "Key", "rep_1.html", {},
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"+1\",85,\"" + failed + "\",\"Key\"\r\n",
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"'+1\",85,\"" + failed + "\",\"Key\"\r\n"},
      {"item", "Alice", "Dart", "@SUM(A1)", "rep_1.html", {},
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"@SUM(A1)\"\r\n",
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"'@SUM(A1)\"\r\n"},
      {"item after a tab", "Alice", "Dart", "\tx", "rep_1.html", {},
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"\tx\"\r\n",
       "\"rep_1.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"'\tx\"\r\n"},
      {"character name, single quotes", "-1", "Dart", "Key", "rep_1.html", {"--quote", "single"},
       "'rep_1.html','-1',7,15,4,30,3,'Dart',85,'" + failed + "','Key'\r\n",
       "'rep_1.html','''-1',7,15,4,30,3,'Dart',85,'" + failed + "','Key'\r\n"},
      {"trap, bare, UTF-8", "Alice", "=1+1", "Key", "rep_1.html", {"--quote", "none", "--encoding", "utf-8"},
       "rep_1.html,Alice,7,15,4,30,3,=1+1,85," + std::string(FailedUtf8) + ",Key\r\n",
       "rep_1.html,Alice,7,15,4,30,3,'=1+1,85," + std::string(FailedUtf8) + ",Key\r\n"},
      // A file name starts with "rep_": a sign later in it is left alone.
      {"file name", "Alice", "Dart", "Key", "rep_=1+@-.html", {},
       "\"rep_=1+@-.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"Key\"\r\n",
       "\"rep_=1+@-.html\",\"Alice\",7,15,4,30,3,\"Dart\",85,\"" + failed + "\",\"Key\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files are named differently in some cases, so one left over would add its own line to the
    // output of the next case.
    fs::remove_all(Results);
    fs::create_directory(Results);
    WriteFile(Results / c.file, ResultFileOf(c.chara, c.trap, c.item));
    // Both runs read the same file, so the option alone explains the difference. For the file name
    // there is none, and its plain and escaped lines are equal.
    for (const bool escape : {false, true}) {
      SCOPED_TRACE(escape ? "escaped" : "as it is");
      std::vector<std::string> options = c.options;
      if (escape) options.push_back("--escape-formulas");
      const TCliResult result = RunOnResults(options);
      ASSERT_EQ(result.Status, 0) << result.Err;
      EXPECT_EQ(ReadFile(Output), escape ? c.escaped : c.plain);
    }
  }
}

TEST_F(CliTest, EscapeFormulasLeavesTheHeaderAndTheExamplesAsTheyAre) {
  WriteFile(Results / "rep_1.html", ResultFile);
  const TCliResult plain = RunOnResults({"--header", "--date"});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  const std::string expected = ReadFile(Output);
  const TCliResult escaped = RunOnResults({"--header", "--date", "--escape-formulas"});
  ASSERT_EQ(escaped.Status, 0) << escaped.Err;
  EXPECT_EQ(ReadFile(Output), expected);
  const TCliResult examples = Run({"--escape-formulas", BRELM_EXAMPLES_DIR "/results", Output.string()});
  ASSERT_EQ(examples.Status, 0) << examples.Err;
  EXPECT_EQ(ReadFile(Output), ReadFile(BRELM_EXAMPLES_DIR "/expected.csv"));
}

TEST_F(CliTest, SummaryThatCannotBeWrittenFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFile(Results / "rep_1.html", ResultFile);
  // Each write to this device fails as if the disk were full, so the summary cannot be delivered
  // although the stream is open.
  StandardOutput = "/dev/full";
  const TCliResult result = RunOnResults({"--quiet", "--summary"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_NE(result.Err.find("summary"), std::string::npos) << result.Err;
}

// Starts the tool on the results folder with its standard error on a pipe, waits for the
// first status of a file being analysed, then does interrupt to it; gives how it ended. The
// pipe holds one page and is read no further: once it is full, the tool waits in its next
// status, and with statuses enough it is still waiting there, before it replaces the output,
// when it is interrupted.
int InterruptedRun(const fs::path& results, const fs::path& output, const std::function<void(pid_t, int)>& interrupt) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -1;
  ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  // The child must not keep the reading end. If it did, the pipe would still have a reader after
  // the test closed its own end, and the write that should raise SIGPIPE would wait instead.
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  // The argument array needs writable characters, so each argument lives in a named string that
  // outlasts the start of the child.
  std::string program = BRELM_CLI_PATH, jobs = "--jobs", one = "1", folder = results.string(), file = output.string();
  char* argv[] = {program.data(), jobs.data(), one.data(), folder.data(), file.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, BRELM_CLI_PATH, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return -1;
  }
  // "[ 1 / " opens the status of the first file analysed.
  std::string seen;
  char buffer[4096];
  // A read may end in the middle of the marker, so all the text so far is kept and searched. The
  // end of the stream or an error also stops the loop, so a child that ended early cannot hang the
  // test here.
  while (seen.find("[ 1 / ") == std::string::npos) {
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  // The child has not been waited for yet, so its process number cannot have been given to another
  // process, even if it has already ended.
  interrupt(pid, pipeEnds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(pipeEnds[0]);
  // The raw wait status is returned, not an exit code, so callers can tell a death by signal from
  // an exit. When the child could not be started, the result is -1.
  return status;
}

TEST_F(CliTest, InterruptedRunLeavesTheOldOutputWholeAndNoTemporaryFile) {
  // Statuses of files after the first that fill the pipe several times over, whatever the page
  // size, with what the first read took beyond the first status.
  const std::string longName = "rep_" + std::string(200, 'x') + "_";
  constexpr int files = 800;
  for (int i = 0; i < files; ++i) WriteFile(Results / (longName + std::to_string(i) + ".html"), ResultFile);
  // With 800 files the statuses after the first come to at least 799 * 200 = 159800 bytes. That is
  // more than the 135168 bytes of two pipes of 64 KiB and one read of 4096, so the tool is blocked
  // even where the pipe cannot be made smaller.
  static_assert((files - 1) * 200 > 2 * 65536 + 4096);
  struct Case {
    const char* name;
    std::function<void(pid_t, int)> interrupt;
    int signal;
  };
  // The third case sends no signal itself. Closing the reading end makes the tool's blocked or
  // next write raise SIGPIPE.
  const Case cases[] = {
      {"Ctrl+C", [](pid_t pid, int) { ::kill(pid, SIGINT); }, SIGINT},
      {"SIGTERM", [](pid_t pid, int) { ::kill(pid, SIGTERM); }, SIGTERM},
      {"the reader of the progress goes", [](pid_t, int progress) { ::close(progress); }, SIGPIPE},
      {"SIGKILL", [](pid_t pid, int) { ::kill(pid, SIGKILL); }, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Output, "a valuable older file\r\n");
    const int status = InterruptedRun(Results, Output, c.interrupt);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was interrupted, status " << status;
    // The run has to die of the signal itself. Cleaning up and then leaving with an ordinary exit
    // code would not pass, since a caller such as a shell could not see that it was interrupted.
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(ReadFile(Output), "a valuable older file\r\n");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Scratch))
      if (entry.path().filename().string().starts_with(".brelm-unlock-")) left.push_back(entry.path().string());
    // After SIGKILL nothing can remove the temporary file; the old output is whole all the same.
    if (c.signal != SIGKILL) {
      EXPECT_EQ(left, std::vector<std::string>{});
    }
    // Takes away what an uncatchable signal left behind, so that no later round counts it as its
    // own.
    for (const std::string& path : left) fs::remove(path);
  }
}

// What the caller's setup does to a run: standard streams it closed, signals it ignores, and
// the file size limit.

// Many events in one file: the output outgrows a small size limit, and a run over ten such
// files is still reading when interrupted.
std::string ManyEvents() {
  // Cuts out the event alone, from the first mention of the character up to the anchor before the
  // status table. It is then repeated until the text has at least 1 << 20 bytes, which is 1 MiB,
  // without a heading or a status table.
  const std::size_t start = ResultFile.find("Alice"), end = ResultFile.find("<A NAME");
  std::string events;
  while (events.size() < (1u << 20)) events += ResultFile.substr(start, end - start);
  return events;
}

// The signal ignored while it lives, so that a child started meanwhile ignores it too.
class TIgnoredSignal {
public:
  // An ignored signal stays ignored across exec, while a handler would be reset to the default, so
  // this is how the child inherits the setting. It holds for the whole test process too, and the
  // former action is kept so that the destructor can put it back.
  explicit TIgnoredSignal(int signal) : Signal(signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(Signal, &ignore, &Previous);
  }
  ~TIgnoredSignal() { ::sigaction(Signal, &Previous, nullptr); }
  // A copy would restore the former action a second time, perhaps after another object had changed
  // it.
  TIgnoredSignal(const TIgnoredSignal&) = delete;
  TIgnoredSignal& operator=(const TIgnoredSignal&) = delete;

private:
  int Signal;
  struct sigaction Previous {};
};

// Starts the child by fork instead of posix_spawn, because the size limit has to be set inside the
// child, between its creation and the start of the program.
class CliCallerSetupTest : public CliTest {
protected:
  // Runs as Run does, but with the standard stream closed (none for -1) and the files the tool
  // writes limited to sizeLimit bytes.
  TCliResult RunStarted(const std::vector<std::string>& args, int closed, rlim_t sizeLimit) const {
    std::vector<std::string> arguments{BRELM_CLI_PATH}, environment{"LC_ALL=C.UTF-8"};
    arguments.insert(arguments.end(), args.begin(), args.end());
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view variable = *entry;
      if (!variable.starts_with("LANG=") && !variable.starts_with("LC_")) environment.emplace_back(variable);
    }
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string out = StandardOutput.string(), err = (Scratch / "stderr").string();
    // The argument and environment arrays are complete before the fork, so the child does little
    // more than system calls before execve. Allocating memory there could block on a lock that
    // some other thread held at the moment of the fork.
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int streams[] = {::open("/dev/null", O_RDONLY), ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                             ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
      for (int stream = 0; stream < 3; ++stream) {
        // When the test process itself lacks one of the standard streams, open may return the very
        // number wanted. Duplicating it onto itself would do nothing and the close after it would
        // then lose the stream, so it is left alone.
        if (streams[stream] == stream) continue;
        ::dup2(streams[stream], stream);
        ::close(streams[stream]);
      }
      // Closed only after all three streams are in place. Done earlier, the next open would have
      // taken the free number again.
      if (closed >= 0) ::close(closed);
      // Sets the soft and the hard limit alike, so the tool cannot raise it again. If the program
      // cannot be started, the child leaves with 127, as a shell reports it, without running the
      // test process's exit handlers.
      const rlimit limit{sizeLimit, sizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::execve(BRELM_CLI_PATH, argv.data(), envp.data());
      ::_exit(127);
    }
    TCliResult result;
    if (pid < 0) {
      ADD_FAILURE() << "cannot start " << BRELM_CLI_PATH << ": " << std::strerror(errno);
      return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Out = ReadFile(out);
    result.Err = ReadFile(err);
    return result;
  }

  // Hides the fixture's method of the same name and looks only at the scratch folder itself, not
  // at its subfolders.
  std::vector<std::string> TemporaryFilesLeft() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Scratch))
      if (entry.path().filename().string().starts_with(".brelm-unlock-")) left.push_back(entry.path().string());
    return left;
  }
};

TEST_F(CliCallerSetupTest, ClosedStandardStreamNeverTakesTheOutputsPlace) {
  struct Case {
    const char* name;
    int closed;
    std::vector<std::string> options;
  };
  // A newly opened file gets the lowest free descriptor. With one of the standard streams closed,
  // the output file could be given its number, and progress written to descriptor 2 would then
  // land among the lines of the output.
  const Case cases[] = {
      {"2>&-: the progress", STDERR_FILENO, {}},
      {">&-", STDOUT_FILENO, {}},
      {"<&-", STDIN_FILENO, {}},
  };
  const TCliResult expected = Run({"--quiet", BRELM_EXAMPLES_DIR "/results", Output.string()});
  ASSERT_EQ(expected.Status, 0) << expected.Err;
  const std::string expectedOutput = ReadFile(Output);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Output);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {BRELM_EXAMPLES_DIR "/results", Output.string()});
    const TCliResult result = RunStarted(args, c.closed, RLIM_INFINITY);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(ReadFile(Output), expectedOutput);
  }
}

TEST_F(CliCallerSetupTest, FileSizeLimitFailsTheRunAndLeavesTheOldOutput) {
  WriteFile(Results / "rep_1.html", ManyEvents());
  const std::string old = "a valuable older file\r\n";
  WriteFile(Output, old);
  // The limit is 64 << 10 = 65536 bytes. Writing past it raises SIGXFSZ, which by default ends the
  // process. Status 1 with the text for EFBIG therefore means that the tool saw the write fail and
  // handled it itself.
  const TCliResult result = RunStarted({"--quiet", Results.string(), Output.string()}, -1, 64 << 10);
  EXPECT_EQ(result.Status, 1) << result.Err;
  EXPECT_NE(result.Err.find(Output.string()), std::string::npos) << result.Err;
  EXPECT_NE(result.Err.find(std::strerror(EFBIG)), std::string::npos) << result.Err;
  EXPECT_EQ(ReadFile(Output), old);
  EXPECT_EQ(TemporaryFilesLeft(), std::vector<std::string>{});
}

TEST_F(CliCallerSetupTest, SignalsTheCallerIgnoresLeaveTheRunGoing) {
  // Ten files of 1 MiB keep the run busy when the signal comes. Their names are short and few, so
  // the progress fits into the pipe. A tool blocked there would not finish, since nothing reads
  // the pipe after the first status.
  for (int i = 0; i < 10; ++i) WriteFile(Results / ("rep_" + std::to_string(i) + ".html"), ManyEvents());
  const fs::path expectedOutput = Scratch / "expected.csv";
  const TCliResult expected = Run({"--quiet", "--jobs", "1", Results.string(), expectedOutput.string()});
  ASSERT_EQ(expected.Status, 0) << expected.Err;
  struct Case {
    const char* name;
    int signal;
    std::function<void(pid_t, int)> interrupt;
  };
  const Case cases[] = {
      {"nohup, then kill -HUP", SIGHUP, [](pid_t pid, int) { ::kill(pid, SIGHUP); }},
      {"trap '' INT, then Ctrl+C", SIGINT, [](pid_t pid, int) { ::kill(pid, SIGINT); }},
      {"SIGPIPE ignored, then the reader of the progress goes", SIGPIPE, [](pid_t, int progress) { ::close(progress); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Output, "a valuable older file\r\n");
    int status = -1;
    {
      // Must be a named object in its own block. It then lasts from before the child is started
      // until the child has ended, and is gone before the results are checked.
      const TIgnoredSignal ignored(c.signal);
      // An ignored signal is dropped when sent: once sent, it can no longer end the run.
      status = InterruptedRun(Results, Output, c.interrupt);
    }
    // Decoded in the same way as in Run, so 0 means a normal and successful exit. A run ended by
    // the signal would give at least 129.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), 0);
    EXPECT_EQ(ReadFile(Output), ReadFile(expectedOutput));
    EXPECT_EQ(TemporaryFilesLeft(), std::vector<std::string>{});
  }
}

} // namespace
