// The whole run with the real dialog as its progress, against the same run with a progress
// that does nothing, on a dense corpus, on a sparse one, whose files pass at once between few
// events, and on a player's folder of 100,000 files (the `many` shape, made beforehand by
// brelm-corpus; its folder in BRELM_BENCH_MANY_DIR, else the rows are skipped), read whole and
// re-run from the cache: the dialog's status texts, repaints and event handling may cost at most
// a fifth more. The rounds alternate, and
// each figure is the median of its rounds. The dialog beeps through the real desktop services,
// as the program does. Run on the offscreen platform (QT_QPA_PLATFORM=offscreen).
#include <QDir>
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

double Median(QList<double> values) {
  std::sort(values.begin(), values.end());
  const qsizetype n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The events that brelm-corpus counted in the folder it wrote (its corpus.info); 0 if unknown.
std::uint64_t CorpusEvents(const QString& folder) {
  QFile info(folder + QStringLiteral("/corpus.info"));
  if (!info.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& field : info.readAll().simplified().split(' '))
    if (field.startsWith("events=")) return field.mid(7).toULongLong();
  return 0;
}

} // namespace

class DialogBench : public QObject {
  Q_OBJECT

private slots:
  void runThroughDialog_data();
  void runThroughDialog();
};

void DialogBench::runThroughDialog_data() {
  QTest::addColumn<int>("shape");
  QTest::addColumn<bool>("fromCache");
  QTest::newRow("dense") << static_cast<int>(TCorpusShape::Dense) << false;
  QTest::newRow("sparse") << static_cast<int>(TCorpusShape::Sparse) << false;
  QTest::newRow("many") << static_cast<int>(TCorpusShape::Many) << false;
  // A player's re-run after an update: the run is short, so what the dialog adds for each file weighs more.
  QTest::newRow("many, from the cache") << static_cast<int>(TCorpusShape::Many) << true;
}

void DialogBench::runThroughDialog() {
  QFETCH(int, shape);
  QFETCH(bool, fromCache);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const std::string root = dir.path().toStdString();
  IniFileName = root + "/brelm-unlock.Ini";

  TCorpusOptions corpus;
  corpus.Shape = static_cast<TCorpusShape>(shape);
  std::string results = root + "/results";
  std::uint64_t events = 0;
  if (corpus.Shape == TCorpusShape::Many) {
    const QString many = qEnvironmentVariable("BRELM_BENCH_MANY_DIR");
    if (many.isEmpty()) QSKIP("BRELM_BENCH_MANY_DIR names no folder of the many shape");
    results = many.toStdString();
    events = CorpusEvents(many);
    QVERIFY2(events > 0, "BRELM_BENCH_MANY_DIR has no corpus.info of brelm-corpus");
  } else {
    // Dense: files of the usual size, as many as it takes for the wanted number of events.
    corpus.FileBytes = 500'000;
    corpus.FileCount = SparseFiles;
    if (corpus.Shape == TCorpusShape::Dense) {
      corpus.FileCount = 1;
      TCorpusStats sample;
      GenerateResultFile(corpus, 0, sample);
      corpus.FileCount = static_cast<int>((WantedDenseEvents + sample.Events - 1) / sample.Events);
    }
    events = WriteCorpus(results, corpus).Events;
  }

  TFreedesktopServices desktop;
  SetDesktopServices(&desktop);
  const auto silent = qScopeGuard([] { SetDesktopServices(nullptr); });
  TMainForm form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  TPaintCounter paints;
  form.installEventFilter(&paints);

  TAnalysisOptions options;
  options.ResultDir = results;
  options.OutDate = true;
  options.ColumnOrder = ColumnNames();
  TNoProgress noProgress;
  std::size_t filesFromCache = 0;
  if (fromCache) {
    options.CacheFolder = root + "/cache";
    QVERIFY(QDir().mkpath(QString::fromStdString(options.CacheFolder)));
    options.FilesFromCache = &filesFromCache;
    options.OutputFile = root + "/first.csv";
    RunAnalysis(options, noProgress); // fills the cache
  }
  QList<double> quiet, dialog;
  QList<int> paintsPerRun;
  std::size_t files = 0;
  for (int round = 0; round < Rounds; ++round) {
    options.OutputFile = root + "/quiet.csv";
    QElapsedTimer timer;
    timer.start();
    files = RunAnalysis(options, noProgress);
    quiet << Seconds(timer);

    options.OutputFile = root + "/dialog.csv";
    paints.Paints = 0;
    timer.start();
    RunAnalysis(options, form.RunProgress());
    form.RunProgress().EndRun(); // the last text shown, as the dialog ends its run
    dialog << Seconds(timer);
    if (fromCache) QCOMPARE(filesFromCache, files);
    paintsPerRun << paints.Paints;
    form.RunProgress().EnableControls(true);
  }

  // The dialog's run wrote the same file, and its last text reached the status bar.
  QFile quietFile(QString::fromStdString(root + "/quiet.csv")), dialogFile(QString::fromStdString(root + "/dialog.csv"));
  QVERIFY(quietFile.open(QIODevice::ReadOnly) && dialogFile.open(QIODevice::ReadOnly));
  const QByteArray written = dialogFile.readAll();
  QCOMPARE(written, quietFile.readAll());
  QCOMPARE(static_cast<std::uint64_t>(written.count("\r\n")), events);
  QVERIFY(form.m_StatusBar->currentMessage().contains(QStringLiteral("dialog.csv")));

  const double ratio = Median(dialog) / Median(quiet);
  std::sort(paintsPerRun.begin(), paintsPerRun.end());
  qInfo("%llu events in %zu files, median of %d rounds", static_cast<unsigned long long>(events), files, Rounds);
  qInfo("progress that does nothing: %.3f s", Median(quiet));
  qInfo("the dialog:                 %.3f s, %d window repaints in %.1f display frames of 16 ms", Median(dialog),
        paintsPerRun[Rounds / 2], Median(dialog) / 0.016);
  qInfo("dialog / nothing: %.2f   target <= %.1f: %s", ratio, AllowedRatio, ratio <= AllowedRatio ? "PASS" : "FAIL");
  QVERIFY2(ratio <= AllowedRatio, "the dialog slows the run down by more than the target allows");
}

QTEST_MAIN(DialogBench)
#include "DialogBench.moc"
