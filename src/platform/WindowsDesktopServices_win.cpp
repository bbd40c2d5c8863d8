#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

#include "WideText_win.h"
#include "WindowsDesktopServices_win.h"

void TWindowsDesktopServices::Beep() { MessageBeep(MB_OK); }

void TWindowsDesktopServices::PlayEventSound(const std::string& eventId) {
  // Synchronous; a name of no playable file, an empty one included, plays the system's
  // default event sound instead.
  PlaySoundA(eventId.c_str(), nullptr, SND_FILENAME);
}

void TWindowsDesktopServices::OpenAddress(const std::string& address) {
  ShellExecuteA(nullptr, "OPEN", address.c_str(), nullptr, nullptr, SW_SHOW);
}

bool TWindowsDesktopServices::OpenFile(const std::string& path) {
  // A value above 32 means the program was started (the function's documented convention).
  const auto started = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", NativeToWide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return started > 32;
}
