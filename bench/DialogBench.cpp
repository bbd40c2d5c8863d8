// The whole run with the real dialog as its progress, against the same run with a progress
// that does nothing, on a dense corpus and on a sparse one, whose files pass at once between
// few events: the dialog's status texts, repaints and event handling may cost at most a fifth
// more. The dialog beeps through the real desktop services, as the program does. Run on
// the offscreen platform (QT_QPA_PLATFORM=offscreen).
#include <QElapsedTimer>
#include <QFile>
#include <QStatusBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <string>

#include "AnalysisRunUnit.h"
#include "CorpusGenerator.h"
#include "DelimitedOutput.h"
#include "FreedesktopServices.h"
#include "MainUnit.h"
#include "Morvik_Function_Unit.h"
#include "NoProgress.h"

namespace {

constexpr std::uint64_t WantedDenseEvents = 100'000;
constexpr int SparseFiles = 600;
constexpr int Rounds = 5;
constexpr double AllowedRatio = 1.2;

// Counts the paint events that reach a widget.
class TPaintCounter final : public QObject {
public:
  int Paints = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return QObject::eventFilter(watched, event);
  }
};

double Seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

} // namespace

class DialogBench : public QObject {
  Q_OBJECT

private slots:
  void runThroughDialog_data();
  void runThroughDialog();
};

void DialogBench::runThroughDialog_data() {
  QTest::addColumn<bool>("sparse");
  QTest::newRow("dense") << false;
  QTest::newRow("sparse") << true;
}

void DialogBench::runThroughDialog() {
  QFETCH(bool, sparse);
  const TCorpusShape shape = sparse ? TCorpusShape::Sparse : TCorpusShape::Dense;
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const std::string root = dir.path().toStdString();
  IniFileName = root + "/brelm-unlock.Ini";

  // Dense: files of the usual size, as many as it takes for the wanted number of events.
  TCorpusOptions corpus;
  corpus.Shape = shape;
  corpus.FileBytes = 500'000;
  corpus.FileCount = SparseFiles;
  if (shape == TCorpusShape::Dense) {
    corpus.FileCount = 1;
    TCorpusStats sample;
    GenerateResultFile(corpus, 0, sample);
    corpus.FileCount = static_cast<int>((WantedDenseEvents + sample.Events - 1) / sample.Events);
  }
  const TCorpusStats stats = WriteCorpus(root + "/results", corpus);

  TFreedesktopServices desktop;
  SetDesktopServices(&desktop);
  const auto silent = qScopeGuard([] { SetDesktopServices(nullptr); });
  TMainForm form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  TPaintCounter paints;
  form.installEventFilter(&paints);

  TAnalysisOptions options;
  options.ResultDir = root + "/results";
  options.OutDate = true;
  options.ColumnOrder = ColumnNames();
  TNoProgress noProgress;
  double quiet = 1e9, dialog = 1e9;
  int paintsPerRun = 0;
  // Alternating rounds, best of each: the machine's noise hits both alike.
  for (int round = 0; round < Rounds; ++round) {
    options.OutputFile = root + "/quiet.csv";
    QElapsedTimer timer;
    timer.start();
    RunAnalysis(options, noProgress);
    quiet = std::min(quiet, Seconds(timer));

    options.OutputFile = root + "/dialog.csv";
    paints.Paints = 0;
    timer.start();
    RunAnalysis(options, form.RunProgress());
    form.RunProgress().EndRun(); // the last text shown, as the dialog ends its run
    const double elapsed = Seconds(timer);
    if (elapsed < dialog) {
      dialog = elapsed;
      paintsPerRun = paints.Paints;
    }
    form.RunProgress().EnableControls(true);
  }

  // The dialog's run wrote the same file, and its last text reached the status bar.
  QFile quietFile(QString::fromStdString(root + "/quiet.csv")), dialogFile(QString::fromStdString(root + "/dialog.csv"));
  QVERIFY(quietFile.open(QIODevice::ReadOnly) && dialogFile.open(QIODevice::ReadOnly));
  const QByteArray written = dialogFile.readAll();
  QCOMPARE(written, quietFile.readAll());
  QCOMPARE(static_cast<std::uint64_t>(written.count("\r\n")), stats.Events);
  QVERIFY(form.m_StatusBar->currentMessage().contains(QStringLiteral("dialog.csv")));

  const double ratio = dialog / quiet;
  qInfo("%llu events in %d files", static_cast<unsigned long long>(stats.Events), corpus.FileCount);
  qInfo("progress that does nothing: %.3f s", quiet);
  qInfo("the dialog:                 %.3f s, %d window repaints in %.1f display frames of 16 ms", dialog,
        paintsPerRun, dialog / 0.016);
  qInfo("dialog / nothing: %.2f   target <= %.1f: %s", ratio, AllowedRatio, ratio <= AllowedRatio ? "PASS" : "FAIL");
  QVERIFY2(ratio <= AllowedRatio, "the dialog slows the run down by more than the target allows");
}

QTEST_MAIN(DialogBench)
#include "DialogBench.moc"
