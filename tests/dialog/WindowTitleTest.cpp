// The titles the window system is given (_NET_WM_NAME), read back from the X server: exactly
// the windows' captions, with nothing appended, and the application title on the error box.
// Runs on the xcb platform under Xvfb.
#include <QGuiApplication>
#include <QTest>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "AboutUnit.h"
#include "DialogTestFixtures.h"
#include "Morvik_Function_Unit.h"
#include "StartupUnit.h"

using namespace Qt::StringLiterals;

namespace {

// The second argument of 0 lets the server create a missing atom, so XCB_ATOM_NONE comes back only
// when the request itself fails. xcb allocates the reply with malloc, hence std::free as the
// deleter.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window's _NET_WM_NAME as the X server holds it; a null string when it has none.
QString ShownTitle(QWidget& window) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return {};
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return {};
  // This is Qt's own connection. The server handles one connection's requests in order, so a title
  // that Qt has already sent is in place before the property is read.
  xcb_connection_t* connection = x11->connection();
  // The limit of 1024 counts 32-bit units, so up to 4096 bytes of title are read.
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), Atom(connection, "_NET_WM_NAME"),
                       Atom(connection, "UTF8_STRING"), 0, 1024);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  if (!reply || reply->type == XCB_ATOM_NONE) return {};
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

} // namespace

class WindowTitleTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void init();
  void cleanup();
  void mainWindow();
  void aboutBox();
  void saveDialog();
  void errorBox();

private:
  std::unique_ptr<fx::TTempDir> Dir;
  std::unique_ptr<fx::TRecordingDesktop> Desktop;
};

void WindowTitleTest::initTestCase() {
  // A failure in initTestCase keeps Qt Test from running the test functions, so none of them runs
  // on another platform.
  QVERIFY2(qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr, "needs the xcb platform");
  InitializeApplication(*qApp);
}

void WindowTitleTest::init() {
  Dir = std::make_unique<fx::TTempDir>();
  Desktop = std::make_unique<fx::TRecordingDesktop>();
  // IniFileName outlives a single test, so it is pointed into the new directory each time, before
  // the test constructs its form.
  IniFileName = *Dir / "brelm-unlock.Ini";
}

void WindowTitleTest::cleanup() {
  Desktop.reset();
  Dir.reset();
}

void WindowTitleTest::mainWindow() {
  TMainForm form;
  QCOMPARE(ShownTitle(form), u"Brelm用開錠情報収集ダイアログ"_s);
}

void WindowTitleTest::aboutBox() {
  TAboutForm form;
  QCOMPARE(ShownTitle(form), u"バージョン情報"_s);
}

void WindowTitleTest::saveDialog() {
  TMainForm form;
  // This start value differs from both the expected title and the null string of a failed
  // ShownTitle, so a failure tells whether the dialog ever reached the hook.
  QString shown = u"not shown"_s;
  form.ExecuteDialog = [&shown](QDialog& dialog) {
    shown = ShownTitle(dialog);
    dialog.hide();
    return int(QDialog::Rejected);
  };
  form.m_AnalysisAction->trigger();
  QCOMPARE(shown, u"解析結果の保存ファイル指定"_s);
}

void WindowTitleTest::errorBox() {
  TMainForm form;
  QStringList shown;
  // The hook sees two dialogs in turn. The file dialog is accepted with a path in a directory the
  // test never creates, and whatever dialog follows has its title recorded.
  form.ExecuteDialog = [&](QDialog& dialog) {
    if (auto* save = qobject_cast<QFileDialog*>(&dialog)) {
      save->selectFile(QString::fromStdString(*Dir / "missing/out.csv"));
      return int(QDialog::Accepted);
    }
    shown << ShownTitle(dialog);
    dialog.hide();
    return int(QMessageBox::Ok);
  };
  form.m_AnalysisAction->trigger();
  // Comparing the whole list also checks that exactly one dialog came after the file dialog.
  QCOMPARE(shown, QStringList{ApplicationTitle()});
}

QTEST_MAIN(WindowTitleTest)
#include "WindowTitleTest.moc"
