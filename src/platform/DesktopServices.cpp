#include "DesktopServices.h"

namespace {

class TSilentDesktop final : public TDesktopServices {
public:
  void Beep() override {}
  void PlayEventSound(const std::string&) override {}
  void OpenAddress(const std::string&) override {}
  // Reports success, so callers raise no error.
  bool OpenFile(const std::string&) override { return true; }
};

TSilentDesktop Silent;
TDesktopServices* Current = &Silent;

} // namespace

TDesktopServices& DesktopServices() { return *Current; }

void SetDesktopServices(TDesktopServices* services) { Current = services != nullptr ? services : &Silent; }
