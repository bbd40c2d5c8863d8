// The desktop services of Windows: the default beep, the sound scheme's wave files played
// with PlaySound, and addresses opened by the shell. Each Windows executable that needs them
// installs one instance with SetDesktopServices for its lifetime.
#pragma once

#include "DesktopServices.h"

class TWindowsDesktopServices final : public TDesktopServices {
public:
  // MessageBeep(MB_OK): returns at once, the sound plays on.
  void Beep() override;
  // eventId is the sound file the user's sound scheme names; played to its end.
  void PlayEventSound(const std::string& eventId) override;
  // ShellExecute "OPEN" with SW_SHOW; the result is not looked at.
  void OpenAddress(const std::string& address) override;
  // ShellExecute "open" on the UTF-16 path, so that any user's folder name survives.
  bool OpenFile(const std::string& path) override;
};
