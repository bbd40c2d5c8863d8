// A desktop that records what it was asked to do, in order, instead of beeping, playing sounds
// or opening addresses and files. It is installed for its lifetime.
#pragma once

#include <string>
#include <vector>

#include "DesktopServices.h"

namespace fx {

class TPlainRecordingDesktop final : public TDesktopServices {
public:
  TPlainRecordingDesktop() { SetDesktopServices(this); }
  ~TPlainRecordingDesktop() override { SetDesktopServices(nullptr); }
  TPlainRecordingDesktop(const TPlainRecordingDesktop&) = delete;
  TPlainRecordingDesktop& operator=(const TPlainRecordingDesktop&) = delete;

  void Beep() override { Calls.push_back("beep"); }
  void PlayEventSound(const std::string& eventId) override { Calls.push_back("sound " + eventId); }
  void OpenAddress(const std::string& address) override { Calls.push_back("open " + address); }
  bool OpenFile(const std::string& path) override {
    Calls.push_back("open file " + path);
    Files.push_back(path);
    return OpensFiles;
  }

  std::vector<std::string> Calls;
  std::vector<std::string> Files; // the paths of the files opened
  bool OpensFiles = true;         // whether a program is found for them
};

} // namespace fx
