// The desktop services of a freedesktop.org desktop: sounds from the user's XDG sound theme
// through libcanberra, addresses opened with xdg-open. Kept out of brelm_platform so that the
// engine and its tests never link a sound library; each executable installs one instance
// with SetDesktopServices for its lifetime.
#pragma once

#include "DesktopServices.h"

struct ca_context;

class TFreedesktopServices final : public TDesktopServices {
public:
  TFreedesktopServices();
  ~TFreedesktopServices() override;
  TFreedesktopServices(const TFreedesktopServices&) = delete;
  TFreedesktopServices& operator=(const TFreedesktopServices&) = delete;

  // The theme's "bell" event, or a BEL written to the controlling terminal when no sound can
  // be played.
  void Beep() override;
  void PlayEventSound(const std::string& eventId) override;
  // Runs xdg-open with address as its only argument, never through a shell, and does not wait
  // for it: xdg-open may run the browser in the foreground.
  void OpenAddress(const std::string& address) override;

private:
  // Plays the event's sound and waits for its end; false when it could not be started.
  bool PlayToEnd(const std::string& eventId, const char* cacheControl);

  ca_context* Context = nullptr; // nullptr when libcanberra could not start; sounds then fail
};
