#include "FreedesktopServices.h"

#include <canberra.h>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char ApplicationId[] = "brelm-unlock";
constexpr std::uint32_t PlaybackId = 1;

// How often a playing sound is looked at. libcanberra's end-of-sound callback does not suit a
// wait on the stack: its ALSA backend may call it a second time, from ca_context_destroy,
// after the wait has ended.
constexpr auto PollInterval = std::chrono::milliseconds(20);

} // namespace

TFreedesktopServices::TFreedesktopServices() {
  if (ca_context_create(&Context) != CA_SUCCESS) {
    Context = nullptr;
    return;
  }
  ca_context_change_props(Context, CA_PROP_APPLICATION_NAME, ApplicationId, CA_PROP_APPLICATION_ID,
                          ApplicationId, nullptr);
}

TFreedesktopServices::~TFreedesktopServices() {
  if (Context != nullptr) ca_context_destroy(Context);
}

void TFreedesktopServices::Beep() {
  if (PlayToEnd("bell", "permanent")) return;
  const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return;
  [[maybe_unused]] const ssize_t written = write(terminal, "\a", 1);
  close(terminal);
}

void TFreedesktopServices::PlayEventSound(const std::string& eventId) {
  if (!PlayToEnd(eventId, "volatile")) Beep();
}

void TFreedesktopServices::OpenAddress(const std::string& address) {
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return;
  // Reap the child whenever it ends, without holding up the caller.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
}

bool TFreedesktopServices::PlayToEnd(const std::string& eventId, const char* cacheControl) {
  if (Context == nullptr || eventId.empty()) return false;
  ca_proplist* properties = nullptr;
  if (ca_proplist_create(&properties) != CA_SUCCESS) return false;
  ca_proplist_sets(properties, CA_PROP_EVENT_ID, eventId.c_str());
  ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, cacheControl);

  const int started = ca_context_play_full(Context, PlaybackId, properties, nullptr, nullptr);
  ca_proplist_destroy(properties);
  if (started != CA_SUCCESS) return false;
  int playing = 1;
  while (ca_context_playing(Context, PlaybackId, &playing) == CA_SUCCESS && playing != 0)
    std::this_thread::sleep_for(PollInterval);
  return true;
}
