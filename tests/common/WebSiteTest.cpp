// OpenWebSite and the registry (on Linux its stand-in) that names its start-up sound, observed through a
// desktop that records what would have happened, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopServices.h"
#include "Morvik_Function_Unit.h"

namespace {

// Carries nothing out and notes each call as one line. All kinds of call share one list, so a test
// can check their order against each other.
class TRecordingDesktop final : public TDesktopServices {
public:
  void Beep() override { Calls.push_back("beep"); }
  void PlayEventSound(const std::string& eventId) override { Calls.push_back("sound " + eventId); }
  void OpenAddress(const std::string& address) override { Calls.push_back("open " + address); }
  // Reports success, as if a program had taken the file.
  bool OpenFile(const std::string& path) override {
    Calls.push_back("open file " + path);
    return true;
  }

  std::vector<std::string> Calls;
};

class OpenWebSiteOrder : public ::testing::Test {
protected:
  void SetUp() override { SetDesktopServices(&Desktop); }
  // Takes the pointer back before the member it refers to is destroyed; otherwise later tests
  // would call into a dead object.
  void TearDown() override { SetDesktopServices(nullptr); }

  TRecordingDesktop Desktop;
};

constexpr const char* SystemStartSound = "HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current";

TEST_F(OpenWebSiteOrder, PlaysTheStartUpSoundThenOpensTheAddress) {
  OpenWebSite(WebSiteAddress);
  // Whatever sound the user's registry names, or none.
  const std::vector<std::string> expected{"sound " + ReadRegistryDefault(SystemStartSound),
                                          "open " + std::string(WebSiteAddress)};
  // Comparing the whole list also rules out a beep or a second opening. A missing sound still has
  // to appear, as "sound " with nothing after it.
  EXPECT_EQ(Desktop.Calls, expected);
}

TEST(SetDesktopServices, NullRestoresTheSilentDefault) {
  TRecordingDesktop desktop;
  SetDesktopServices(&desktop);
  SetDesktopServices(nullptr);
  OpenWebSite(WebSiteAddress);
  EXPECT_NE(&DesktopServices(), &desktop);
  // The different address shows that the object was exchanged; the empty list shows that
  // OpenWebSite really goes through the new one.
  EXPECT_TRUE(desktop.Calls.empty());
}

#ifndef _WIN32
// Linux answers the one key from the desktop's sound theme.
TEST(ReadRegistryDefault, AnswersOnlyTheSystemStartSoundEntry) {
  struct Case {
    const char* Name;
    const char* Path;
    const char* Expected;
  };
  const Case cases[] = {
      {"system start sound", "HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current",
       "desktop-login"},
      {"other letter case", "hkey_current_user\\appevents\\schemes\\apps\\.default\\systemstart\\.CURRENT",
       "desktop-login"},
      {"parent key", "HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\.Default\\SystemStart", ""},
      {"other event", "HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\.Default\\SystemExit\\.Current", ""},
      {"other root", "HKEY_LOCAL_MACHINE\\AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current", ""},
      {"empty path", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReadRegistryDefault(c.Path), c.Expected);
  }
}
#endif

} // namespace
