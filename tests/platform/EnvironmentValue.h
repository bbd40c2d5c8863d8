// Sets an environment variable for the object's lifetime and puts the old value back after, on
// both systems. nullopt removes the variable (on Windows: makes it empty, which the program
// takes for unset).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace fx {

class TEnvironmentValue {
public:
  TEnvironmentValue(const char* name, const std::optional<std::string>& value) : Name(name) {
    if (const char* old = std::getenv(name)) Saved = old;
    Set(value);
  }
  ~TEnvironmentValue() { Set(Saved); }
  TEnvironmentValue(const TEnvironmentValue&) = delete;
  TEnvironmentValue& operator=(const TEnvironmentValue&) = delete;

private:
  void Set(const std::optional<std::string>& value) const {
#ifdef _WIN32
    _putenv_s(Name, value ? value->c_str() : "");
#else
    if (value) setenv(Name, value->c_str(), 1);
    else unsetenv(Name);
#endif
  }

  const char* Name;
  std::optional<std::string> Saved;
};

} // namespace fx
