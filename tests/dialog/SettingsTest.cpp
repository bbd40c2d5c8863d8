// The settings file as the dialog loads it at creation and saves it at closing, and the paths
// that the program's start derives from the executable.
#include <QDir>
#include <QScopeGuard>
#include <QTest>
#include <cerrno>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>
#include <optional>

#include "DebugUnit.h"
#include "DialogTestFixtures.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "Morvik_Function_Unit.h"
#include "Paths.h"
#include "ProgramStartUnit.h"
#include "TextEncoding.h"

using namespace Qt::StringLiterals;

namespace {

// Checks the settings file as a round trip: a test writes exact bytes to IniFileName, builds a
// form that loads them, looks at the widgets, closes the form and compares the bytes it saved. The
// order matters, since loading happens in the constructor and saving in close(). Before each test
// function and data row, init points IniFileName into a new temporary folder and makes that folder
// the current one, which is also the folder the form falls back to. Catalogue is the column order
// expected whenever the file gives no usable one. Only startUnits works without a form and checks
// the paths derived from an executable's name.
const QList<int> Catalogue = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// The file holds paths in CP932 while the disk uses Qt's file name encoding, so expected values
// are converted the same way round: QString to native bytes to CP932.
std::string Cp932Path(const QString& path) { return NativeToCp932(QFile::encodeName(path).toStdString()); }

// The key is the column and the value its position, the inverse of what fx::ListedColumns returns.
// {1, 2, ..., 11, 0} puts column 0 at position 1 and column 11 at position 0, so the list reads
// 11, 0, 1, ..., 10. A shorter list leaves out the last keys.
std::string OrderLines(const QList<int>& positions) {
  std::string lines = "[OUT_ORDER]\r\n";
  for (int column = 0; column < positions.size(); ++column)
    lines += std::to_string(column) + "=" + std::to_string(positions[column]) + "\r\n";
  return lines;
}

} // namespace

class SettingsTest : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();

  void noSettingsFile();
  void everyKeyLoaded();
  void basicValues_data();
  void basicValues();
  void folders();
  void orderKeys_data();
  void orderKeys();
  void unknownLinesKept();
  void unwritableFile();
  void closingReplacesTheFileOnce();
  void draggedOrderSurvives();
  void saveFolderFromConfirmedFile();
  void startUnits();

private:
  std::unique_ptr<TMainForm> NewForm();
  void WriteSettings(const std::string& content) { fx::WriteBytes(IniFileName, content); }
  std::string Settings() const { return fx::ReadBytes(IniFileName); }

  std::unique_ptr<fx::TTempDir> Dir;
  std::unique_ptr<fx::TRecordingDesktop> Desktop;
  fx::TModalAnswers Answers;
  QString StartFolder;
};

void SettingsTest::init() {
  Dir = std::make_unique<fx::TTempDir>();
  Desktop = std::make_unique<fx::TRecordingDesktop>();
  // Drops the boxes, the file name and the inspection callback that an earlier test left.
  Answers = fx::TModalAnswers();
  IniFileName = *Dir / "brelm-unlock.Ini";
  // The folder list starts on the current folder: one on the same volume as the test's folders.
  StartFolder = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(Dir->Path().string()));
}

void SettingsTest::cleanup() {
  // Leaves the temporary folder before Dir is reset, so that the process does not stay in a
  // removed folder.
  QDir::setCurrent(StartFolder);
  Desktop.reset();
  Dir.reset();
}

std::unique_ptr<TMainForm> SettingsTest::NewForm() {
  auto form = std::make_unique<TMainForm>();
  // Set only after the constructor has run, so Runner answers the dialogs opened from here on, not
  // one opened during construction.
  form->ExecuteDialog = Answers.Runner();
  return form;
}

void SettingsTest::noSettingsFile() {
  const auto form = NewForm();
  QCOMPARE(form->m_CSVPauseCmbBox->currentIndex(), 1);
  QCOMPARE(form->m_CSVQuotedCmbBox->currentIndex(), 1);
  QVERIFY(!form->m_DateCheckBox->isChecked());
  QCOMPARE(fx::ListedColumns(*form->m_OutOrderListBox), Catalogue);
  QCOMPARE(form->m_DirListBox->Directory(), QDir::currentPath());
  form->close();
  // Fixes the whole file byte for byte, including the order in which keys are added to an empty
  // section: DIR, PAUSE, QUOTED, SAVE_DIR, OUT_DATE. The empty SAVE_DIR is written too.
  QCOMPARE(Settings(), "[BASIC]\r\nDIR=" + Cp932Path(QDir::currentPath()) +
                           "\r\nPAUSE=1\r\nQUOTED=1\r\nSAVE_DIR=\r\nOUT_DATE=0\r\n" + OrderLines(Catalogue));
  QVERIFY(Answers.Boxes.empty());
}

void SettingsTest::everyKeyLoaded() {
  const QString reports = QString::fromStdString(*Dir / "results");
  const QString out = QString::fromStdString(*Dir / "csv");
  QDir().mkpath(reports);
  QDir().mkpath(out);
  // Each value differs from the default seen in noSettingsFile, so a key that is not read shows
  // up.
  const std::string stored = "[BASIC]\r\nDIR=" + Cp932Path(reports) + "\r\nPAUSE=0\r\nQUOTED=2\r\nSAVE_DIR=" +
                              Cp932Path(out) + "\r\nOUT_DATE=1\r\n" +
                              OrderLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0});
  WriteSettings(stored);

  const auto form = NewForm();
  QCOMPARE(form->m_DirListBox->Directory(), reports);
  QCOMPARE(form->m_StatusBar->currentMessage(), reports);
  QCOMPARE(form->m_CSVPauseCmbBox->currentIndex(), 0);
  QCOMPARE(form->m_CSVQuotedCmbBox->currentIndex(), 2);
  QVERIFY(form->m_DateCheckBox->isChecked());
  QCOMPARE(fx::ListedColumns(*form->m_OutOrderListBox), (QList<int>{11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  QCOMPARE(form->m_OutOrderListBox->item(0)->text(), u"ア暦"_s);
  // The save dialog opens in the stored folder.
  QString opened;
  Answers.InspectSave = [&](QFileDialog& dialog) { opened = dialog.directory().absolutePath(); };
  form->m_AnalysisAction->trigger();
  QCOMPARE(opened, out);

  // The save dialog was not confirmed in this run of the program: the stored folder is dropped.
  form->close();
  std::string written = stored;
  // 9 is the length of "SAVE_DIR=", so only the value is cut out and the key stays. The rest must
  // come back unchanged.
  written.replace(written.find("SAVE_DIR=") + 9, Cp932Path(out).size(), "");
  QCOMPARE(Settings(), written);
}

void SettingsTest::basicValues_data() {
  QTest::addColumn<QByteArray>("lines");
  QTest::addColumn<int>("pause");
  QTest::addColumn<int>("quoted");
  QTest::addColumn<bool>("date");
  QTest::addColumn<QByteArray>("written"); // % stands for the folder
  // An index outside the box selects nothing, and this -1 is saved in place of the 5. A value that
  // is no number, as in the third row, gives the default 1 instead.
  QTest::newRow("separator index out of range") << QByteArray("PAUSE=5") << -1 << 1 << false
                                                << QByteArray("PAUSE=-1\r\nDIR=%\r\nQUOTED=1\r\nSAVE_DIR=\r\nOUT_DATE=0");
  QTest::newRow("no separator selected") << QByteArray("PAUSE=-1") << -1 << 1 << false
                                         << QByteArray("PAUSE=-1\r\nDIR=%\r\nQUOTED=1\r\nSAVE_DIR=\r\nOUT_DATE=0");
  QTest::newRow("separator not a number") << QByteArray("PAUSE=abc") << 1 << 1 << false
                                          << QByteArray("PAUSE=1\r\nDIR=%\r\nQUOTED=1\r\nSAVE_DIR=\r\nOUT_DATE=0");
  // Both 0x and $ introduce hexadecimal; the values are saved in decimal.
  QTest::newRow("hexadecimal") << QByteArray("PAUSE=0x0\r\nQUOTED=$2") << 0 << 2 << false
                               << QByteArray("PAUSE=0\r\nQUOTED=2\r\nDIR=%\r\nSAVE_DIR=\r\nOUT_DATE=0");
  QTest::newRow("quote index out of range") << QByteArray("QUOTED=3") << 1 << -1 << false
                                            << QByteArray("QUOTED=-1\r\nDIR=%\r\nPAUSE=1\r\nSAVE_DIR=\r\nOUT_DATE=0");
  // Spaces around key and value and the quotes around the value are ignored on loading and gone
  // after saving.
  QTest::newRow("spaces and quotes around a value") << QByteArray("QUOTED = \"0\" ") << 1 << 0 << false
                                                    << QByteArray("QUOTED=0\r\nDIR=%\r\nPAUSE=1\r\nSAVE_DIR=\r\nOUT_DATE=0");
  // A number other than 0 or 1 still ticks the box, but the file then gets the box's state, 1.
  QTest::newRow("date switch 2 ticks the box") << QByteArray("OUT_DATE=2") << 1 << 1 << true
                                               << QByteArray("OUT_DATE=1\r\nDIR=%\r\nPAUSE=1\r\nQUOTED=1\r\nSAVE_DIR=");
  QTest::newRow("date switch yes does not parse") << QByteArray("OUT_DATE=yes") << 1 << 1 << false
                                                  << QByteArray("OUT_DATE=0\r\nDIR=%\r\nPAUSE=1\r\nQUOTED=1\r\nSAVE_DIR=");
  // The keys keep their own spelling when rewritten, and no second PAUSE or OUT_DATE is added
  // beside them.
  QTest::newRow("keys in any letter case") << QByteArray("pause=0\r\nOut_Date=1") << 0 << 1 << true
                                           << QByteArray("pause=0\r\nOut_Date=1\r\nDIR=%\r\nQUOTED=1\r\nSAVE_DIR=");
}

// The row's keys are rewritten where they stand; the others follow at the end of the section.
void SettingsTest::basicValues() {
  QFETCH(QByteArray, lines);
  QFETCH(int, pause);
  QFETCH(int, quoted);
  QFETCH(bool, date);
  QFETCH(QByteArray, written);
  WriteSettings("[BASIC]\r\n" + lines.toStdString() + "\r\n");
  auto form = NewForm();
  QCOMPARE(form->m_CSVPauseCmbBox->currentIndex(), pause);
  QCOMPARE(form->m_CSVQuotedCmbBox->currentIndex(), quoted);
  QCOMPARE(form->m_DateCheckBox->isChecked(), date);
  form->close();
  // The folder is known only at run time, so the table cannot hold it.
  written.replace('%', QByteArray::fromStdString(Cp932Path(QDir::currentPath())));
  QCOMPARE(QByteArray::fromStdString(Settings()),
           "[BASIC]\r\n" + written + "\r\n" + QByteArray::fromStdString(OrderLines(Catalogue)));

  // What was written loads the same again.
  form = NewForm();
  QCOMPARE(form->m_CSVPauseCmbBox->currentIndex(), pause);
  QCOMPARE(form->m_CSVQuotedCmbBox->currentIndex(), quoted);
  QCOMPARE(form->m_DateCheckBox->isChecked(), date);
}

void SettingsTest::folders() {
  struct TCase {
    const char* Name;
    std::optional<QString> Dir; // nullopt: no DIR key
    // Expected in the folder list, in the status bar and, after closing, as the DIR value in the
    // file.
    QString Shown;
  };
  const QString start = QDir::currentPath();
  // A folder whose name is not ASCII: CP932 in the file, UTF-8 on the disk.
  const QString results = start + u"/結果"_s;
  QDir().mkpath(results);
  const TCase cases[] = {
      {"no key", std::nullopt, start},
      {"empty value", u""_s, start},
      {"folder gone", results + u"/gone"_s, start},
      {"a file, not a folder", QString::fromStdString(IniFileName), start},
      {"non-ASCII folder", results, results},
      {"trailing slash", results + u"/"_s, results},
  };
  for (const TCase& c : cases) {
    // Writing comes first also for the case "a file, not a folder": its DIR names the settings
    // file itself, which exists from this line on. An absent key and an empty value are different
    // inputs here, hence the optional.
    WriteSettings(c.Dir ? "[BASIC]\r\nDIR=" + Cp932Path(*c.Dir) + "\r\n" : "[BASIC]\r\n");
    const auto form = NewForm();
    QVERIFY2(form->m_DirListBox->Directory() == c.Shown, c.Name);
    QVERIFY2(form->m_StatusBar->currentMessage() == c.Shown, c.Name);
    form->close();
    // An unusable folder does not survive closing: the folder really shown replaces it, and a
    // trailing "/" is gone.
    QVERIFY2(TIniFile(IniFileName).ReadString("BASIC", "DIR", "") == Cp932Path(c.Shown), c.Name);
  }
  // 結果 in CP932.
  QVERIFY(Settings().find("DIR=" + Cp932Path(start) + "/\x8C\x8B\x89\xCA\r\n") != std::string::npos);

  // The stored output folder, also with a trailing "/" or the root, opens the save dialog there.
  for (const QString& saveDir : {results + u"/"_s, u"/"_s}) {
    WriteSettings("[BASIC]\r\nSAVE_DIR=" + Cp932Path(saveDir) + "\r\n");
    const auto form = NewForm();
    QString opened;
    Answers.InspectSave = [&](QFileDialog& dialog) { opened = dialog.directory().path(); };
    form->m_AnalysisAction->trigger();
    // The slash at the end is dropped except for the root, which consists of nothing else.
    QCOMPARE(opened, saveDir == u"/"_s ? saveDir : results);
    form->close();
  }
  // The last callback refers to a variable of the loop body that no longer exists, so it must not
  // stay installed.
  Answers.InspectSave = nullptr;
}

void SettingsTest::orderKeys_data() {
  QTest::addColumn<QByteArray>("section");
  QTest::addColumn<QList<int>>("order");
  // Column n stands at position 11 - n. This order is its own inverse, so the keys and the
  // resulting list show the same numbers.
  const QByteArray reversed = QByteArray::fromStdString(OrderLines({11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  QTest::newRow("no section") << QByteArray() << Catalogue;
  QTest::newRow("section without keys") << QByteArray("[OUT_ORDER]\r\n") << Catalogue;
  QTest::newRow("all twelve keys") << reversed << QList<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  QTest::newRow("date column moved to the top")
      << QByteArray::fromStdString(OrderLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}))
      << QList<int>{11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Only the last column may lack its key: 0 to 10 fill positions 10 down to 0, and column 11
  // takes position 11, which is free.
  QTest::newRow("keys 0 to 10 only: date column last")
      << QByteArray::fromStdString(OrderLines({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}))
      << QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11};
  // $B is 11 and 0xA is 10, so columns 0 and 11 change places and column 10 stays where it is.
  QTest::newRow("hexadecimal positions") << QByteArray("[OUT_ORDER]\r\n0=$B\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n5=5\r\n"
                                                       "6=6\r\n7=7\r\n8=8\r\n9=9\r\n10=0xA\r\n11=0\r\n")
                                         << QList<int>{11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
  // Sections that do not place each column once give the catalogue order.
  QTest::newRow("only unknown keys") << QByteArray("[OUT_ORDER]\r\nX=1\r\n") << Catalogue;
  // Columns 0 and 1 both claim position 0 and nobody claims 1. The whole section is dropped, not
  // just the clash.
  QTest::newRow("two columns at one position")
      << QByteArray::fromStdString(OrderLines({0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << Catalogue;
  QTest::newRow("position outside 0 to 11")
      << QByteArray::fromStdString(OrderLines({12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << Catalogue;
  // Column 3 has no position. A missing key of a middle column, two rows further down, is treated
  // the same.
  QTest::newRow("-1 for a column other than the last")
      << QByteArray::fromStdString(OrderLines({0, 1, 2, -1, 4, 5, 6, 7, 8, 9, 10, 11})) << Catalogue;
  QTest::newRow("key of a middle column missing")
      << QByteArray("[OUT_ORDER]\r\n0=0\r\n1=1\r\n2=2\r\n4=4\r\n5=5\r\n6=6\r\n7=7\r\n8=8\r\n9=9\r\n10=10\r\n11=11\r\n")
      << Catalogue;
  QTest::newRow("value not a number") << QByteArray("[OUT_ORDER]\r\n0=x\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n5=5\r\n6=6\r\n"
                                                    "7=7\r\n8=8\r\n9=9\r\n10=10\r\n11=11\r\n")
                                      << Catalogue;
  // The keys 0 to 10 hold positions 1 to 11, so position 11 is taken by column 10. Column 11 is
  // not moved to the free position 0; the catalogue order applies.
  QTest::newRow("last key missing, its position taken")
      << QByteArray::fromStdString(OrderLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << Catalogue;
}

void SettingsTest::orderKeys() {
  QFETCH(QByteArray, section);
  QFETCH(QList<int>, order);
  // The BASIC section is there in each row, so even "no section" tests an existing file and not a
  // missing one.
  WriteSettings("[BASIC]\r\nPAUSE=1\r\n" + section.toStdString());
  auto form = NewForm();
  QCOMPARE(fx::ListedColumns(*form->m_OutOrderListBox), order);
  // Saved and loaded again, the order stays.
  form->close();
  form = NewForm();
  QCOMPARE(fx::ListedColumns(*form->m_OutOrderListBox), order);
}

void SettingsTest::unknownLinesKept() {
  WriteSettings("; written by hand\r\n[basic]\r\nEXTRA=keep me\r\nout_date=1\r\n\r\n[OTHER]\r\nA=1\r\n"
                "[OUT_ORDER]\r\nNOTE=x\r\n0=0\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n5=5\r\n6=6\r\n7=7\r\n8=8\r\n9=9\r\n10=10\r\n");
  const auto form = NewForm();
  QVERIFY(form->m_DateCheckBox->isChecked());
  form->close();
  // Comment, foreign key, foreign section and the lower-case [basic] stay as they were. Missing
  // keys are added after the last line of their section, before the blank line that ends it, and
  // 11=11 follows 10=10 in the same way.
  QCOMPARE(Settings(), "; written by hand\r\n[basic]\r\nEXTRA=keep me\r\nout_date=1\r\nDIR=" +
                           Cp932Path(QDir::currentPath()) +
                           "\r\nPAUSE=1\r\nQUOTED=1\r\nSAVE_DIR=\r\n\r\n[OTHER]\r\nA=1\r\n"
                           "[OUT_ORDER]\r\nNOTE=x\r\n0=0\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n5=5\r\n6=6\r\n7=7\r\n8=8\r\n9=9\r\n"
                           "10=10\r\n11=11\r\n");
}

void SettingsTest::unwritableFile() {
  // A folder stands where the file should be written.
  QDir().mkpath(QString::fromStdString(IniFileName));
  const auto form = NewForm();
  // A form that was never shown would be invisible anyway; only a shown one proves at the end that
  // the failed save did not keep the window open.
  form->show();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  form->close();
  // One failed save gives one message, not one for each key or section.
  QCOMPARE(Answers.Boxes.size(), std::size_t{1});
  QCOMPARE(Answers.Boxes[0].Icon, QMessageBox::Critical);
  QCOMPARE(Answers.Boxes[0].Title, ApplicationTitle());
  // With the system's reason.
  QCOMPARE(Answers.Boxes[0].Text, QString::fromStdString(IniFileName) + u" に書き込めません: "_s +
                                      QString::fromStdString(NativeToUtf8(SystemErrorText(EISDIR))));
  QVERIFY(!form->isVisible());
}

void SettingsTest::closingReplacesTheFileOnce() {
  WriteSettings("[BASIC]\r\nOUT_DATE=1\r\n");
  const auto form = NewForm();
  // Every replacement of the file is a new file moved or written into its folder.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  QVERIFY(watch >= 0);
  // A failing QVERIFY or QCOMPARE returns from the function at once; the guard closes the
  // descriptor on that way out too.
  const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
  // Watches the folder and not the file, because a file moved into place is a new one that a watch
  // on the old file would not report.
  QVERIFY(::inotify_add_watch(watch, Dir->Path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) >= 0);
  form->close();
  alignas(inotify_event) char events[64 * 1024];
  int replacements = 0;
  // close() has returned, so its events are already queued. They vary in length: each is a header
  // followed by len bytes of name, which gives the step to the next.
  for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
    for (char* at = events; at < events + got; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
      if (reinterpret_cast<inotify_event*>(at)->mask & IN_MOVED_TO) ++replacements;
  // Only moves into the folder count. Writing the old file in place would give 0, and saving each
  // key by itself more than 1.
  QCOMPARE(replacements, 1);
  QVERIFY(Settings().starts_with("[BASIC]\r\nOUT_DATE=1\r\nDIR="));
}

void SettingsTest::draggedOrderSurvives() {
  auto form = NewForm();
  form->show();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  QListWidget* list = form->m_OutOrderListBox;
  const QPoint from = list->visualItemRect(list->item(11)).center();
  const QPoint to = list->visualItemRect(list->item(0)).center();
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
  // One long move is enough to start the drag and to set row 0 as the target.
  QTest::mouseMove(list->viewport(), to);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
  form->close();
  // The order section comes last in the file. Column 11 is now at position 0 and the others have
  // moved down by one.
  QVERIFY(Settings().ends_with(OrderLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0})));
  form = NewForm();
  QCOMPARE(fx::ListedColumns(*form->m_OutOrderListBox), (QList<int>{11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

void SettingsTest::saveFolderFromConfirmedFile() {
  const QString out = QString::fromStdString(*Dir / "Out");
  QDir().mkpath(out);
  auto form = NewForm();
  form->m_DirListBox->SetDirectory(QString::fromStdString(Dir->Path().string()));
  Answers.SaveAs = out + u"/list.csv"_s;
  form->m_AnalysisAction->trigger();
  // The confirmed dialog must really have led to a file, otherwise the folder checked below would
  // prove little.
  QVERIFY(QFile::exists(Answers.SaveAs));
  form->close();
  // The default "-" tells a missing key from one saved with an empty value.
  QCOMPARE(TIniFile(IniFileName).ReadString("BASIC", "SAVE_DIR", "-"), Cp932Path(out));

  // The next start opens the save dialog in that folder.
  form = NewForm();
  QString opened;
  Answers.SaveAs.clear();
  Answers.InspectSave = [&](QFileDialog& dialog) { opened = dialog.directory().absolutePath(); };
  form->m_AnalysisAction->trigger();
  QCOMPARE(opened, out);
}

void SettingsTest::startUnits() {
  // Only the name is used: no such executable is created, and the suffix .exe is replaced by .Ini
  // and .Log.
  const std::string executable = *Dir / "tool.exe";
  fx::WriteBytes(*Dir / "tool.Log", "stale");
  // Overwrites the global IniFileName; init sets it again before another test runs. The stale log
  // must be gone afterwards.
  StartUnits(executable);
  QCOMPARE(IniFileName, *Dir / "tool.Ini");
  QCOMPARE(LogFileName, *Dir / "tool.Log");
  QVERIFY(!QFile::exists(QString::fromStdString(LogFileName)));

  // A folder of that name is no log file and stays.
  QDir().mkpath(QString::fromStdString(LogFileName));
  StartUnits(executable);
  QVERIFY(QFileInfo(QString::fromStdString(LogFileName)).isDir());

  // The running program's own path wins over the argument, which is why "ignored" does not appear
  // in the result.
  QCOMPARE(QString::fromStdString(ExecutablePath("ignored")), QCoreApplication::applicationFilePath());
}

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
