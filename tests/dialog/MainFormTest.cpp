// The main dialog: its window and controls, the analysis it starts with the save dialog, the
// completion and error boxes, and the folder list with its drive selector.
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <memory>

#include "AboutUnit.h"
#include "DialogTestFixtures.h"
#include "LayoutUnit.h"
#include "Morvik_Function_Unit.h"

using namespace Qt::StringLiterals;

namespace {

// Expected both as the window's title and as the title of the completion box.
const QString Caption = u"Brelm用開錠情報収集ダイアログ"_s;
// Spelled as CP932 bytes because optionMapping compares the output file byte for byte, and a plain
// literal in this UTF-8 source would give other bytes.
const std::string Disarmed = "\x89\xF0\x8F\x9C"; // 解除

// A result file with a date line and one event whose opener has no status in the file.
std::string ResultFile(const fx::TEvent& event) {
  return "<HTML><BODY>\n" + fx::DateLine("12", "3") + "\n" + fx::EventText(event) + "\n</BODY></HTML>\n";
}

// Only the name is set. The other fields keep the defaults of fx::TEvent, and the lines in
// optionMapping_data depend on them: box level 3, the needle trap, 85 percent, disarmed, a herb.
// Changing a default there changes the expected output here.
fx::TEvent AliceEvent() {
  fx::TEvent event;
  event.Name = std::string(fx::Alice);
  return event;
}

QString Native(const std::string& path) { return QString::fromStdString(path); }

// The object name of the widget that stands for control.
QString ControlName(TDialogControl control) {
  // Without a default label the compiler can warn when TDialogControl gains a value that has no
  // name here.
  switch (control) {
  case TDialogControl::DirList: return u"m_DirListBox"_s;
  case TDialogControl::Drive: return u"m_DrvCmb"_s;
  case TDialogControl::Analysis: return u"m_AnalysisBtn"_s;
  case TDialogControl::Exit: return u"m_ExitBtn"_s;
  case TDialogControl::Pause: return u"m_CSVPauseCmbBox"_s;
  case TDialogControl::Quoted: return u"m_CSVQuotedCmbBox"_s;
  case TDialogControl::About: return u"m_AboutButton"_s;
  case TDialogControl::OrderList: return u"m_OutOrderListBox"_s;
  case TDialogControl::Date: return u"m_DateCheckBox"_s;
  case TDialogControl::StatusBar: return u"m_StatusBar"_s;
  }
  // Reached only for a value that none of the cases lists.
  return {};
}

// Records the order in which controls are enabled and disabled.
class TEnableLog : public QObject {
public:
  // Installs the log as an event filter on each control. Qt drops the filter by itself when either
  // side is destroyed, so a log may live as a local of one test.
  explicit TEnableLog(const QList<QWidget*>& controls) {
    for (QWidget* control : controls) control->installEventFilter(this);
  }
  // One entry per change, in order of arrival: "-m_ExitBtn" when that button is disabled,
  // "+m_ExitBtn" when it is enabled again.
  QStringList Changes;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt sends EnabledChange after the state has changed, so isEnabled() already gives the new
    // state.
    if (event->type() == QEvent::EnabledChange) {
      const auto* widget = static_cast<QWidget*>(watched);
      Changes << (widget->isEnabled() ? u"+"_s : u"-"_s) + widget->objectName();
    }
    // False passes the event on to the control, which reacts to it as usual.
    return false;
  }
};

// Counts the paint events of one widget.
class TPaintCount : public QObject {
public:
  // Counting starts here, so paints from the first showing of the window are left out if the
  // counter is made after it.
  explicit TPaintCount(QWidget& widget) { widget.installEventFilter(this); }
  int Count = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Count;
    // The base class returns false, so the widget still paints itself after being counted.
    return QObject::eventFilter(watched, event);
  }
};

} // namespace

// Qt Test runs init before and cleanup after every test function, and for a function with a _data
// slot around every row. Each run therefore starts with its own temporary folder, desktop log and
// answers, and no test may count on what another left behind.
class MainFormTest : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();

  void window();
  void controlGeometry_data();
  void controlGeometry();
  void accessibleNames_data();
  void accessibleNames();
  void startState();
  void actionsAndButtons();
  void tabOrderAndKeys();
  void optionMapping_data();
  void optionMapping();
  void wholeAnalysis();
  void statisticsButtonOpensTheReport();
  void repaintAndHandleMessages();
  void cancelledSaveDialog();
  void saveDialog();
  void overwriteAsksFirst();
  void errorInTheRun();
  void outputCannotBeCreated();
  void folderGoneSinceShown();
  void closingDuringARunIsRefused();
  void folderList();
  void driveSelector();

private:
  // Writes the one result file that the tests analyse. The default content is a valid file with a
  // single event; errorInTheRun passes a faulty one.
  void MakeResults(const std::string& content = ResultFile(AliceEvent()));
  std::unique_ptr<TMainForm> NewForm();

  // Holds the settings file, the results and the outputs of one test run, so it has to outlast
  // each form that the test builds.
  std::unique_ptr<fx::TTempDir> Dir;
  std::unique_ptr<fx::TRecordingDesktop> Desktop;
  // The runner handed to a form keeps a pointer to this object. init assigns new contents to it
  // but leaves it in place, and the forms are locals of the tests, so they are gone before the
  // next init.
  fx::TModalAnswers Answers;
  QString Results; // the folder of result files
};

void MainFormTest::init() {
  Dir = std::make_unique<fx::TTempDir>();
  Desktop = std::make_unique<fx::TRecordingDesktop>();
  Answers = fx::TModalAnswers();
  // Set before the test body builds a form, so that settings are read from and written to the
  // temporary folder. The file does not exist yet; several tests use its absence or presence to
  // tell whether the settings were saved.
  IniFileName = *Dir / "brelm-unlock.Ini";
  Results = Native(*Dir / "results");
  // The folder starts empty. A test that analyses something calls MakeResults first.
  QDir().mkpath(Results);
}

void MainFormTest::cleanup() {
  // Taken down in the reverse of the order in which init creates them.
  Desktop.reset();
  Dir.reset();
}

void MainFormTest::MakeResults(const std::string& content) {
  // The name is fixed, so a second call replaces the file instead of adding another; errorInTheRun
  // uses this to repair its input.
  fx::WriteBytes(Results.toStdString() + "/rep_1.html", content);
}

// A form ready for an analysis: its modal dialogs go to Answers, so nothing waits for a user, and
// its folder list already shows Results. Changing the folder also changes the status bar, so a
// TStatusLog made afterwards does not record that text.
std::unique_ptr<TMainForm> MainFormTest::NewForm() {
  auto form = std::make_unique<TMainForm>();
  form->ExecuteDialog = Answers.Runner();
  form->m_DirListBox->SetDirectory(Results);
  return form;
}

void MainFormTest::window() {
  TMainForm form;
  QCOMPARE(form.windowTitle(), Caption);
  QCOMPARE(ApplicationTitle(), Caption);
  QCOMPARE(form.size(), QSize(280, 350));
  // Minimum and maximum equal to the size mean that the user cannot resize the window.
  QCOMPARE(form.minimumSize(), QSize(280, 350));
  QCOMPARE(form.maximumSize(), QSize(280, 350));
  const Qt::WindowFlags flags = form.windowFlags();
  // CustomizeWindowHint turns off the default decorations, so the title bar carries only what is
  // asked for explicitly: a title, but no system menu and no close, minimise or maximise button.
  QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
  QVERIFY(flags.testFlag(Qt::WindowTitleHint));
  QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
  QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  // family() gives the name that was asked for, whether or not such a font is installed; QFontInfo
  // below gives the font actually used.
  QCOMPARE(form.font().family(), u"ＭＳ Ｐゴシック"_s);
  QCOMPARE(form.font().pixelSize(), 12);
  // The substitute that setup installs stands in for the Windows font.
  QCOMPARE(QFontInfo(form.font()).family(), u"IPAPGothic"_s);

  form.show();
  // The frame's geometry is reliable only once the window system has shown the window.
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QRect screen = form.screen()->availableGeometry();
  // QRect::center() rounds to whole pixels, so a centred window may be off by one when the widths
  // differ in parity.
  QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 1);
  QVERIFY(qAbs(form.frameGeometry().center().y() - screen.center().y()) <= 1);
}

void MainFormTest::controlGeometry_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  // The rows come from the layout table itself, so a control added to DialogLayout is checked
  // without a change here, provided that ControlName knows it.
  for (const TControlLayout& row : DialogLayout) {
    const QString name = ControlName(row.Control);
    QTest::newRow(qPrintable(name)) << name << QRect(row.Place.Left, row.Place.Top, row.Place.Width, row.Place.Height);
  }
}

void MainFormTest::controlGeometry() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  TMainForm form;
  const auto* control = form.findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  // geometry() is relative to the parent widget, so the table's coordinates hold only while the
  // control's parent starts at the dialog's own origin.
  QCOMPARE(control->geometry(), geometry);
}

void MainFormTest::accessibleNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("accessibleName");
  QTest::newRow("folder list") << u"m_DirListBox"_s << u"フォルダー"_s;
  QTest::newRow("drive selector") << u"m_DrvCmb"_s << u"ドライブ"_s;
  QTest::newRow("separator list") << u"m_CSVPauseCmbBox"_s << u"区切り文字"_s;
  QTest::newRow("quote list") << u"m_CSVQuotedCmbBox"_s << u"引用符"_s;
  QTest::newRow("order list") << u"m_OutOrderListBox"_s << u"列の順序"_s;
}

// The controls without a caption of their own carry a name for screen readers. Qt on Linux
// reads out a drop-down list's current item as its name and so ignores it there; on Windows
// and for the lists, the accessibility interface gives it.
void MainFormTest::accessibleNames() {
  QFETCH(QString, name);
  QFETCH(QString, accessibleName);
  TMainForm form;
  auto* control = form.findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  QCOMPARE(control->accessibleName(), accessibleName);
  if (qobject_cast<QComboBox*>(control) == nullptr) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
  }
}

void MainFormTest::startState() {
  TMainForm form;
  QCOMPARE(form.m_CSVPauseCmbBox->count(), 2);
  QCOMPARE(form.m_CSVPauseCmbBox->itemText(0), u"タブ区切り"_s);
  QCOMPARE(form.m_CSVPauseCmbBox->itemText(1), u"カンマ区切り"_s);
  // Index 1 is the comma; index 0 is the tab. optionMapping_data uses the same numbers.
  QCOMPARE(form.m_CSVPauseCmbBox->currentIndex(), 1);
  QCOMPARE(form.m_CSVPauseCmbBox->maxVisibleItems(), 2);
  QVERIFY(!form.m_CSVPauseCmbBox->isEditable());
  QCOMPARE(form.m_CSVQuotedCmbBox->count(), 3);
  QCOMPARE(form.m_CSVQuotedCmbBox->itemText(0), u"シングルクオート"_s);
  QCOMPARE(form.m_CSVQuotedCmbBox->itemText(1), u"ダブルクオート"_s);
  QCOMPARE(form.m_CSVQuotedCmbBox->itemText(2), u"なし"_s);
  // Index 1 is the double quote, 0 the single quote and 2 no quote.
  QCOMPARE(form.m_CSVQuotedCmbBox->currentIndex(), 1);
  QVERIFY(!form.m_CSVQuotedCmbBox->isEditable());
  QCOMPARE(form.m_DateCheckBox->text(), u"ア暦の挿入"_s);
  QVERIFY(!form.m_DateCheckBox->isChecked());

  // This is also the order of the fields in the lines of optionMapping_data. The last column, the
  // date, is listed here even though its check box starts unchecked and the output then leaves it
  // out.
  const QStringList columns = {u"結果ファイル"_s, u"キャラクター"_s, u"ENo."_s,   u"レベル"_s,
                               u"罠レベル"_s,     u"器用さ"_s,       u"宝箱レベル"_s, u"罠種別"_s,
                               u"解除確率"_s,     u"解除成否"_s,     u"中身"_s,     u"ア暦"_s};
  QStringList listed;
  for (int row = 0; row < form.m_OutOrderListBox->count(); ++row) listed << form.m_OutOrderListBox->item(row)->text();
  QCOMPARE(listed, columns);
  QVERIFY(form.m_OutOrderListBox->selectedItems().isEmpty());
  QCOMPARE(form.m_OutOrderListBox->selectionMode(), QAbstractItemView::SingleSelection);
  QCOMPARE(form.m_OutOrderListBox->visualItemRect(form.m_OutOrderListBox->item(0)).height(), 12);
  QCOMPARE(form.m_DirListBox->visualItemRect(form.m_DirListBox->item(0)).height(), 16);

  // The start folder is the current one, and the status bar shows it.
  QCOMPARE(form.m_DirListBox->Directory(), QDir::currentPath());
  QCOMPARE(form.m_StatusBar->currentMessage(), QDir::currentPath());
  QVERIFY(!form.m_StatusBar->isSizeGripEnabled());
  QCOMPARE(form.m_StatusBar->focusPolicy(), Qt::NoFocus);
  // Building a form writes no settings file; tabOrderAndKeys shows that leaving through the exit
  // button does.
  QVERIFY(!QFile::exists(Native(IniFileName)));
}

void MainFormTest::actionsAndButtons() {
  TMainForm form;
  struct TBinding {
    QAction* Action;
    QPushButton* Button;
    QString Caption;
  };
  const TBinding bindings[] = {{form.m_AnalysisAction, form.m_AnalysisBtn, u"解析開始"_s},
                               {form.m_ExitAction, form.m_ExitBtn, u"終了"_s},
                               {form.m_AboutAction, form.m_AboutButton, u"About..."_s}};
  // The comparison covers the order as well as the members of the action list.
  QCOMPARE(form.m_ActionList->actions(),
           (QList<QAction*>{form.m_AnalysisAction, form.m_ExitAction, form.m_AboutAction}));
  for (const TBinding& binding : bindings) {
    QCOMPARE(binding.Action->text(), binding.Caption);
    QCOMPARE(binding.Button->text(), binding.Caption);
    QVERIFY(binding.Action->shortcut().isEmpty());
    // A default button would be pressed by Enter from other controls; tabOrderAndKeys checks that
    // Enter on a list starts nothing.
    QVERIFY(!binding.Button->isDefault());
  }
  // A click on a button triggers its action; the About action shows the About box.
  QSignalSpy triggered(form.m_AboutAction, &QAction::triggered);
  QStringList shown;
  // The About dialog has an ExecuteDialog of its own, apart from the form's. Replacing it keeps
  // the real modal box from opening, which would block the test.
  form.m_AboutDlg->ExecuteDialog = [&shown](QDialog& dialog) {
    shown << dialog.metaObject()->className();
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(form.m_AboutButton, Qt::LeftButton);
  QCOMPARE(triggered.count(), 1);
  QCOMPARE(shown, QStringList{u"TAboutForm"_s});
}

void MainFormTest::tabOrderAndKeys() {
  TMainForm form;
  form.ExecuteDialog = Answers.Runner();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QList<QWidget*> expected;
  // Takes the tab stops in the order of the layout table, which thereby defines the expected tab
  // order.
  for (const TControlLayout& row : DialogLayout)
    if (row.TabStop) expected << form.findChild<QWidget*>(ControlName(row.Control));
  // The chain below is filtered by this list, so a control that lost its TabStop flag would vanish
  // from both sides and the comparison would still pass. The count catches that.
  QCOMPARE(expected.size(), 9);
  QList<QWidget*> chain;
  // The focus chain is a ring that also holds widgets which are no tab stops, so these are skipped
  // and the walk ends on coming back to the folder list. As the walk starts there, the folder list
  // must also be the table's first tab stop.
  QWidget* widget = form.m_DirListBox;
  do {
    if (expected.contains(widget)) chain << widget;
    widget = widget->nextInFocusChain();
  } while (widget != form.m_DirListBox);
  QCOMPARE(chain, expected);

  // Esc does not close the window, and Enter on a list does not start anything.
  QTest::keyClick(&form, Qt::Key_Escape);
  QTest::keyClick(form.m_CSVPauseCmbBox, Qt::Key_Return);
  QVERIFY(form.isVisible());
  // An analysis begins with the save dialog, so a count of zero shows that neither key started
  // one.
  QCOMPARE(Answers.SaveDialogsShown, 0);
  // Enter on a focused button presses it: here the exit button, which saves the settings.
  QTest::keyClick(form.m_ExitBtn, Qt::Key_Return);
  QVERIFY(!form.isVisible());
  QVERIFY(QFile::exists(Native(IniFileName)));
}

// pause and quoted are indices into the two drop-down lists, where -1 stands for no selection, and
// line is the entire expected file.
void MainFormTest::optionMapping_data() {
  QTest::addColumn<int>("pause");
  QTest::addColumn<int>("quoted");
  QTest::addColumn<bool>("date");
  QTest::addColumn<QByteArray>("line");
  const std::string alice(fx::Alice), needle(fx::Needle), herb(fx::Herb);
  // Each line of the output ends in CR LF, also the last one.
  auto bytes = [](const std::string& text) { return QByteArray::fromStdString(text + "\r\n"); };
  // Texts are quoted and numbers are not. The four zeros are ENo., level, trap level and
  // dexterity, which the file does not give for this opener; then come box level 3, the trap, 85
  // and the outcome.
  QTest::newRow("comma, double quotes") << 1 << 1 << false
      << bytes("\"rep_1.html\",\"" + alice + "\",0,0,0,0,3,\"" + needle + "\",85,\"" + Disarmed + "\",\"" + herb + "\"");
  QTest::newRow("tab") << 0 << 1 << false
      << bytes("\"rep_1.html\"\t\"" + alice + "\"\t0\t0\t0\t0\t3\t\"" + needle + "\"\t85\t\"" + Disarmed + "\"\t\"" + herb + "\"");
  QTest::newRow("no separator selected: comma") << -1 << 1 << false
      << bytes("\"rep_1.html\",\"" + alice + "\",0,0,0,0,3,\"" + needle + "\",85,\"" + Disarmed + "\",\"" + herb + "\"");
  QTest::newRow("single quotes") << 1 << 0 << false
      << bytes("'rep_1.html','" + alice + "',0,0,0,0,3,'" + needle + "',85,'" + Disarmed + "','" + herb + "'");
  QTest::newRow("no quotes") << 1 << 2 << false
      << bytes("rep_1.html," + alice + ",0,0,0,0,3," + needle + ",85," + Disarmed + "," + herb);
  // Uses the tab so that the row differs from the first one and shows that the fallback for the
  // quote leaves the chosen separator alone.
  QTest::newRow("no quote selected: double quotes") << 0 << -1 << false
      << bytes("\"rep_1.html\"\t\"" + alice + "\"\t0\t0\t0\t0\t3\t\"" + needle + "\"\t85\t\"" + Disarmed + "\"\t\"" + herb + "\"");
  // The date is added as a twelfth field at the end: 12 and 3 become 1203, with the day padded to
  // two digits.
  QTest::newRow("date column") << 1 << 2 << true
      << bytes("rep_1.html," + alice + ",0,0,0,0,3," + needle + ",85," + Disarmed + "," + herb + ",1203");
}

void MainFormTest::optionMapping() {
  QFETCH(int, pause);
  QFETCH(int, quoted);
  QFETCH(bool, date);
  QFETCH(QByteArray, line);
  MakeResults();
  const auto form = NewForm();
  // An index of -1 clears the selection, which a user cannot easily do but the form must cope
  // with.
  form->m_CSVPauseCmbBox->setCurrentIndex(pause);
  form->m_CSVQuotedCmbBox->setCurrentIndex(quoted);
  form->m_DateCheckBox->setChecked(date);
  Answers.SaveAs = Native(*Dir / "out.csv");
  // trigger() returns only after the whole run, including the answered save dialog and completion
  // box, so the file can be read on the next line.
  form->m_AnalysisAction->trigger();
  // The whole file is compared, so a heading line or a second record would also fail the test.
  QCOMPARE(QByteArray::fromStdString(fx::ReadBytes(*Dir / "out.csv")), line);
}

void MainFormTest::wholeAnalysis() {
  MakeResults();
  const auto form = NewForm();
  form->show();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  // Created after the form has shown its folder, so that only the texts of the run are recorded.
  fx::TStatusLog status(*form);
  // The order matters: further down it is the order in which the run is expected to disable and
  // enable the controls.
  const QList<QWidget*> controls = {form->m_DirListBox,      form->m_DrvCmb,         form->m_AnalysisBtn,
                                    form->m_ExitBtn,         form->m_CSVQuotedCmbBox, form->m_CSVPauseCmbBox,
                                    form->m_AboutButton,     form->m_OutOrderListBox, form->m_DateCheckBox};
  TEnableLog enabling(controls);
  // An event posted during the run is handled during the run.
  bool handledWhileRunning = false;
  QObject::connect(form->m_StatusBar, &QStatusBar::messageChanged, form.get(), [&] {
    // The zero timer fires only when events are processed. If that happens while the analysis
    // button is still disabled, the run has pumped events. The |= keeps such a hit when a later
    // timer finds the button enabled again.
    QTimer::singleShot(0, form.get(), [&] { handledWhileRunning |= !form->m_AnalysisBtn->isEnabled(); });
  });
  Answers.SaveAs = Native(*Dir / "out.csv");
  QTest::mouseClick(form->m_AnalysisBtn, Qt::LeftButton);

  // Of the texts that come within one display frame only the latest reaches the bar: the file's
  // own, which follows the first pump at once, shows only on a slow machine.
  const QStringList texts = {u"ファイル一覧検索中...1 件目"_s, u"[ 1 / 1 ]：rep_1.html を解析中..."_s,
                             u"解析を終了し、「out.csv」に保存しました。"_s};
  // Two texts or all three are accepted; with any other number the comparison in the else branch
  // fails.
  if (status.Texts.size() == 2) QCOMPARE(status.Texts, (QStringList{texts.front(), texts.back()}));
  else QCOMPARE(status.Texts, texts);
  // Even the closing text appears while the controls are still disabled, so they are enabled only
  // after it.
  QCOMPARE(status.ControlsEnabled, QList<bool>(status.Texts.size(), false));
  QVERIFY(handledWhileRunning);
  // One beep for the file's first event without a status, one at the end.
  QCOMPARE(Desktop->Calls, (QStringList{u"beep"_s, u"beep"_s}));
  QCOMPARE(Answers.Boxes.size(), std::size_t{1});
  QCOMPARE(Answers.Boxes[0].Icon, QMessageBox::NoIcon);
  QCOMPARE(Answers.Boxes[0].Title, Caption);
  QCOMPARE(Answers.Boxes[0].Text, u"解析が終了しました。"_s);
  QCOMPARE(Answers.Boxes[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(Answers.Boxes[0].ActionButtons, QStringList{u"統計を表示"_s});
  // Enter and Esc both close it.
  QCOMPARE(Answers.Boxes[0].DefaultButton, QMessageBox::Ok);
  QCOMPARE(Answers.Boxes[0].EscapeButton, QMessageBox::Ok);

  // Every control is disabled once and then enabled once, both times in the order of the list:
  // nine entries with a minus, then nine with a plus. A control switched twice would show up as an
  // extra entry.
  QStringList expectedChanges;
  for (QWidget* control : controls) expectedChanges << u"-"_s + control->objectName();
  for (QWidget* control : controls) expectedChanges << u"+"_s + control->objectName();
  QCOMPARE(enabling.Changes, expectedChanges);
  // The status bar is not among the switched controls, as it has to show progress during the run.
  QVERIFY(form->m_StatusBar->isEnabled());
  QCOMPARE(form->m_StatusBar->currentMessage(), u"解析を終了し、「out.csv」に保存しました。"_s);
  QVERIFY(QFile::exists(Native(*Dir / "out.csv")));
}

void MainFormTest::statisticsButtonOpensTheReport() {
  // Remembered separately because an unset variable and an empty one both read as an empty value,
  // yet have to be restored differently.
  const bool hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
  const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
  // A failing QCOMPARE returns from the function at once; the guard restores the variable on that
  // path too, so later tests see the old environment.
  const auto restore = qScopeGuard([&] {
    if (hadCache) qputenv("XDG_CACHE_HOME", savedCache);
    else qunsetenv("XDG_CACHE_HOME");
  });
  // Must be set before the run, so that the report goes to the temporary folder and not to the
  // user's cache.
  qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(*Dir / "cache"));
  MakeResults();
  const auto form = NewForm();
  Answers.SaveAs = Native(*Dir / "out.csv");
  // Answers then clicks this button in the completion box instead of returning OK.
  Answers.ChooseButton = u"m_StatisticsBtn"_s;
  form->m_AnalysisAction->trigger();

  const QString report = Native(*Dir / "cache") + u"/brelm-unlock/disarm-report.html"_s;
  // The list is compared in order: the report is opened last, after the beep that ends the run.
  QCOMPARE(Desktop->Calls, (QStringList{u"beep"_s, u"beep"_s, u"open file "_s + report}));
  const std::string html = fx::ReadBytes(report.toStdString());
  QVERIFY(html.find("<svg") != std::string::npos);
  // The report is searched for UTF-8 bytes, while the output file holds the texts in CP932.
  QVERIFY(html.find("\xE3\x82\xA2\xE3\x83\xAA\xE3\x82\xB9") != std::string::npos); // アリス, the opener
  QVERIFY(form->m_AnalysisBtn->isEnabled());
}

// Each pump that the run lets through paints what has changed, the status bar after a new text
// and nothing else, and handles the posted events.
void MainFormTest::repaintAndHandleMessages() {
  const auto form = NewForm();
  form->show();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  struct TStep {
    const char* Text; // nullptr: no new text
    int BarPaints;
  };
  // The middle step sets no text and expects no paint, which shows that the pump itself does not
  // force the bar to repaint.
  for (const TStep step : {TStep{"a", 1}, TStep{nullptr, 0}, TStep{"b", 1}}) {
    // New counters for each step, made only after the window was exposed, so neither the first
    // paint nor an earlier step is counted.
    TPaintCount barPaints(*form->m_StatusBar), listPaints(*form->m_OutOrderListBox), buttonPaints(*form->m_AnalysisBtn);
    bool handled = false;
    // Queued before the pump, so it is handled only if the pump also processes posted events.
    QTimer::singleShot(0, form.get(), [&] { handled = true; });
    if (step.Text != nullptr) form->SetStatusText(step.Text);
    form->RepaintAndHandleMessages();
    QVERIFY(handled);
    QCOMPARE(barPaints.Count, step.BarPaints);
    QCOMPARE(listPaints.Count, 0);
    QCOMPARE(buttonPaints.Count, 0);
  }
}

// SaveAs is left empty, which Answers takes as a cancel. The form must then be as it was: same
// status text, no new file, no box, no beep, and the controls enabled.
void MainFormTest::cancelledSaveDialog() {
  MakeResults();
  const auto form = NewForm();
  const QString before = form->m_StatusBar->currentMessage();
  const QStringList filesBefore = QDir(Results).entryList(QDir::Files);
  form->m_AnalysisAction->trigger();
  QCOMPARE(Answers.SaveDialogsShown, 1);
  QCOMPARE(form->m_StatusBar->currentMessage(), before);
  QCOMPARE(QDir(Results).entryList(QDir::Files), filesBefore);
  // Looks in the parent folder as well, since the other tests place their output there and not in
  // Results.
  QVERIFY(QDir(Native(Dir->Path().string())).entryList({u"*.csv"_s}, QDir::Files).isEmpty());
  QVERIFY(Answers.Boxes.empty());
  QVERIFY(Desktop->Calls.isEmpty());
  QVERIFY(form->m_AnalysisBtn->isEnabled());
}

void MainFormTest::saveDialog() {
  MakeResults();
  const auto form = NewForm();
  // Built when it is shown, and gone afterwards.
  QVERIFY(form->m_SaveDlg == nullptr);
  QVERIFY(form->findChildren<QFileDialog*>().isEmpty());
  QStringList seen;
  // Runs while the dialog exists and before it is answered. SaveAs is empty, so this first showing
  // ends as a cancel.
  Answers.InspectSave = [&](QFileDialog& dialog) {
    // A failed check in here leaves only the lambda, though the test is still marked as failed.
    QCOMPARE(form->m_SaveDlg, &dialog);
    seen << dialog.objectName() << dialog.windowTitle() << dialog.nameFilters() << dialog.selectedNameFilter()
         << dialog.defaultSuffix();
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    // With this option off, the dialog asks before it replaces a file; overwriteAsksFirst follows
    // that question through.
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(!dialog.testOption(QFileDialog::ReadOnly));
  };
  form->m_AnalysisAction->trigger();
  QCOMPARE(seen, (QStringList{u"m_SaveDlg"_s, u"解析結果の保存ファイル指定"_s, u"CSV ファイル (*.csv)"_s,
                              u"全てのファイル (*)"_s, u"CSV ファイル (*.csv)"_s, u"csv"_s}));
  QVERIFY(form->m_SaveDlg == nullptr);
  QVERIFY(form->findChildren<QFileDialog*>().isEmpty());
  // Otherwise the later showings would run the inspection again.
  Answers.InspectSave = nullptr;

  // A name typed without extension gets ".csv", whatever the separator.
  form->m_CSVPauseCmbBox->setCurrentIndex(0);
  QString proposed = u"unset"_s;
  Answers.AnswerSave = [&](QFileDialog& save) {
    proposed = save.selectedFiles().value(0);
    save.setDirectory(Native(Dir->Path().string()));
    // Typed as "list" and expected as "list.csv": the dialog's default suffix completes the name,
    // even though the tab is now the separator.
    save.selectFile(u"list"_s);
    return int(QDialog::Accepted);
  };
  form->m_AnalysisAction->trigger();
  QVERIFY(QFile::exists(Native(*Dir / "list.csv")));

  // The next showing proposes the full path confirmed last.
  Answers.AnswerSave = [&](QFileDialog& save) {
    // Reads the proposal and then cancels, so the last run writes nothing.
    proposed = save.selectedFiles().value(0);
    return int(QDialog::Rejected);
  };
  form->m_AnalysisAction->trigger();
  QCOMPARE(proposed, Native(*Dir / "list.csv"));
}

void MainFormTest::overwriteAsksFirst() {
  MakeResults();
  const auto form = NewForm();
  const std::string existing = *Dir / "old.csv";
  fx::WriteBytes(existing, "keep");
  QString question;
  Answers.AnswerSave = [&](QFileDialog& save) {
    save.selectFile(Native(existing));
    // The confirmation is a message box of the dialog's own; the user declines it.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // If no box came up, question stays empty and the check after the run fails.
      if (box == nullptr) return;
      question = box->text();
      box->button(QMessageBox::No)->click();
    });
    static_cast<QDialog&>(save).accept(); // QFileDialog::accept, through the public slot
    // accept() comes back once the box is answered. After No the dialog has not been accepted, so
    // its result is still Rejected and the form treats it as a cancel.
    return save.result();
  };
  form->m_AnalysisAction->trigger();
  QVERIFY(question.contains(u"old.csv"_s));
  QCOMPARE(fx::ReadBytes(existing), std::string("keep"));
  // The dialog shows the question itself and not through ExecuteDialog, so Answers does not list
  // it. An entry here would mean that an analysis had run or failed.
  QVERIFY(Answers.Boxes.empty());
}

void MainFormTest::errorInTheRun() {
  fx::TEvent event = AliceEvent();
  // Not a number, so reading the file raises an error in the middle of the run, after the controls
  // were disabled.
  event.Level = "abc";
  MakeResults(ResultFile(event));
  const auto form = NewForm();
  fx::TStatusLog status(*form);
  Answers.SaveAs = Native(*Dir / "out.csv");
  form->m_AnalysisAction->trigger();

  QCOMPARE(Answers.Boxes.size(), std::size_t{1});
  const fx::TShownBox& box = Answers.Boxes[0];
  QCOMPARE(box.Icon, QMessageBox::Critical);
  QCOMPARE(box.Title, ApplicationTitle());
  QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  // The message gives the reason, an empty line, then the full path and the line of the event,
  // which is 3 as ResultFile lays it out.
  QCOMPARE(box.Text, u"'abc' は整数ではありません\n\n"_s + Results + u"/rep_1.html (3 行目)"_s);
  // No completion message; the dialog is idle again.
  for (QWidget* control : {static_cast<QWidget*>(form->m_DirListBox), static_cast<QWidget*>(form->m_AnalysisBtn),
                           static_cast<QWidget*>(form->m_OutOrderListBox), static_cast<QWidget*>(form->m_DateCheckBox)})
    QVERIFY(control->isEnabled());
  // The first text came while the button was disabled, so the run had really begun and the
  // controls were enabled again after the error.
  QCOMPARE(status.ControlsEnabled.front(), false);

  // And it can run again.
  MakeResults();
  // Drops the error box, so that the count below covers the second run alone.
  Answers.Boxes.clear();
  form->m_AnalysisAction->trigger();
  QCOMPARE(Answers.Boxes.size(), std::size_t{1});
  QCOMPARE(Answers.Boxes[0].Text, u"解析が終了しました。"_s);
}

void MainFormTest::outputCannotBeCreated() {
  MakeResults();
  const auto form = NewForm();
  fx::TStatusLog status(*form);
  const QList<QWidget*> controls = {form->m_DirListBox, form->m_AnalysisBtn, form->m_OutOrderListBox};
  TEnableLog enabling(controls);
  // A folder beyond CP932, which the message names as it is.
  Answers.SaveAs = Native(*Dir / "missing_\U0001F600/out.csv");
  form->m_AnalysisAction->trigger();
  QCOMPARE(Answers.Boxes.size(), std::size_t{1});
  QCOMPARE(Answers.Boxes[0].Icon, QMessageBox::Critical);
  // The whole path must appear unchanged; a detour through CP932 would lose the character in the
  // folder's name.
  QVERIFY(Answers.Boxes[0].Text.contains(Answers.SaveAs));
  // No text, no switched control and no beep: the output is opened before the form enters its
  // running state, so there is nothing to undo.
  QVERIFY(status.Texts.isEmpty());
  QVERIFY(enabling.Changes.isEmpty());
  QVERIFY(Desktop->Calls.isEmpty());
}

void MainFormTest::folderGoneSinceShown() {
  MakeResults();
  const auto form = NewForm();
  fx::TStatusLog status(*form);
  Answers.SaveAs = Native(*Dir / "out.csv");
  // Earlier output under the chosen name. Answers accepts the dialog directly, so no overwrite
  // question comes up.
  fx::WriteBytes(Answers.SaveAs.toStdString(), "older\r\n");
  // The form still shows the old path, and the folder is missing only when the run looks for it.
  QVERIFY(QDir().rename(Results, Native(*Dir / "renamed")));
  form->m_AnalysisAction->trigger();
  QCOMPARE(Answers.Boxes.size(), std::size_t{1});
  QCOMPARE(Answers.Boxes[0].Icon, QMessageBox::Critical);
  QVERIFY2(Answers.Boxes[0].Text.startsWith(Results), qPrintable(Answers.Boxes[0].Text));
  // The failed run must leave the earlier output untouched.
  QCOMPARE(fx::ReadBytes(Answers.SaveAs.toStdString()), std::string("older\r\n"));
  QVERIFY(form->m_AnalysisBtn->isEnabled());
}

void MainFormTest::closingDuringARunIsRefused() {
  MakeResults();
  const auto form = NewForm();
  form->show();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  // Starts as true so that the test fails if no attempt to close is ever made. The first refusal
  // sets it to false, which also stops further attempts.
  bool closed = true;
  QObject::connect(form->m_StatusBar, &QStatusBar::messageChanged, form.get(), [&] {
    if (!form->m_AnalysisBtn->isEnabled() && closed) closed = form->close();
  });
  Answers.SaveAs = Native(*Dir / "out.csv");
  form->m_AnalysisAction->trigger();
  QVERIFY(!closed);
  QVERIFY(form->isVisible());
  // The refused attempt does not disturb the run, which still ends with its one completion box.
  QCOMPARE(Answers.Boxes.size(), std::size_t{1});
  // A refused close must not save the settings either.
  QVERIFY(!QFile::exists(Native(IniFileName)));
}

void MainFormTest::folderList() {
  // Created out of order and in mixed case: the list is expected to sort without regard to case,
  // giving a, b, C.
  for (const char* name : {"b", "a", "C", ".hidden"}) QDir(Results).mkdir(QString::fromLatin1(name));
  const auto form = NewForm();
  TDirectoryListBox* list = form->m_DirListBox;

  // The model's rows: the chain of parents from the root, then the subfolders (hidden ones left out).
  QStringList expected{u"/"_s};
  // For a path such as /tmp/x/results the rows are "/", "tmp", "x" and "results", so current is 3
  // and the three subfolders follow in rows 4 to 6.
  expected << Results.split(u'/', Qt::SkipEmptyParts);
  const qsizetype current = expected.size() - 1;
  expected << u"a"_s << u"b"_s << u"C"_s;
  QStringList shown;
  for (int row = 0; row < list->count(); ++row) shown << list->item(row)->text();
  QCOMPARE(shown, expected);
  QCOMPARE(list->currentRow(), current);
  QCOMPARE(form->m_StatusBar->currentMessage(), Results);

  // A double-click enters a subfolder; the status bar follows.
  const QListWidgetItem* b = list->findItems(u"b"_s, Qt::MatchExactly).value(0);
  // Computed before the clicks: entering the folder rebuilds the list, so the item must not be
  // used afterwards, while the point stays valid.
  const QPoint onB = list->visualItemRect(b).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onB);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onB);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, onB);
  QCOMPARE(list->Directory(), Results + u"/b"_s);
  QCOMPARE(form->m_StatusBar->currentMessage(), Results + u"/b"_s);
  // The parents take rows 0 to current, and b, which has no subfolders, comes after them. With
  // current at 3 that makes five rows, with b selected in row 4.
  QCOMPARE(list->count(), current + 2);
  QCOMPARE(list->currentRow(), current + 1);
  // Each level is indented one step further than its parent, so along the chain of parents the
  // indent equals the row number.
  QCOMPARE(list->item(static_cast<int>(current) + 1)->data(TListItemDelegate::IndentRole).toInt(), current + 1);

  // Enter on a parent goes up.
  list->setCurrentRow(static_cast<int>(current) - 1);
  QTest::keyClick(list, Qt::Key_Return);
  // The list stood in results/b and the selected row was the parent of results, so one key press
  // goes up two levels.
  QCOMPARE(list->Directory(), QFileInfo(Results).absolutePath());
  QCOMPARE(form->m_StatusBar->currentMessage(), QFileInfo(Results).absolutePath());
}

void MainFormTest::driveSelector() {
  const auto form = NewForm();
  TDriveComboBox* drives = form->m_DrvCmb;
  QVERIFY(!drives->isEditable());
  // Each item's data holds the root path of its volume, and on Linux "/" is always mounted.
  QVERIFY(drives->findData(u"/"_s) >= 0);
  // The selector follows the folder list: NewForm set only the folder, and the drive shown is the
  // volume which that folder is on.
  QCOMPARE(drives->currentData().toString(), QStorageInfo(Results).rootPath());
  // Typed letters do not pick a drive.
  const int before = drives->currentIndex();
  QTest::keyClicks(drives, u"/zzz"_s);
  QCOMPARE(drives->currentIndex(), before);

  // Skips only the change of drive; the checks above have already run by then.
  if (drives->count() < 2) QSKIP("only one mounted volume here");
  const int other = before == 0 ? 1 : 0;
  drives->setFocus();
  QTest::keyClick(drives, other > before ? Qt::Key_Down : Qt::Key_Up);
  QCOMPARE(drives->currentIndex(), other);
  // Choosing a drive moves the folder list to the root of that volume, and the status bar follows
  // as for any other change of folder.
  QCOMPARE(form->m_DirListBox->Directory(), drives->itemData(other).toString());
  QCOMPARE(form->m_StatusBar->currentMessage(), drives->itemData(other).toString());
}

// Supplies a main function with a QApplication, which widgets need. The class is declared in a
// .cpp file, so the code that moc generates for it has to be included at the end.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
