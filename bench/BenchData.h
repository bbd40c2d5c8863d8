// Inputs shared by the microbenchmarks, generated on first use and kept for the whole run:
// lines and tables in memory, result files in a temporary folder removed at exit.
#pragma once

#include <cstddef>
#include <string>

#include "CorpusGenerator.h"

struct TGeneratedLine {
  std::string Text;
  TCorpusStats Stats;
};

// One line of events of about the given length.
const TGeneratedLine& EventLine(std::size_t bytes);

struct TGeneratedCorpus {
  std::string Dir;
  TCorpusStats Stats;
};

// A corpus of fileCount files of about fileBytes each, in a folder of its own.
const TGeneratedCorpus& Corpus(int fileCount, std::size_t fileBytes);

// A folder for output files, removed at exit.
const std::string& ScratchDir();
