/*
 * Runs the unlock analysis over a small temporary result folder, with a cache and without one, and
 * compares output, progress calls and the count of files taken from the cache. The typical path is
 * a first run that fills the cache, a change to a file, an option or the cache itself, and a
 * second run that must match an uncached one byte for byte. Files have to age before a run, or
 * their entries are not kept. The later tests leave the analysis aside and work on the bytes:
 * encoding of an entry, parsing of a whole cache, look-up by name and the checksum.
 */
#include "ResultCacheUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "AnalysisRunUnit.h"
#include "BrelmErrors.h"
#include "DelimitedOutput.h"
#include "FolderListing.h"
#include "RecordingProgress.h"
#include "ResultFileFixtures.h"

namespace {

using fx::TEvent;
using fx::TRecordingProgress;

// Ends each given line with a newline, so an empty string becomes an empty line and is not
// dropped.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

const TEvent AliceOpens{.Name = std::string(fx::Alice)};
// The failed event, in contrast to the other two: it has a level and a trap, and its chance is
// given as empty.
const TEvent BobOpens{.Name = std::string(fx::Bob), .Level = "5", .Trap = std::string(fx::Pebbles), .Chance = "",
                      .Failed = true};
const TEvent CarolOpens{.Name = std::string(fx::Carol), .Chance = "40"};

// Only the name and the ENo vary. Two sections that differ in ENo by a digit, such as 10 and 19,
// therefore have the same size, which the same-size cases below rely on.
std::string Section(std::string_view name, std::string_view eno) {
  return fx::StatusSection("END01", name, eno, "15", "4", "30");
}

// A file's stamps come from a clock that may tick coarsely: what was just written is too
// recent to be kept, so each run waits until the files are old enough.
void LetStampsAge() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

// Sets the modification time alone. The other parts of a file's stamp, such as its Changed time,
// are not set here.
void SetTime(const std::string& path, std::filesystem::file_time_type time) {
  std::filesystem::last_write_time(fx::PathOf(path), time);
}

// A result folder with its own cache and output, and runs over it.
class TCachedFolder {
public:
  // The result folder is a child of Root, so a test can rename it or prepare a file beside it.
  // Output and cache go to folders of their own and never mix with the result files.
  TCachedFolder() {
    std::filesystem::create_directory(Root.Path() / "results");
    ResultDir = Root / "results";
    Options.ResultDir = ResultDir;
    Options.OutputFile = Out / "out.csv";
    Options.OutDate = true;
    Options.ColumnOrder = ColumnNames();
    // rep_2's first event has no status of its own and looks it up in rep_3.
    Put("rep_1.html", Lines({fx::DateLine("12", "3"), fx::EventText(AliceOpens), Section(fx::Alice, "10")}));
    Put("rep_2.html", Lines({fx::EventText(CarolOpens), fx::EventText(BobOpens), fx::InvitationLine("rep_3.html"),
                             Section(fx::Bob, "11")}));
    // Carol's status stands here and not in rep_2, so a change to this file also changes the
    // output for rep_2's first event.
    Put("rep_3.html", Lines({fx::EventText(BobOpens), Section(fx::Bob, "11"), Section(fx::Carol, "12")}));
  }

  // Goes by ResultDir at the time of the call, so after a test points ResultDir elsewhere it
  // writes to the new folder.
  void Put(std::string_view name, std::string_view content) { fx::WriteBytes(ResultDir + "/" + std::string(name), content); }
  std::string PathOf(std::string_view name) const { return ResultDir + "/" + std::string(name); }

  // A run with the cache, or without it: its output, its progress and the files it took from
  // the cache.
  struct TRun {
    std::string Output;
    std::vector<std::string> Calls;
    std::size_t FromCache = 0;
  };
  // Works on a copy of Options, because the cache folder and the pointer to the local counter hold
  // for this one run and must not stay behind in the fixture.
  TRun Run(bool cached) {
    TAnalysisOptions options = Options;
    // An empty cache folder is how a run is told to do without the cache.
    options.CacheFolder = cached ? Cache.Native() : std::string();
    TRun run;
    options.FilesFromCache = &run.FromCache;
    TRecordingProgress progress;
    RunAnalysis(options, progress);
    // The output is read into memory at once, since the next run writes to the same file.
    run.Output = fx::ReadBytes(options.OutputFile);
    run.Calls = std::move(progress.Calls);
    return run;
  }

  // A second run with the cache gives what a run without one gives.
  void ExpectSameAsWithoutCache(const TRun& cached) {
    // This run overwrites the output file, which does no harm as the cached run's bytes were
    // already taken into its TRun.
    const TCachedFolder::TRun uncached = Run(false);
    EXPECT_EQ(cached.Output, uncached.Output);
    // The progress calls must agree in text, number and order, so nobody watching a run can tell
    // that files came from the cache.
    EXPECT_EQ(cached.Calls, uncached.Calls);
    // Guards the comparison itself: if the second run used the cache too, equal outputs would
    // prove nothing.
    EXPECT_EQ(uncached.FromCache, 0u);
  }

  // Follows the current ResultDir. A test that needs the path of an earlier folder's cache has to
  // take it before it changes ResultDir.
  std::string CacheFile() const { return ResultCachePath(Cache.Native(), ResultDir); }

  // Counts what is in the folder now, so expectations stay right after a test adds or removes
  // files.
  std::size_t ResultFileCount() const {
    const std::vector<std::string> names = fx::NamesIn(ResultDir);
    return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [](const std::string& name) {
      return IsResultFileName(name);
    }));
  }

  fx::TTempDir Root, Out, Cache;
  // Held twice, here for the helpers and in Options for the runs. Both must be set together, or
  // files would be written to one folder and analysed in another.
  std::string ResultDir;
  TAnalysisOptions Options;
};

TEST(ResultCache, ASecondRunReadsOnlyWhatChangedAndGivesTheSameBytes) {
  struct Case {
    const char* name;
    std::function<void(TCachedFolder&)> change;
    // Counts files whose own entry was used. With three files, changing one leaves 2; adding one
    // leaves 3, as the new file is read and the old ones are not.
    std::size_t fromCache; // of the second run
  };
  // The counts fall into two kinds. A changed result file costs only its own entry, giving 2,
  // while a cache that is damaged or belongs to another folder is dropped entirely, giving 0.
  const Case cases[] = {
      {"nothing changed", [](TCachedFolder&) {}, 3},
      {"a file added",
       [](TCachedFolder& t) { t.Put("rep_0.html", Lines({fx::EventText(CarolOpens), Section(fx::Carol, "9")})); }, 3},
      {"a file removed", [](TCachedFolder& t) { std::filesystem::remove(fx::PathOf(t.PathOf("rep_1.html"))); }, 2},
      {"a file changed with the same size",
       [](TCachedFolder& t) {
         // Only the date's last digit differs, 3 against 4, so the size cannot give the change
         // away and the times must.
         t.Put("rep_1.html", Lines({fx::DateLine("12", "4"), fx::EventText(AliceOpens), Section(fx::Alice, "10")}));
       },
       2},
      {"a file changed within the same second, its time set back",
       [](TCachedFolder& t) {
         const std::string path = t.PathOf("rep_1.html");
         // Has to be read before the file is rewritten, as it is the old time that is put back
         // afterwards.
         const auto time = std::filesystem::last_write_time(fx::PathOf(path));
         // ENo 10 becomes 19: the same size, and soon the same modification time. What is left to
         // reveal the change is the rest of the stamp, such as the Changed time.
         t.Put("rep_1.html", Lines({fx::DateLine("12", "3"), fx::EventText(AliceOpens), Section(fx::Alice, "19")}));
         SetTime(path, time);
       },
       2},
      {"the linked file changed",
       [](TCachedFolder& t) {
         // Carol's ENo goes from 12 to 77. rep_3 is read again while rep_2 still comes from the
         // cache, yet rep_2's event must show 77, so a linked status cannot simply be reused with
         // its entry.
         t.Put("rep_3.html", Lines({fx::EventText(BobOpens), Section(fx::Bob, "11"), Section(fx::Carol, "77")}));
       },
       2},
      {"the linked file removed", [](TCachedFolder& t) { std::filesystem::remove(fx::PathOf(t.PathOf("rep_3.html"))); },
       2},
      {"options changed",
       [](TCachedFolder& t) {
         // All of these shape only how the output is written. The three files still come from the
         // cache, so entries must not depend on them.
         t.Options.CommaSeparated = false;
         t.Options.QuoteChar = '\'';
         t.Options.OutDate = false;
         t.Options.OutHeader = true;
         t.Options.Encoding = TOutputEncoding::Utf8WithMark;
         std::reverse(t.Options.ColumnOrder.begin(), t.Options.ColumnOrder.end());
       },
       3},
      {"the cache truncated",
       [](TCachedFolder& t) {
         // One byte less cuts into the checksum at the end, so no entry is used even though the
         // entries themselves are untouched.
         std::filesystem::resize_file(fx::PathOf(t.CacheFile()), std::filesystem::file_size(fx::PathOf(t.CacheFile())) - 1);
       },
       0},
      {"a cache of another version",
       [](TCachedFolder& t) {
         std::string bytes = fx::ReadBytes(t.CacheFile());
         const std::size_t version = bytes.find("brelm-unlock ");
         // An ASSERT in a lambda leaves only the lambda. The test would go on, but is already
         // marked as failed.
         ASSERT_NE(version, std::string::npos);
         // The searched text is 13 characters long, so this is the first character after it.
         // Flipping its lowest bit turns a digit into its neighbour, for example 2 into 3.
         bytes[version + 13] ^= 1;
         fx::WriteBytes(t.CacheFile(), bytes);
       },
       0},
      {"a cache with a bad byte",
       [](TCachedFolder& t) {
         std::string bytes = fx::ReadBytes(t.CacheFile());
         // One flipped bit somewhere in the middle must cost the whole cache and not just the
         // entry it falls in, hence 0 and not 2.
         bytes[bytes.size() / 2] ^= 0x20;
         fx::WriteBytes(t.CacheFile(), bytes);
       },
       0},
      {"the folder renamed",
       [](TCachedFolder& t) {
         const std::string renamed = t.Root / "renamed";
         std::filesystem::rename(fx::PathOf(t.ResultDir), fx::PathOf(renamed));
         // The runs and CacheFile() both go by the new path from here on. The cache header
         // includes the folder's path, so the one made under the old name does not serve.
         t.ResultDir = t.Options.ResultDir = renamed;
       },
       0},
      {"a file replaced by another of the same name, size and time",
       [](TCachedFolder& t) {
         // The replacement is prepared outside the result folder, so the folder never holds an
         // extra file, and within Root, so that the rename can simply put it in place.
         const std::string path = t.PathOf("rep_1.html"), other = t.Root / "other.html";
         const auto time = std::filesystem::last_write_time(fx::PathOf(path));
         fx::WriteBytes(other, Lines({fx::DateLine("12", "3"), fx::EventText(AliceOpens), Section(fx::Alice, "19")}));
         // The time is set before the rename, so the file arrives with the old name, size and
         // modification time. Its identity is among the things that still differ.
         SetTime(other, time);
         std::filesystem::rename(fx::PathOf(other), fx::PathOf(path));
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCachedFolder t;
    // Without this wait the files would be too recent to be kept, and the second run would find
    // fewer entries than the case expects.
    LetStampsAge();
    const TCachedFolder::TRun first = t.Run(true);
    EXPECT_EQ(first.FromCache, 0u);
    ASSERT_TRUE(std::filesystem::exists(fx::PathOf(t.CacheFile())));

    c.change(t);
    // The second wait lets the changed files be kept as well, which the third run's count below
    // depends on.
    LetStampsAge();
    const TCachedFolder::TRun second = t.Run(true);
    EXPECT_EQ(second.FromCache, c.fromCache);
    t.ExpectSameAsWithoutCache(second);

    // The cache that the second run left is whole: a third run takes every file from it.
    const TCachedFolder::TRun third = t.Run(true);
    EXPECT_EQ(third.FromCache, t.ResultFileCount());
    EXPECT_EQ(third.Output, second.Output);
  }
}

// Many files, stamped on several threads in pieces, and an entry larger than the pieces the
// cache is written in: the files are taken from the cache all the same, and a file added
// before them all makes the whole cache be written anew.
TEST(ResultCache, ManyFilesOnSeveralThreadsAndALargeEntry) {
  for (const unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    TCachedFolder t;
    t.Options.Jobs = jobs;
    // Makes 690 files, 10 to 699. Those divisible by 7, from 14 to 693, are 98 files that link to
    // rep_3; the others carry their own status for Alice.
    for (int i = 10; i < 700; ++i) {
      const bool links = i % 7 == 0; // its first event looks its status up in rep_3
      t.Put("rep_" + std::to_string(i) + ".html",
            Lines({fx::EventText(links ? BobOpens : AliceOpens), links ? fx::InvitationLine("rep_3.html") : "",
                   links ? "" : Section(fx::Alice, std::to_string(i))}));
    }
    std::string many;
    for (int i = 0; i < 10000; ++i) many += fx::EventText(i % 2 == 0 ? AliceOpens : CarolOpens) + "\n";
    // Both names that occur in the events get a section in the file itself, so this large entry
    // needs no link.
    t.Put("rep_5.html", many + Section(fx::Alice, "5") + Section(fx::Carol, "6"));
    LetStampsAge();
    t.Run(true);
    const std::string bytes = fx::ReadBytes(t.CacheFile());
    TFileIdentity folder;
    TSystemError error = 0;
    ASSERT_TRUE(IdentifyFile(t.ResultDir, folder, error));
    TCacheIndex index;
    // Reads the cache as a run would: the header is built from the full path and the identity of
    // the folder, and a cache with another header is refused.
    ASSERT_TRUE(ParseCacheFile(bytes, CacheHeader(FullFolderPath(t.ResultDir), folder), index));
    // Makes sure the entry really exceeds 262144 bytes; otherwise the test would pass without
    // touching the large case.
    ASSERT_GT(index.Find("rep_5.html").size(), 256u << 10);

    const TCachedFolder::TRun unchanged = t.Run(true);
    EXPECT_EQ(unchanged.FromCache, t.ResultFileCount());
    t.ExpectSameAsWithoutCache(unchanged);

    t.Put("rep_0.html", Lines({fx::EventText(CarolOpens), Section(fx::Carol, "9")}));
    LetStampsAge();
    const TCachedFolder::TRun added = t.Run(true);
    // Everything but the new rep_0 comes from the cache, although its entry now belongs in front
    // of the others.
    EXPECT_EQ(added.FromCache, t.ResultFileCount() - 1);
    t.ExpectSameAsWithoutCache(added);
    EXPECT_EQ(t.Run(true).FromCache, t.ResultFileCount());
  }
}

TEST(ResultCache, AFileChangedTooCloseToTheRunsStartIsNotKept) {
  struct Case {
    const char* name;
    // A negative value lies after the start: -5 ms + 3 ns gives a stamp 4999997 ns later than it.
    // The few odd nanoseconds keep a time from looking like one of a coarse clock.
    std::int64_t modifiedBefore, changedBefore; // nanoseconds before the run's start
    bool recent;
  };
  constexpr std::int64_t Ms = 1'000'000;
  // One recent time of the two is enough. For fine times the limit lies at about 100 ms; stamps on
  // whole seconds need a longer distance, as 1 s before the start still counts as recent and 3 s
  // does not.
  const Case cases[] = {
      {"both long before", 500 * Ms + 1, 500 * Ms + 7, false},
      {"just past the fine tick", 100 * Ms + 1, 100 * Ms + 3, false},
      {"changed within the fine tick", 500 * Ms + 1, 99 * Ms + 3, true},
      {"modified within the fine tick", 99 * Ms + 1, 500 * Ms + 3, true},
      {"changed after the start", 500 * Ms + 1, -5 * Ms + 3, true},
      {"whole seconds, 1 s before", 1000 * Ms, 1000 * Ms, true},
      {"whole seconds, 3 s before", 3000 * Ms, 3000 * Ms, false},
  };
  fx::TTempDir results, cache;
  constexpr std::int64_t RunStart = 1'700'000'000'000'000'000; // on a whole second
  // The start is passed in, so the outcome does not depend on the real clock or on how fast the
  // test runs.
  const TResultCache resultCache(cache.Native(), results.Native(), RunStart);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFileStamp stamp;
    stamp.Modified = RunStart - c.modifiedBefore;
    stamp.Changed = RunStart - c.changedBefore;
    EXPECT_EQ(resultCache.IsRecent(stamp), c.recent);
  }
}

TEST(ResultCache, ARunWithoutTheCacheWritesNone) {
  TCachedFolder t;
  LetStampsAge();
  t.Run(false);
  EXPECT_TRUE(fx::NamesIn(t.Cache.Native()).empty());
}

TEST(ResultCache, AFailedOrRefusedRunWritesNoCache) {
  struct Case {
    const char* name;
    std::function<void(TCachedFolder&)> spoil;
  };
  const Case cases[] = {
      {"a chest level that is no integer",
       [](TCachedFolder& t) {
         TEvent broken = AliceOpens;
         broken.Level = "x";
         t.Put("rep_4.html", fx::EventText(broken));
       }},
      {"an output that is a result file", [](TCachedFolder& t) { t.Options.OutputFile = t.PathOf("rep_1.html"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCachedFolder t;
    c.spoil(t);
    LetStampsAge();
    // Copied after spoil, which may have changed t.Options. Run() is not used because the analysis
    // throws here.
    TAnalysisOptions options = t.Options;
    options.CacheFolder = t.Cache.Native();
    TRecordingProgress progress;
    EXPECT_THROW(RunAnalysis(options, progress), EBrelmError);
    // The folder must be quite empty: neither a cache nor a half-written file may remain from a
    // run that threw.
    EXPECT_TRUE(fx::NamesIn(t.Cache.Native()).empty());
  }
}

TEST(ResultCache, TwoRunsAtOnceLeaveOneWholeCache) {
  TCachedFolder t;
  LetStampsAge();
  std::vector<std::thread> runs;
  for (const char* output : {"a.csv", "b.csv"}) {
    TAnalysisOptions options = t.Options;
    // The two runs share the result folder and the cache folder, but not the output, so the cache
    // is what they compete for.
    options.OutputFile = t.Out / output;
    options.CacheFolder = t.Cache.Native();
    // The options are captured by value, as the loop's variable is gone before the thread has
    // finished with it.
    runs.emplace_back([options] {
      TRecordingProgress progress;
      RunAnalysis(options, progress);
    });
  }
  for (std::thread& run : runs) run.join();
  // A single file means that neither run left anything of its own beside the finished cache.
  EXPECT_EQ(fx::NamesIn(t.Cache.Native()).size(), 1u);
  EXPECT_EQ(t.Run(true).FromCache, 3u);
}

TEST(ResultCache, ForgettingRemovesOnlyTheCachesOfFoldersThatAreGone) {
  TCachedFolder t;
  LetStampsAge();
  t.Run(true);
  // Taken now, because CacheFile() will name the other folder's cache once ResultDir is changed
  // below.
  const std::string kept = t.CacheFile();
  fx::TTempDir other;
  t.ResultDir = t.Options.ResultDir = other.Native();
  // A folder without result files gets a cache too, which makes the second of the three files
  // counted below.
  t.Run(true);
  fx::WriteBytes(t.Cache / "folder-0000000000000000.cache", "not a cache");
  EXPECT_EQ(fx::NamesIn(t.Cache.Native()).size(), 3u);

  // Both result folders still exist, so their caches stay and the count is 1. Once the other
  // folder is removed, the next call takes its cache as well.
  EXPECT_EQ(ForgetResultCaches(t.Cache.Native()), 1u); // the file that is no cache
  std::filesystem::remove_all(other.Path());
  EXPECT_EQ(ForgetResultCaches(t.Cache.Native()), 1u);
  EXPECT_EQ(fx::NamesIn(t.Cache.Native()), std::vector<std::string>{fx::NativeOf(fx::PathOf(kept).filename())});
}

TEST(ResultCacheFormat, AnEntryReadsBackAsItWasWritten) {
  // The values go to the edges on purpose: a negative level, the largest and smallest 32-bit
  // numbers, and fields left at their defaults must all survive.
  TUnlockAnalysisList records(2);
  records[0].CharaName = std::string(fx::Alice);
  records[0].BoxLevel = -3;
  records[0].TrapType = std::string(fx::Needle);
  records[0].Probability = PredictionHitProbability;
  records[0].Unlocked = true;
  records[0].Contents = std::string(fx::Herb);
  records[0].Year = 12;
  records[0].Month = 3;
  records[0].ENo = LinkedStatusENo;
  records[0].LinkFile = "rep_3.html";
  records[1].Level = INT32_MAX;
  records[1].TrapLevel = INT32_MIN;
  records[1].Dexterity = 7;
  // A negative time and the largest 64-bit number in the identity show that neither sign nor high
  // bits are lost.
  const TFileStamp stamp{123456, -5, 1'700'000'000'123'456'789, {UINT64_MAX, 42}};
  TCachedLink link;
  link.State = TCachedLink::TState::Stamped;
  link.Stamp = {1, 2, 3, {4, 5}};
  link.Found = true;
  link.Status = {9, std::string(fx::Alice), 1, 2, 3};

  const std::string bytes = EncodeCachedFile("rep_2.html", stamp, records, link);
  TCachedFile file;
  ASSERT_TRUE(DecodeCachedFile(bytes, file));
  EXPECT_EQ(file.Name, "rep_2.html");
  EXPECT_EQ(file.Stamp, stamp);
  // Encoding the decoded entry again compares all encoded fields at once. A field that the encoder
  // left out would go unnoticed by this, so a few are also compared directly below.
  EXPECT_EQ(EncodeCachedFile(file.Name, file.Stamp, file.Records, file.Link), bytes);
  EXPECT_EQ(file.Records[0].CharaName, records[0].CharaName);
  EXPECT_EQ(file.Records[0].LinkFile, "rep_3.html");
  EXPECT_EQ(file.Records[1].TrapLevel, INT32_MIN);
  EXPECT_EQ(file.Link.Status.Name, link.Status.Name);

  // No shorter or longer run of bytes is an entry.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(DecodeCachedFile(std::string_view(bytes).substr(0, size), file));
  }
  EXPECT_FALSE(DecodeCachedFile(bytes + '\0', file));
}

// A whole cache file under header: an entry with no events for each name, the end, the checksum.
std::string WholeCache(const std::string& header, const std::vector<std::string>& names) {
  std::string body = header;
  for (const std::string& name : names) {
    const std::string entry = EncodeCachedFile(name, {}, {}, {});
    // The length takes a single byte here, so this helper suits only entries with short names and
    // no events.
    body += static_cast<char>(entry.size()) + entry;
  }
  // A length of zero stands where the next entry's would, and marks the end of the entries.
  body += '\0';
  TCacheChecksum checksum;
  // Covers everything before it, the header and the end mark included.
  checksum.Add(body);
  // Appends the 64-bit value lowest byte first: 0x0102 would give 02, 01 and then six zeros.
  for (std::uint64_t value = checksum.Value(), i = 0; i < 8; ++i, value >>= 8) body += static_cast<char>(value & 0xFF);
  return body;
}

TEST(ResultCacheFormat, OnlyAWholeCacheOfTheFolderIsRead) {
  const std::string header = CacheHeader("/results", {1, 2});
  const std::string whole = WholeCache(header, {"rep_1.html", "rep_2.html"});

  TCacheIndex index;
  ASSERT_TRUE(ParseCacheFile(whole, header, index));
  EXPECT_EQ(index.Count, 2u);
  EXPECT_FALSE(index.Find("rep_2.html").empty());
  EXPECT_TRUE(index.Find("rep_3.html").empty());

  EXPECT_FALSE(ParseCacheFile(whole, CacheHeader("/results", {1, 3}), index)) << "another folder, same path";
  EXPECT_FALSE(ParseCacheFile(whole, CacheHeader("/other", {1, 2}), index)) << "another path";
  for (std::size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(ParseCacheFile(std::string_view(whole).substr(0, size), header, index));
  }
  // Covers each byte in turn, the stored checksum's own eight included, so no part of the file can
  // change unnoticed.
  for (std::size_t at = 0; at < whole.size(); ++at) {
    SCOPED_TRACE(at);
    std::string spoiled = whole;
    spoiled[at] ^= 0x01;
    EXPECT_FALSE(ParseCacheFile(spoiled, header, index));
  }
}

// Entries far smaller than the table is first sized for, so that it doubles again and again as
// they are read: each is found by its name, and a name given twice makes no cache.
TEST(ResultCacheFormat, AnIndexOfManySmallEntriesFindsEachOfThem) {
  const std::string header = CacheHeader("/results", {1, 2});
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("rep_" + std::to_string(i) + ".html");
  const std::string bytes = WholeCache(header, names);
  TCacheIndex index;
  ASSERT_TRUE(ParseCacheFile(bytes, header, index));
  EXPECT_EQ(index.Count, names.size());
  // The table may be at most four fifths full: 3000 entries need at least 3750 slots. Free slots
  // are what lets a search for an unknown name come to an end.
  EXPECT_LE(index.Count * 5, index.Slots.size() * 4);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TCachedFile file;
    ASSERT_TRUE(DecodeCachedFile(index.Find(name), file));
    EXPECT_EQ(file.Name, name);
  }
  EXPECT_TRUE(index.Find("rep_3000.html").empty());

  // The name is already there from the loop. Header and checksum are valid for this cache too, so
  // the repeated name is the one reason to refuse it.
  names.push_back("rep_17.html");
  EXPECT_FALSE(ParseCacheFile(WholeCache(header, names), header, index)) << "one name, two entries";
}

// A look-up that starts from the entry before finds what one from nothing finds: the entry that
// follows when it is the name's, else the one the table gives, and nothing past the last.
TEST(ResultCacheFormat, ALookUpFromThePreviousEntryFindsWhatTheTableFinds) {
  const std::string header = CacheHeader("/results", {1, 2});
  TCacheIndex index;
  const std::string bytes = WholeCache(header, {"rep_1.html", "rep_2.html", "rep_3.html"});
  ASSERT_TRUE(ParseCacheFile(bytes, header, index));
  const std::uint32_t first = index.PlaceOf("rep_1.html"), second = index.PlaceOf("rep_2.html"),
                      third = index.PlaceOf("rep_3.html");
  // Place 0 means "not found", so no entry may have it; the expected zeros below depend on this.
  ASSERT_TRUE(first != 0 && second != 0 && third != 0);
  const struct {
    const char* Name;
    // Both are places in the index as PlaceOf returns them, not positions counted from the first
    // entry.
    std::uint32_t Previous, Expected;
  } cases[] = {
      {"rep_2.html", first, second}, // the next entry
      {"rep_3.html", second, third},
      {"rep_3.html", first, third},  // one entry further: the table
      {"rep_1.html", third, first},  // the last entry has no next one
      {"rep_4.html", third, 0},
      {"rep_4.html", second, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " after " + std::to_string(c.Previous));
    EXPECT_EQ(index.PlaceOf(c.Name, c.Previous), c.Expected);
  }
}

// Longer than two of the checksum's strides, and not a whole number of them.
const std::string ChecksummedBytes = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789";

std::uint64_t ChecksumOf(std::string_view bytes) {
  TCacheChecksum checksum;
  checksum.Add(bytes);
  return checksum.Value();
}

TEST(ResultCacheFormat, TheChecksumOfPiecesIsTheChecksumOfTheWhole) {
  const std::string& bytes = ChecksummedBytes;
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    // Starting at cut makes the middle piece empty at first, then 7, 14 and more bytes long. Empty
    // pieces and cuts inside a stride must not alter the result.
    for (std::size_t second = cut; second <= bytes.size(); second += 7) {
      SCOPED_TRACE(std::to_string(cut) + ", " + std::to_string(second));
      TCacheChecksum pieces;
      pieces.Add(std::string_view(bytes).substr(0, cut));
      pieces.Add(std::string_view(bytes).substr(cut, second - cut));
      pieces.Add(std::string_view(bytes).substr(second));
      EXPECT_EQ(pieces.Value(), ChecksumOf(bytes));
    }
  }
}

TEST(ResultCacheFormat, TheChecksumChangesWithAnyByteOrTheLength) {
  const std::uint64_t whole = ChecksumOf(ChecksummedBytes);
  for (std::size_t at = 0; at < ChecksummedBytes.size(); ++at) {
    SCOPED_TRACE(at);
    std::string changed = ChecksummedBytes;
    // Flips the lowest bit alone, the smallest change a byte can have, for example 0 to 1 in the
    // first place.
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    EXPECT_NE(ChecksumOf(changed), whole);
  }
  // Zeros where the last stride is padded with zeros.
  EXPECT_NE(ChecksumOf(ChecksummedBytes + std::string(1, '\0')), whole);
  EXPECT_NE(ChecksumOf(std::string_view(ChecksummedBytes).substr(0, ChecksummedBytes.size() - 1)), whole);
  // Nothing and a single zero byte could look the same after padding, so the length has to count
  // in the checksum.
  EXPECT_NE(ChecksumOf(""), ChecksumOf(std::string(1, '\0')));
}

} // namespace
