#include "FormsUnit_win.h"

#include <commctrl.h>
#include <objbase.h>

#include "Console.h"
#include "MainUnit_win.h"
#include "Paths.h"
#include "ProgramStartUnit.h"
#include "WindowsDesktopServices_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  ReserveStandardStreams(); // before any file is opened
  // The shell's functions that open the report run handlers that need COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  StartUnits(ExecutablePath(nullptr));
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  TWindowsDesktopServices desktop;
  SetDesktopServices(&desktop);
  int result = 0;
  {
    TMainForm mainForm;
    mainForm.Show();
    result = RunMessageLoop(mainForm);
  }
  SetDesktopServices(nullptr);
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
