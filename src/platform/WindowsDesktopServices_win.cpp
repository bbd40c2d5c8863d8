#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

#include "WindowsDesktopServices_win.h"

void TWindowsDesktopServices::Beep() { MessageBeep(MB_OK); }

void TWindowsDesktopServices::PlayEventSound(const std::string& eventId) {
  // The registry's text is in the ANSI code page, as PlaySoundA takes it.
  if (eventId.empty() || !PlaySoundA(eventId.c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT)) Beep();
}

void TWindowsDesktopServices::OpenAddress(const std::string& address) {
  ShellExecuteA(nullptr, "OPEN", address.c_str(), nullptr, nullptr, SW_SHOW);
}
