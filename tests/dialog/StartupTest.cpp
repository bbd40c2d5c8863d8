// What the start gives the application object: Qt's standard dialogs and buttons in Japanese.
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "StartupUnit.h"

using namespace Qt::StringLiterals;

class StartupTest : public QObject {
  Q_OBJECT

private slots:
  void standardButtonsInJapanese();
};

void StartupTest::standardButtonsInJapanese() {
  InitializeApplication(*qApp);
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), u"キャンセル"_s);
  // The save dialog's overwrite question is a box of this kind.
  QMessageBox question(QMessageBox::Warning, {}, {}, QMessageBox::Yes | QMessageBox::No);
  QVERIFY(question.button(QMessageBox::No)->text() != u"&No"_s);
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
