// The About box: the form's layout, the version texts read afresh on every showing, the keys
// that close it or not, and the logo that plays the start-up sound and opens the web site.
#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "AboutUnit.h"
#include "ExpectedVersionTexts.h"
#include "Morvik_Function_Unit.h"
#include "RecordingDesktop.h"
#include "TextEncoding.h"

using namespace Qt::StringLiterals;

namespace {

// Reads from the running test executable itself, so the expected text comes from the same version
// block that the box looks up.
QString OwnVersionString(const char* key) {
  const std::string self = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
  return QString::fromStdString(Cp932ToUtf8(GetVersionString(self, key)));
}

// Runs Execute and hands the form to inspect while it is "shown".
void ExecuteAndInspect(TAboutDialogBox& box, const std::function<void(TAboutForm&)>& inspect) {
  // The hook stands in for the modal loop: Execute calls it with the finished form, and the form's
  // own result goes back as the dialog's. Holding inspect by reference is enough because Execute
  // runs before this function returns.
  box.ExecuteDialog = [&inspect](QDialog& dialog) {
    // The cast to a reference throws if the box ever passes another kind of dialog.
    auto& form = dynamic_cast<TAboutForm&>(dialog);
    inspect(form);
    return form.result();
  };
  box.Execute();
}

} // namespace

// Qt Test runs each private slot as one test, except layout_data, which supplies the rows for
// layout.
class AboutUnitTest : public QObject {
  Q_OBJECT

private slots:
  void form();
  void layout_data();
  void layout();
  void versionTexts();
  void freshFormEachTime();
  void longComments();
  void keys();
  void logoClick();
};

void AboutUnitTest::form() {
  TAboutForm form;
  QCOMPARE(form.windowTitle(), u"バージョン情報"_s);
  QCOMPARE(form.size(), QSize(250, 280));
  // Equal minimum and maximum sizes mean that the user cannot resize the form.
  QCOMPARE(form.minimumSize(), form.maximumSize());
  QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(form.windowFlags().testFlag(Qt::WindowSystemMenuHint));
  QVERIFY(!form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  QCOMPARE(form.font().family(), u"ＭＳ Ｐゴシック"_s);
  QCOMPARE(form.font().pixelSize(), 12);
  // The family above is the one asked for; QFontInfo tells which font was really found, so this
  // line depends on the fonts and substitutions of the test environment.
  QCOMPARE(QFontInfo(form.font()).family(), u"IPAPGothic"_s);
  QCOMPARE(form.m_OKBtn->text(), u"OK"_s);
  QVERIFY(form.m_OKBtn->isDefault());
  QCOMPARE(form.m_Panel->frameShape(), QFrame::Box);
  QCOMPARE(form.m_Panel->frameShadow(), QFrame::Sunken);
  QCOMPARE(form.m_SoftwareImg->pixmap().size(), QSize(200, 50));
  QVERIFY(form.m_SoftwareImg->hasScaledContents());
  QCOMPARE(form.m_SoftwareImg->cursor().shape(), Qt::PointingHandCursor);
  const QStringList titles = {form.m_ProductNameTitle->text(), form.m_VersionTitle->text(),
                              form.m_CopyrightTitle->text(), form.m_CommentsTitle->text()};
  QCOMPARE(titles, (QStringList{u"製品名"_s, u"バージョン"_s, u"著作権"_s, u"コメント"_s}));
}

void AboutUnitTest::layout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QPoint>("position");
  // A default QSize is -1 by -1 and therefore invalid, which is how layout recognises the labels
  // that are sized to their text.
  QTest::addColumn<QSize>("size"); // empty: sized to its text, 12 high
  QTest::newRow("panel") << u"m_Panel"_s << QPoint(10, 10) << QSize(230, 233);
  QTest::newRow("logo") << u"m_SoftwareImg"_s << QPoint(15, 8) << QSize(200, 50);
  QTest::newRow("product title") << u"m_ProductNameTitle"_s << QPoint(10, 80) << QSize();
  QTest::newRow("version title") << u"m_VersionTitle"_s << QPoint(10, 100) << QSize();
  QTest::newRow("copyright title") << u"m_CopyrightTitle"_s << QPoint(10, 120) << QSize();
  QTest::newRow("comments title") << u"m_CommentsTitle"_s << QPoint(10, 140) << QSize();
  QTest::newRow("product") << u"m_ProductName"_s << QPoint(90, 80) << QSize();
  QTest::newRow("version") << u"m_Version"_s << QPoint(90, 100) << QSize();
  QTest::newRow("copyright") << u"m_Copyright"_s << QPoint(90, 120) << QSize();
  QTest::newRow("comments") << u"m_CommentsText"_s << QPoint(15, 160) << QSize(200, 65);
  QTest::newRow("OK button") << u"m_OKBtn"_s << QPoint(80, 250) << QSize(80, 25);
}

void AboutUnitTest::layout() {
  QFETCH(QString, name);
  QFETCH(QPoint, position);
  QFETCH(QSize, size);
  TAboutForm form;
  // The value labels need some text, or their width would say nothing about fitting it.
  form.SetTexts(u"Product"_s, u"1.2.3.4"_s, u"(C) someone"_s, u"comments"_s);
  // Controls are found by object name, so the names in the rows must match those the form sets.
  const auto* control = form.findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  QCOMPARE(control->pos(), position);
  if (size.isValid()) {
    QCOMPARE(control->size(), size);
  } else {
    const auto* label = qobject_cast<const QLabel*>(control);
    QCOMPARE(label->height(), 12);
    QCOMPARE(label->width(), label->sizeHint().width());
    QVERIFY(!label->wordWrap());
  }
}

void AboutUnitTest::versionTexts() {
  const QString product = QString::fromUtf8(ExpectedProductName);
  const QString version = QString::fromUtf8(ExpectedFileVersion);
  const QString copyright = QString::fromUtf8(ExpectedCopyright);
  const QString comments = QString::fromUtf8(ExpectedComments);
  // These three checks keep the comparisons below from passing on empty or simplified texts: a
  // version has four parts, hence three dots, and the comments span several lines.
  QVERIFY(!product.isEmpty());
  QCOMPARE(version.count(u'.'), 3);
  QVERIFY(comments.contains(u'\n'));

  TAboutDialogBox box;
  QStringList shown;
  ExecuteAndInspect(box, [&](TAboutForm& form) {
    shown << form.m_ProductName->text() << form.m_Version->text() << form.m_Copyright->text()
          << form.m_CommentsText->text();
  });
  QCOMPARE(shown, (QStringList{product, version, copyright, comments}));
  // Reading by name goes through Qt's property system. An undeclared property would give an empty
  // string and fail against the product name, which is known not to be empty.
  QCOMPARE(box.property("ProductName").toString(), product);
  QCOMPARE(box.property("Version").toString(), version);
  QCOMPARE(box.property("Copyright").toString(), copyright);
  QCOMPARE(box.property("Comments").toString(), comments);
}

void AboutUnitTest::freshFormEachTime() {
  TAboutDialogBox box;
  QList<QPointer<TAboutForm>> forms;
  box.ExecuteDialog = [&forms](QDialog& dialog) {
    // A QPointer turns null when its object is destroyed, so it can be asked about the form after
    // Execute has returned.
    forms << QPointer<TAboutForm>(qobject_cast<TAboutForm*>(&dialog));
    return int(QDialog::Accepted);
  };
  // The stale value shows that each Execute reads the version again and does not keep what is
  // already there.
  box.Version = u"stale"_s;
  box.Execute();
  QCOMPARE(box.Version, OwnVersionString("FileVersion"));
  box.Version = u"stale"_s;
  box.Execute();
  QCOMPARE(box.Version, OwnVersionString("FileVersion"));
  QCOMPARE(forms.size(), 2);
  // Each showing had its own form, destroyed after it closed.
  QVERIFY(forms[0].isNull());
  QVERIFY(forms[1].isNull());
}

void AboutUnitTest::longComments() {
  TAboutForm form;
  const QString comments = u"first line\nsecond line\n"_s + QString(400, u'x');
  // The 400 letters without a space are far wider than the label, yet its size must stay 200 by
  // 65.
  form.SetTexts({}, {}, {}, comments);
  QCOMPARE(form.m_CommentsText->text(), comments);
  QVERIFY(form.m_CommentsText->wordWrap());
  QCOMPARE(form.m_CommentsText->size(), QSize(200, 65));
  // Empty values leave empty labels beside the titles.
  QVERIFY(form.m_ProductName->text().isEmpty());
}

void AboutUnitTest::keys() {
  TAboutDialogBox box;
  // The start value -1 can come from neither a signal count nor an accepted result. A QVERIFY that
  // fails inside the lambda leaves only the lambda, and the values then fail the comparisons at
  // the end.
  int finishedOnEscape = -1;
  int result = -1;
  ExecuteAndInspect(box, [&](TAboutForm& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy finished(&form, &QDialog::finished);
    QTest::keyClick(&form, Qt::Key_Escape);
    // Counted before Return is pressed, since that key finishes the dialog and would add a signal
    // of its own.
    finishedOnEscape = static_cast<int>(finished.count());
    QTest::keyClick(&form, Qt::Key_Return);
    result = form.result();
  });
  QCOMPARE(finishedOnEscape, 0);
  QCOMPARE(result, int(QDialog::Accepted));
}

void AboutUnitTest::logoClick() {
  // Must exist before the click, because its constructor installs it as the desktop that receives
  // the calls.
  fx::TRecordingDesktop desktop;
  TAboutDialogBox box;
  int finished = -1;
  ExecuteAndInspect(box, [&](TAboutForm& form) {
    QSignalSpy spy(&form, &QDialog::finished);
    QTest::mouseClick(form.m_SoftwareImg, Qt::LeftButton);
    finished = static_cast<int>(spy.count());
  });
  // The order matters too: the sound is asked for first, then the address.
  QCOMPARE(desktop.Calls,
           (QStringList{u"sound desktop-login"_s, u"open "_s + QString::fromStdString(std::string(WebSiteAddress))}));
  // The click leaves the dialog open.
  QCOMPARE(finished, 0);
}

QTEST_MAIN(AboutUnitTest)
#include "AboutUnitTest.moc"
