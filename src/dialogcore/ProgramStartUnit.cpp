#include "ProgramStartUnit.h"

#include "DebugUnit.h"
#include "IniFile.h"
#include "Morvik_Function_Unit.h"

void StartUnits(const std::string& executablePath) {
  IniFileName = SettingsFilePath(executablePath);
  InitializeDebugUnit(executablePath);
}
