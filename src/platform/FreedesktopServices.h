// The desktop services of a freedesktop.org desktop: sounds from the user's XDG sound theme
// through libcanberra, addresses opened with xdg-open. Kept out of brelm_platform so that the
// engine and its tests never link a sound library; each executable installs one instance
// with SetDesktopServices for its lifetime.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "DesktopServices.h"

// What the services need of a sound system: libcanberra unless a test gives another. A sound is
// named by the id it was started with.
class TSoundSystem {
public:
  virtual ~TSoundSystem() = default;
  // Starts the theme event's sound; false when it cannot be played.
  virtual bool Start(std::uint32_t id, const std::string& eventId, const char* cacheControl) = 0;
  // False once the sound has ended, or when that cannot be told.
  virtual bool Playing(std::uint32_t id) = 0;
  virtual void Cancel(std::uint32_t id) = 0;
};

class TFreedesktopServices final : public TDesktopServices {
public:
  // The longest an event sound is waited for: a sound that never reports its end must not
  // freeze the window for good.
  static constexpr std::chrono::milliseconds LongestSound{10'000};

  explicit TFreedesktopServices(std::unique_ptr<TSoundSystem> sounds = nullptr,
                                std::chrono::milliseconds longestSound = LongestSound);
  ~TFreedesktopServices() override;
  TFreedesktopServices(const TFreedesktopServices&) = delete;
  TFreedesktopServices& operator=(const TFreedesktopServices&) = delete;

  // Starts the theme's "bell" event and returns at once, as the system beep does; a BEL written
  // to the controlling terminal when no sound can be played.
  void Beep() override;
  // Plays the event's sound and waits for its end, for longestSound at most; then it is cut off.
  void PlayEventSound(const std::string& eventId) override;
  // Runs xdg-open with address as its only argument, never through a shell, and does not wait
  // for it: xdg-open may run the browser in the foreground.
  void OpenAddress(const std::string& address) override;
  // xdg-open takes a path as it takes an address.
  bool OpenFile(const std::string& path) override;

private:
  std::unique_ptr<TSoundSystem> Sounds;
  std::chrono::milliseconds LongestWait;
};
