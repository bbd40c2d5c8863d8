// The registry default value as the About box reads it, against keys this test writes under
// the current user's own test key and removes again.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Morvik_Function_Unit.h"

namespace {

// Relative to HKEY_CURRENT_USER. The paths passed to ReadRegistryDefault spell this key out again,
// so a change here has to be made in those literals too.
constexpr const char* TestKey = "Software\\brelm-unlock-test";

class RegistryTest : public ::testing::Test {
protected:
  // Deletes the key with everything below it, and gtest also runs this after a failed assertion.
  // The result is ignored because a test may never have created the key.
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, TestKey); }

  // RegCreateKeyExA also creates missing parent keys. Writing SystemStart\.Current therefore
  // leaves SystemStart itself without a default value, which one of the cases below relies on.
  static void SetDefault(const std::string& subKey, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A null value name addresses the key's default value. For REG_SZ the size has to count the
    // terminating null, hence the + 1.
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // Opens instead of creating, so that the check cannot bring about the key it looks for.
  static bool KeyExists(const std::string& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
};

TEST_F(RegistryTest, ReadsTheDefaultValueOfACurrentUserKey) {
  SetDefault(std::string(TestKey) + "\\SystemStart\\.Current", "C:\\Windows\\Media\\start.wav");
  struct Case {
    const char* Name;
    std::string Path;
    std::string Expected;
  };
  const Case cases[] = {
      {"the key", "HKEY_CURRENT_USER\\Software\\brelm-unlock-test\\SystemStart\\.Current", "C:\\Windows\\Media\\start.wav"},
      {"other letter case", "hkey_current_user\\software\\BRELM-UNLOCK-TEST\\systemstart\\.current",
       "C:\\Windows\\Media\\start.wav"},
      {"a key without a default value", "HKEY_CURRENT_USER\\Software\\brelm-unlock-test\\SystemStart", ""},
      {"a missing key", "HKEY_CURRENT_USER\\Software\\brelm-unlock-test\\SystemExit\\.Current", ""},
      {"another root", "HKEY_LOCAL_MACHINE\\Software\\brelm-unlock-test\\SystemStart\\.Current", ""},
      {"empty path", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReadRegistryDefault(c.Path), c.Expected);
  }
}

TEST_F(RegistryTest, ReadingCreatesNothing) {
  EXPECT_EQ(ReadRegistryDefault("HKEY_CURRENT_USER\\Software\\brelm-unlock-test\\Nothing"), "");
  EXPECT_FALSE(KeyExists(std::string(TestKey) + "\\Nothing"));
  // Creating the subkey would have created its parent as well, so the parent must be absent too.
  EXPECT_FALSE(KeyExists(TestKey));
}

} // namespace
