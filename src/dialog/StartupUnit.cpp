#include "StartupUnit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <filesystem>
#include <system_error>

#include "DebugUnit.h"
#include "IniFile.h"
#include "Morvik_Function_Unit.h"

std::string ExecutablePath(const char* argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.string();
  return std::filesystem::absolute(argv0 != nullptr ? argv0 : "", error).string();
}

void StartUnits(const std::string& executablePath) {
  IniFileName = SettingsFilePath(executablePath);
  InitializeDebugUnit(executablePath);
}

void InitializeApplication(QApplication& application) {
  // Owned by the application, which uses it for as long as it runs.
  auto* translator = new QTranslator(&application);
  if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator; // without the package the standard texts stay English
}
