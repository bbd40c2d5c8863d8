#include "StartupUnit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

void InitializeApplication(QApplication& application) {
  // Owned by the application, which uses it for as long as it runs.
  auto* translator = new QTranslator(&application);
  if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator; // without the package the standard texts stay English
}
