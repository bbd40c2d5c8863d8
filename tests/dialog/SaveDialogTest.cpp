// Where the save dialog opens and what listing a folder in it touches. Qt keeps the folder a
// file dialog last showed in its shared QtProject.conf; this test gives it a configuration
// folder of its own, set before anything of Qt starts, naming a folder the dialog must not open.
#include <QApplication>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "DialogTestFixtures.h"
#include "Morvik_Function_Unit.h"

using namespace Qt::StringLiterals;

namespace {

QString Native(const std::string& path) { return QString::fromStdString(path); }

// The names of the entries of folder opened since Watch was built.
class TOpenWatch {
public:
  explicit TOpenWatch(const QString& folder) : Fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (Fd >= 0) Valid = inotify_add_watch(Fd, QFile::encodeName(folder).constData(), IN_OPEN) >= 0;
  }
  ~TOpenWatch() {
    if (Fd >= 0) ::close(Fd);
  }
  TOpenWatch(const TOpenWatch&) = delete;
  TOpenWatch& operator=(const TOpenWatch&) = delete;

  bool Valid = false;

  QStringList OpenedEntries() {
    QStringList names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(Fd, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0) names << QString::fromLocal8Bit(event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

private:
  int Fd;
};

} // namespace

class SaveDialogTest : public QObject {
  Q_OBJECT

public:
  explicit SaveDialogTest(QString remembered) : Remembered(std::move(remembered)) {}

private slots:
  void init();
  void cleanup();
  // First: Qt reads its remembered folder only for the first file dialog of a process.
  void rememberedFolderNeverOpened();
  void storedFolder();
  void listingNeverReadsFiles();

private:
  std::unique_ptr<TMainForm> NewForm();
  QString OpenedFolder(TMainForm& form);

  QString Remembered;
  QString StartFolder;
  std::unique_ptr<fx::TTempDir> Dir;
  fx::TModalAnswers Answers;
};

void SaveDialogTest::init() {
  Dir = std::make_unique<fx::TTempDir>();
  Answers = fx::TModalAnswers();
  IniFileName = *Dir / "brelm-unlock.Ini";
  StartFolder = QDir::currentPath();
  QDir::setCurrent(Native(Dir->Path().string()));
}

void SaveDialogTest::cleanup() {
  QDir::setCurrent(StartFolder);
  Dir.reset();
}

std::unique_ptr<TMainForm> SaveDialogTest::NewForm() {
  auto form = std::make_unique<TMainForm>();
  form->ExecuteDialog = Answers.Runner();
  return form;
}

QString SaveDialogTest::OpenedFolder(TMainForm& form) {
  QString opened;
  Answers.InspectSave = [&opened](QFileDialog& dialog) { opened = dialog.directory().absolutePath(); };
  form.m_AnalysisAction->trigger();
  return opened;
}

void SaveDialogTest::rememberedFolderNeverOpened() {
  const auto form = NewForm();
  // No folder in the settings: the current folder, not the one Qt remembers.
  QCOMPARE(OpenedFolder(*form), QDir::currentPath());
  QVERIFY(Remembered != QDir::currentPath());
}

void SaveDialogTest::storedFolder() {
  const QString stored = Native(*Dir / "csv");
  QVERIFY(QDir().mkpath(stored));
  fx::WriteBytes(IniFileName, "[BASIC]\r\nSAVE_DIR=" + stored.toStdString() + "\r\n");
  const auto form = NewForm();
  QCOMPARE(OpenedFolder(*form), stored);

  // A stored folder that is gone: the current folder.
  fx::WriteBytes(IniFileName, "[BASIC]\r\nSAVE_DIR=" + stored.toStdString() + "/gone\r\n");
  const auto second = NewForm();
  QCOMPARE(OpenedFolder(*second), QDir::currentPath());
}

// Telling a file's type from its first bytes would block for ever on a special file such as
// /proc/kmsg; an ordinary file without extension shows whether the listing opens files.
void SaveDialogTest::listingNeverReadsFiles() {
  const QString folder = Native(*Dir / "csv");
  QVERIFY(QDir().mkpath(folder));
  fx::WriteBytes(folder.toStdString() + "/notes", "%PDF-1.4\n");
  fx::WriteBytes(folder.toStdString() + "/list.csv", "a,b\r\n");
  fx::WriteBytes(IniFileName, "[BASIC]\r\nSAVE_DIR=" + folder.toStdString() + "\r\n");
  TOpenWatch watch(folder);
  QVERIFY(watch.Valid);
  const auto form = NewForm();
  QStringList types;
  Answers.InspectSave = [&](QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    for (const QString& name : {u"notes"_s, u"list.csv"_s}) {
      const QModelIndex index = model->index(folder + u'/' + name);
      QTRY_VERIFY(!model->type(index).isEmpty());
      types << model->type(index);
      QVERIFY(!model->data(index, Qt::DecorationRole).value<QIcon>().isNull());
    }
  };
  form->m_AnalysisAction->trigger();
  QCOMPARE(types.size(), 2);
  QCOMPARE(watch.OpenedEntries(), QStringList());
}

int main(int argc, char* argv[]) {
  // Qt's configuration folder, with a remembered file-dialog folder as Qt writes it, before
  // Qt reads any of it.
  const QTemporaryDir config;
  if (!config.isValid()) return 1;
  const QString remembered = config.filePath(u"remembered"_s);
  if (!QDir().mkpath(remembered)) return 1;
  QFile conf(config.filePath(u"QtProject.conf"_s));
  if (!conf.open(QIODevice::WriteOnly) ||
      conf.write("[FileDialog]\nlastVisited=" + QUrl::fromLocalFile(remembered).toEncoded() + "\n") < 0)
    return 1;
  conf.close();
  setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);

  QApplication application(argc, argv);
  SaveDialogTest test(remembered);
  return QTest::qExec(&test, argc, argv);
}

#include "SaveDialogTest.moc"
