// A progress that records every call the run makes of it, in order, each as one text.
#pragma once

#include <string>
#include <vector>

#include "AnalysisRunUnit.h"

namespace fx {

class TRecordingProgress : public TAnalysisProgress {
public:
  void EnableControls(bool enabled) override {
    Calls.push_back(enabled ? "EnableControls(true)" : "EnableControls(false)");
  }
  void ShowStatus(const std::string& text) override { Calls.push_back("ShowStatus " + text); }
  void PumpMessages() override { Calls.push_back("PumpMessages"); }
  void PlayBeep() override { Calls.push_back("PlayBeep"); }

  std::vector<std::string> Calls;
};

} // namespace fx
