// A progress that does nothing: the run alone, as the benchmarks time it.
#pragma once

#include <string>

#include "AnalysisRunUnit.h"

class TNoProgress final : public TAnalysisProgress {
public:
  void EnableControls(bool) override {}
  void ShowStatus(const std::string&) override {}
  void PumpMessages() override {}
  void PlayBeep() override {}
};
