// A desktop that records what it was asked to do, in order, instead of beeping, playing sounds
// or opening addresses and files. It is installed for its lifetime.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "DesktopServices.h"

namespace fx {

class TRecordingDesktop final : public TDesktopServices {
public:
  TRecordingDesktop() { SetDesktopServices(this); }
  ~TRecordingDesktop() override { SetDesktopServices(nullptr); }
  TRecordingDesktop(const TRecordingDesktop&) = delete;
  TRecordingDesktop& operator=(const TRecordingDesktop&) = delete;

  void Beep() override { Calls << QStringLiteral("beep"); }
  void PlayEventSound(const std::string& eventId) override {
    Calls << QStringLiteral("sound ") + QString::fromStdString(eventId);
  }
  void OpenAddress(const std::string& address) override {
    Calls << QStringLiteral("open ") + QString::fromStdString(address);
  }
  bool OpenFile(const std::string& path) override {
    Calls << QStringLiteral("open file ") + QString::fromStdString(path);
    return true;
  }

  QStringList Calls;
};

} // namespace fx
