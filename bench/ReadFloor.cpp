// brelm-read-floor: reads every result file of a folder the way the engine does (the same file
// layer, buffers of the same size) on one thread or several, and does nothing with the bytes. Its
// time on one thread against several is what reading alone allows the CLI's ratio to reach on
// this machine: the copy out of the page cache scales with the memory, not with the cores.
#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdint>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "AnalysisRunUnit.h"
#include "FileSystem.h"
#include "FolderListing.h"
#include "LineReader.h"
#include "Paths.h"

namespace {

// Reads the files handed out by next until none is left; gives the bytes read.
std::uint64_t ReadFiles(const std::vector<std::string>& paths, std::atomic<std::size_t>& next) {
  std::vector<char> buffer;
  std::uint64_t total = 0;
  for (std::size_t i = next++; i < paths.size(); i = next++) {
    TFile file;
    if (!file.OpenForReading(paths[i])) {
      std::cerr << paths[i] << ": cannot open\n";
      continue;
    }
    buffer.resize(ReadBufferSizeFor(file));
    for (std::ptrdiff_t got; (got = file.Read(buffer.data(), buffer.size())) > 0;) total += static_cast<std::uint64_t>(got);
  }
  return total;
}

} // namespace

int main(int argc, char** argv) {
  CLI::App app{"Reads every result file of DIR and does nothing with the bytes.", "brelm-read-floor"};
  std::string dir;
  unsigned jobs = 1;
  app.add_option("DIR", dir, "Folder of result files")->required();
  app.add_option("--jobs", jobs, "Threads that read")->capture_default_str()->check(CLI::PositiveNumber);
  CLI11_PARSE(app, argc, argv);

  std::vector<std::string> names;
  TSystemError error = 0;
  if (!ListFolder(dir, names, error)) {
    std::cerr << dir << ": cannot list\n";
    return 1;
  }
  std::vector<std::string> paths;
  for (const std::string& name : names)
    if (IsResultFileName(name)) paths.push_back(JoinPath(dir, name));

  std::atomic<std::size_t> next{0};
  std::vector<std::uint64_t> totals(jobs);
  std::vector<std::thread> threads;
  for (unsigned j = 1; j < jobs; ++j) threads.emplace_back([&, j] { totals[j] = ReadFiles(paths, next); });
  totals[0] = ReadFiles(paths, next);
  for (std::thread& thread : threads) thread.join();
  std::uint64_t bytes = 0;
  for (const std::uint64_t total : totals) bytes += total;
  std::cout << "files=" << paths.size() << " bytes=" << bytes << '\n';
  return 0;
}
