// The desktop's sound, beep and web-address services, behind one interface so that the front
// ends use the real desktop and tests record what would have happened, in order.
#pragma once

#include <string>

class TDesktopServices {
public:
  virtual ~TDesktopServices() = default;
  // The system's default beep.
  virtual void Beep() = 0;
  // Plays the sound theme event synchronously, to its end; the default beep when nothing
  // playable is found.
  virtual void PlayEventSound(const std::string& eventId) = 0;
  // Opens address with the desktop's handler; the result is not looked at.
  virtual void OpenAddress(const std::string& address) = 0;
  // Opens the file at the absolute native path with the desktop's program for its type; false
  // when no program could be started for it.
  virtual bool OpenFile(const std::string& path) = 0;
};

// The services in use. Until an executable installs the real desktop (SetDesktopServices),
// they do nothing.
TDesktopServices& DesktopServices();
// nullptr restores the silent default.
void SetDesktopServices(TDesktopServices* services);
