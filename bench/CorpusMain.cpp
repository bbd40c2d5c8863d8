// brelm-corpus: writes a synthetic corpus of result files for the benchmarks and prints what it
// wrote as key=value pairs, which run-benchmarks.sh keeps beside the corpus.
#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <string>

#include "CorpusGenerator.h"

// Reads the options into a TCorpusOptions, has WriteCorpus generate the folder, and prints the
// totals on one line once every file is written.
int main(int argc, char** argv) {
  CLI::App app{"Writes deterministic synthetic result files (rep_*.html, CP932) into OUTPUT_DIR.", "brelm-corpus"};
  TCorpusOptions options;
  std::string dir;
  app.add_option("OUTPUT_DIR", dir, "Folder to write into (created when missing)")->required();
  app.add_option("--seed", options.Seed, "Seed of every random choice")->capture_default_str();
  // Zero and negative counts are refused while parsing, before a folder is created.
  app.add_option("--files", options.FileCount, "Number of files")->capture_default_str()->check(CLI::PositiveNumber);
  // The transformer turns the word into the enum value and rejects other words. The default text
  // for the help is given by hand, so it must be kept equal to the initial value of Shape.
  app.add_option("--shape", options.Shape, "dense: lines full of events; sparse: short narrative lines, 1 to 10 events a file; "
                 "many: as sparse, files of 20 to 40 kB")
      ->transform(CLI::CheckedTransformer(std::map<std::string, TCorpusShape>{{"dense", TCorpusShape::Dense},
                                                                             {"sparse", TCorpusShape::Sparse},
                                                                             {"many", TCorpusShape::Many}}))
      ->default_str("dense");
  app.add_option("--file-bytes", options.FileBytes, "Approximate size of each file (sparse: the largest size)")
      ->capture_default_str();
  app.add_option("--event-line-bytes", options.EventLineBytes,
                 "Approximate length of every line of events (0: a few kilobytes, varied)")
      ->capture_default_str();
  // The macro returns from main after a help request or a parse error, so nothing is written then.
  CLI11_PARSE(app, argc, argv);

  const TCorpusStats stats = WriteCorpus(dir, options);
  // DialogBench splits this text at spaces and looks for the field starting with events=, so keep
  // the keys and separators.
  std::cout << "files=" << stats.Files << " bytes=" << stats.Bytes << " events=" << stats.Events
            << " chest_lines=" << stats.ChestLines << " longest_line=" << stats.LongestLine << '\n';
  return 0;
}
