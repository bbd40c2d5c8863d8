#include "FreedesktopServices.h"

#include <canberra.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char ApplicationId[] = "brelm-unlock";
constexpr std::uint32_t BellId = 1;
constexpr std::uint32_t EventSoundId = 2;

// How often a playing sound is looked at. libcanberra's end-of-sound callback does not suit a
// wait on the stack: its ALSA backend may call it a second time, from ca_context_destroy,
// after the wait has ended.
constexpr auto PollInterval = std::chrono::milliseconds(20);

class TCanberra final : public TSoundSystem {
public:
  TCanberra() {
    if (ca_context_create(&Context) != CA_SUCCESS) {
      Context = nullptr;
      return;
    }
    ca_context_change_props(Context, CA_PROP_APPLICATION_NAME, ApplicationId, CA_PROP_APPLICATION_ID,
                            ApplicationId, nullptr);
  }
  ~TCanberra() override {
    if (Context != nullptr) ca_context_destroy(Context);
  }
  TCanberra(const TCanberra&) = delete;
  TCanberra& operator=(const TCanberra&) = delete;

  bool Start(std::uint32_t id, const std::string& eventId, const char* cacheControl) override {
    if (Context == nullptr || eventId.empty()) return false;
    ca_proplist* properties = nullptr;
    if (ca_proplist_create(&properties) != CA_SUCCESS) return false;
    ca_proplist_sets(properties, CA_PROP_EVENT_ID, eventId.c_str());
    ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, cacheControl);
    const int started = ca_context_play_full(Context, id, properties, nullptr, nullptr);
    ca_proplist_destroy(properties);
    return started == CA_SUCCESS;
  }

  bool Playing(std::uint32_t id) override {
    int playing = 0;
    return Context != nullptr && ca_context_playing(Context, id, &playing) == CA_SUCCESS && playing != 0;
  }

  void Cancel(std::uint32_t id) override {
    if (Context != nullptr) ca_context_cancel(Context, id);
  }

private:
  ca_context* Context = nullptr; // nullptr when libcanberra could not start; sounds then fail
};

} // namespace

TFreedesktopServices::TFreedesktopServices(std::unique_ptr<TSoundSystem> sounds, std::chrono::milliseconds longestSound)
    : Sounds(sounds != nullptr ? std::move(sounds) : std::make_unique<TCanberra>()), LongestWait(longestSound) {}

TFreedesktopServices::~TFreedesktopServices() = default;

void TFreedesktopServices::Beep() {
  if (Sounds->Start(BellId, "bell", "permanent")) return;
  const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return;
  [[maybe_unused]] const ssize_t written = write(terminal, "\a", 1);
  close(terminal);
}

void TFreedesktopServices::PlayEventSound(const std::string& eventId) {
  if (!Sounds->Start(EventSoundId, eventId, "volatile")) {
    Beep();
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + LongestWait;
  while (Sounds->Playing(EventSoundId)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      Sounds->Cancel(EventSoundId);
      return;
    }
    std::this_thread::sleep_for(PollInterval);
  }
}

namespace {

// Runs xdg-open on target without waiting for it; false when it cannot be started.
bool StartXdgOpen(const std::string& target) {
  std::string program = "xdg-open";
  std::string argument = target;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // Reap the child whenever it ends, without holding up the caller.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return true;
}

} // namespace

void TFreedesktopServices::OpenAddress(const std::string& address) { StartXdgOpen(address); }

bool TFreedesktopServices::OpenFile(const std::string& path) { return StartXdgOpen(path); }
