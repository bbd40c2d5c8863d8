#include <QApplication>

#include "Console.h"
#include "FileSystem.h"
#include "FreedesktopServices.h"
#include "MainUnit.h"
#include "Paths.h"
#include "ProgramStartUnit.h"
#include "StartupUnit.h"

int main(int argc, char* argv[]) {
  ReserveStandardStreams(); // before any file is opened: Qt writes its warnings to standard error
  RemoveTemporaryFilesOnInterrupt(); // a logout's SIGTERM leaves the old output and settings as they were
  StartUnits(ExecutablePath(argv[0]));
  QApplication application(argc, argv);
  InitializeApplication(application);
  TFreedesktopServices desktop;
  SetDesktopServices(&desktop);
  TMainForm mainForm;
  mainForm.show();
  const int result = QApplication::exec();
  SetDesktopServices(nullptr);
  return result;
}
