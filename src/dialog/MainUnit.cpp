#include "MainUnit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeDatabase>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <numeric>

#include "AboutUnit.h"
#include "BrelmErrors.h"
#include "DelimitedOutput.h"
#include "DesktopServices.h"
#include "FileSystem.h"
#include "FolderListUnit.h"
#include "IniFile.h"
#include "Morvik_Function_Unit.h"
#include "TextEncoding.h"

using namespace Qt::StringLiterals;

int DropIndex = -1;
QRect DropMark;

namespace {

constexpr std::string_view BasicSection = "BASIC";
constexpr std::string_view OrderSection = "OUT_ORDER";
constexpr int DragThreshold = 5;
constexpr int MarkHeight = 2;
constexpr qint64 FrameMilliseconds = 16;
constexpr int ColumnNameRole = Qt::UserRole; // the column's CP932 name

// The caption is also the application's title, which the error boxes carry.
const QString Caption = u"Brelm用開錠情報収集ダイアログ"_s;

std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
QString FromCp932(std::string_view text) { return QString::fromStdString(Cp932ToUtf8(text)); }

// Settings paths are CP932 in the file, native outside it.
QString ReadPath(const TIniFile& ini, std::string_view key, const QString& defaultPath) {
  return FromNative(Cp932ToNative(ini.ReadString(BasicSection, key, NativeToCp932(NativePath(defaultPath)))));
}
void WritePath(TIniFile& ini, std::string_view key, const QString& path) {
  ini.WriteString(BasicSection, key, NativeToCp932(NativePath(path)));
}

// A folder without its trailing "/", except for the root.
QString WithoutTrailingSlash(QString folder) {
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

void SetIndex(QComboBox& list, int index) { list.setCurrentIndex(index >= 0 && index < list.count() ? index : -1); }

std::vector<std::size_t> CatalogueOrder() {
  std::vector<std::size_t> order(ColumnNames().size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  return order;
}

// The catalogue index at each position of the order list, as the "OUT_ORDER" keys give it: key
// i holds the position of column i, and only the last column's key may be missing (it then
// goes last). Keys that do not place each column at a position of its own give the catalogue
// order, since the list must hold every column once.
std::vector<std::size_t> StoredColumnOrder(const TIniFile& ini) {
  const std::size_t count = ColumnNames().size();
  if (ini.ReadSection(OrderSection).empty()) return CatalogueOrder();
  constexpr std::size_t Free = static_cast<std::size_t>(-1);
  std::vector<std::size_t> order(count, Free);
  for (std::size_t column = 0; column < count; ++column) {
    std::int32_t position = ini.ReadInteger(OrderSection, std::to_string(column), -1);
    if (position == -1 && column == count - 1) position = static_cast<std::int32_t>(count - 1);
    if (position < 0 || static_cast<std::size_t>(position) >= count || order[static_cast<std::size_t>(position)] != Free)
      return CatalogueOrder();
    order[static_cast<std::size_t>(position)] = column;
  }
  return order;
}

int SelectedRow(const QListWidget& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? -1 : list.row(selected.first());
}

// The item under pos; below the last item or outside the list, the last item.
int OrderTargetIndex(const QListWidget& list, const QPoint& pos) {
  const QModelIndex index = list.viewport()->rect().contains(pos) ? list.indexAt(pos) : QModelIndex();
  return index.isValid() ? index.row() : list.count() - 1;
}

// Icons and type names from what an entry is and from its name alone. Qt's own provider reads
// the first bytes of a file to tell its type, and reading a special file (/proc/kmsg, say)
// blocks for ever.
class TNameOnlyIconProvider final : public QFileIconProvider {
public:
  QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return icon(Drive);
    return icon(info.isDir() ? Folder : File);
  }
  QString type(const QFileInfo& info) const override {
    if (!info.isFile()) return QFileIconProvider::type(info);
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
  }
};

// The insertion mark: a dotted frame that inverts what lies beneath it, as a focus rectangle
// does. Its geometry is the mark; hiding it erases the mark.
class TDropMarkView final : public QWidget {
public:
  explicit TDropMarkView(QWidget* parent) : QWidget(parent) {
    setObjectName(u"m_DropMarkView"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    const int right = width() - 1;
    const int bottom = height() - 1;
    auto dot = [&painter](int x, int y) {
      if ((x + y) % 2 == 0) painter.fillRect(x, y, 1, 1, Qt::black);
    };
    for (int x = 0; x <= right; ++x) {
      dot(x, 0);
      if (bottom > 0) dot(x, bottom);
    }
    for (int y = 1; y < bottom; ++y) {
      dot(0, y);
      if (right > 0) dot(right, y);
    }
  }
};

} // namespace

QString ApplicationTitle() { return Caption; }

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(u"MainForm"_s);
  setWindowTitle(Caption);
  setFont(FormFont());
  setFixedSize(280, 350);
  CreateControls();
  FormCreate();
}

TMainForm::~TMainForm() = default;

QAction* TMainForm::AddAction(const QString& name, const QString& caption, void (TMainForm::*handler)()) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  m_ActionList->addAction(action);
  connect(action, &QAction::triggered, this, handler);
  return action;
}

QPushButton* TMainForm::AddButton(const QString& name, QAction* action, const QRect& geometry) {
  auto* button = new QPushButton(action->text(), this);
  button->setObjectName(name);
  button->setGeometry(geometry);
  // Enter presses the focused button only: there is no default button.
  button->setAutoDefault(true);
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  return button;
}

void TMainForm::CreateControls() {
  m_DirListBox = new TDirectoryListBox(this);
  m_DirListBox->setObjectName(u"m_DirListBox"_s);
  m_DirListBox->setGeometry(8, 35, 150, 290);
  connect(m_DirListBox, &TDirectoryListBox::Changed, this, &TMainForm::m_DirListBoxChange);

  m_DrvCmb = new TDriveComboBox(this);
  m_DrvCmb->setObjectName(u"m_DrvCmb"_s);
  m_DrvCmb->setGeometry(10, 10, 150, 18);
  m_DrvCmb->SetDirList(m_DirListBox);

  m_ActionList = new QActionGroup(this);
  m_ActionList->setObjectName(u"m_ActionList"_s);
  m_ActionList->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  m_AnalysisAction = AddAction(u"m_AnalysisAction"_s, u"解析開始"_s, &TMainForm::OnAnalysisExecute);
  m_ExitAction = AddAction(u"m_ExitAction"_s, u"終了"_s, &TMainForm::OnExitExecute);
  m_AboutAction = AddAction(u"m_AboutAction"_s, u"About..."_s, &TMainForm::OnAAboutExecute);

  m_AnalysisBtn = AddButton(u"m_AnalysisBtn"_s, m_AnalysisAction, {170, 11, 100, 20});

  // m_SaveDlg is built each time it is shown (ExecuteSaveDialog).

  m_StatusBar = new QStatusBar(this);
  m_StatusBar->setObjectName(u"m_StatusBar"_s);
  m_StatusBar->setGeometry(0, 331, 280, 19);
  m_StatusBar->setSizeGripEnabled(false);

  m_ExitBtn = AddButton(u"m_ExitBtn"_s, m_ExitAction, {170, 35, 100, 20});

  m_CSVPauseCmbBox = new QComboBox(this);
  m_CSVPauseCmbBox->setObjectName(u"m_CSVPauseCmbBox"_s);
  m_CSVPauseCmbBox->setGeometry(170, 65, 100, 20);
  m_CSVPauseCmbBox->addItems({u"タブ区切り"_s, u"カンマ区切り"_s});
  m_CSVPauseCmbBox->setMaxVisibleItems(2);
  m_CSVPauseCmbBox->setCurrentIndex(1);

  m_CSVQuotedCmbBox = new QComboBox(this);
  m_CSVQuotedCmbBox->setObjectName(u"m_CSVQuotedCmbBox"_s);
  m_CSVQuotedCmbBox->setGeometry(170, 90, 100, 20);
  m_CSVQuotedCmbBox->addItems({u"シングルクオート"_s, u"ダブルクオート"_s, u"なし"_s});
  m_CSVQuotedCmbBox->setCurrentIndex(1);

  m_AboutButton = AddButton(u"m_AboutButton"_s, m_AboutAction, {170, 300, 100, 20});

  m_OutOrderListBox = new QListWidget(this);
  m_OutOrderListBox->setObjectName(u"m_OutOrderListBox"_s);
  m_OutOrderListBox->setGeometry(170, 115, 100, 150);
  m_OutOrderListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  m_OutOrderListBox->setItemDelegate(new TListItemDelegate(12, m_OutOrderListBox));
  m_OutOrderListBox->setUniformItemSizes(true);
  m_OutOrderListBox->viewport()->installEventFilter(this);
  m_OutOrderListBox->installEventFilter(this);
  m_DropMarkView = new TDropMarkView(m_OutOrderListBox->viewport());
  FillOrderList(CatalogueOrder());

  m_DateCheckBox = new QCheckBox(u"ア暦の挿入"_s, this);
  m_DateCheckBox->setObjectName(u"m_DateCheckBox"_s);
  m_DateCheckBox->setGeometry(170, 275, 100, 17);

  m_AboutDlg = new TAboutDialogBox(this);
  m_AboutDlg->setObjectName(u"m_AboutDlg"_s);

  const QList<QWidget*> tabOrder = {m_DirListBox,      m_DrvCmb,      m_AnalysisBtn,     m_ExitBtn,     m_CSVPauseCmbBox,
                                    m_CSVQuotedCmbBox, m_AboutButton, m_OutOrderListBox, m_DateCheckBox};
  for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  m_DirListBox->setFocus();
}

void TMainForm::showEvent(QShowEvent* event) {
  if (!m_Placed) {
    CentreOnScreen(*this);
    m_Placed = true;
  }
  QWidget::showEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The run is still using the dialog; it can be closed once the run has ended.
  if (m_Running) {
    event->ignore();
    return;
  }
  RunGuarded([this] { FormClose(); });
  event->accept();
}

void TMainForm::RunGuarded(const std::function<void()>& handler) {
  QString message;
  try {
    handler();
    return;
  } catch (const EBrelmError& error) {
    message = FromCp932(error.what());
    // Where it happened, unless the message names the file already.
    const QString file = FromNative(error.FileName());
    if (!file.isEmpty() && !message.contains(file)) {
      message += u"\n\n"_s + file;
      if (error.LineNumber() > 0) message += u" (%1 行目)"_s.arg(error.LineNumber());
    }
  } catch (const std::exception& error) {
    message = QString::fromLocal8Bit(error.what());
  }
  m_Running = false;
  repaint();
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message, QMessageBox::Ok, this);
  ExecuteDialog(box);
  EnableControls(true);
}

void TMainForm::OnAnalysisExecute() {
  RunGuarded([this] {
    const bool commaSeparated = m_CSVPauseCmbBox->currentIndex() != 0;
    char quoteChar = '"';
    if (m_CSVQuotedCmbBox->currentIndex() == 0) quoteChar = '\'';
    if (m_CSVQuotedCmbBox->currentIndex() == 2) quoteChar = 0;
    if (!ExecuteSaveDialog()) return;

    TAnalysisOptions options;
    options.ResultDir = NativePath(m_DirListBox->Directory());
    options.OutputFile = NativePath(m_SaveFileName);
    options.CommaSeparated = commaSeparated;
    options.QuoteChar = quoteChar;
    options.OutDate = m_DateCheckBox->isChecked();
    options.ColumnOrder = ColumnOrder();
    m_Running = true;
    m_LastPump.invalidate();
    RunAnalysis(options, *this);
    m_Running = false;

    // The final state reaches the screen before the message box takes over.
    repaint();
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), u"解析が終了しました。"_s, QMessageBox::Ok, this);
    ExecuteDialog(box);
    EnableControls(true);
  });
}

QString TMainForm::SaveDialogFolder() const {
  for (const QString& folder : {m_SaveFileName.isEmpty() ? QString() : QFileInfo(m_SaveFileName).absolutePath(),
                                m_SaveInitialDir})
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::currentPath();
}

bool TMainForm::ExecuteSaveDialog() {
  // Built for this showing only, so that nothing is listed at start-up. Qt lists the folder a
  // file dialog is built with before an icon provider can be set, and with none given it
  // takes the folder it remembers for every Qt program: it is built on the root, which holds
  // folders, and enters the folder of the settings once the provider is in place.
  TNameOnlyIconProvider icons;
  QFileDialog dialog(this, u"解析結果の保存ファイル指定"_s, QDir::rootPath());
  dialog.setIconProvider(&icons);
  dialog.setObjectName(u"m_SaveDlg"_s);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({u"CSV ファイル (*.csv)"_s, u"全てのファイル (*)"_s});
  dialog.setDefaultSuffix(u"csv"_s);
  dialog.setDirectory(SaveDialogFolder());
  if (!m_SaveFileName.isEmpty()) dialog.selectFile(m_SaveFileName);

  m_SaveDlg = &dialog;
  const auto forget = qScopeGuard([this] { m_SaveDlg = nullptr; });
  if (ExecuteDialog(dialog) != QDialog::Accepted) return false;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return false;
  m_SaveFileName = files.first();
  return true;
}

void TMainForm::OnExitExecute() { close(); }

void TMainForm::OnAAboutExecute() {
  RunGuarded([this] { m_AboutDlg->Execute(); });
}

void TMainForm::m_DirListBoxChange() { m_StatusBar->showMessage(QDir::toNativeSeparators(m_DirListBox->Directory())); }

void TMainForm::EnableControls(bool enabled) {
  const QList<QWidget*> controls = {m_DirListBox,    m_DrvCmb,      m_AnalysisBtn,     m_ExitBtn,     m_CSVQuotedCmbBox,
                                    m_CSVPauseCmbBox, m_AboutButton, m_OutOrderListBox, m_DateCheckBox};
  for (QWidget* control : controls) control->setEnabled(enabled);
}

void TMainForm::ShowStatus(const std::string& text) {
  const QString status = FromCp932(text);
  if (status != m_StatusBar->currentMessage()) m_StatusBar->showMessage(status);
}

void TMainForm::PumpMessages() {
  // Handling the window's messages costs more than writing an event's line does. The screen
  // shows a change once per display frame, so that is how often the window is repainted and
  // its messages are handled; the first call of a run always does both.
  if (m_LastPump.isValid() && m_LastPump.elapsed() < FrameMilliseconds) return;
  m_LastPump.start();
  repaint();
  QCoreApplication::processEvents();
}

void TMainForm::PlayBeep() { DesktopServices().Beep(); }

void TMainForm::FillOrderList(const std::vector<std::size_t>& catalogueOrder) {
  m_OutOrderListBox->clear();
  for (std::size_t column : catalogueOrder) {
    const std::string& name = ColumnNames()[column];
    auto* item = new QListWidgetItem(FromCp932(name), m_OutOrderListBox);
    item->setData(ColumnNameRole, QByteArray::fromStdString(name));
  }
}

std::vector<std::string> TMainForm::ColumnOrder() const {
  std::vector<std::string> order;
  for (int row = 0; row < m_OutOrderListBox->count(); ++row)
    order.push_back(m_OutOrderListBox->item(row)->data(ColumnNameRole).toByteArray().toStdString());
  return order;
}

void TMainForm::OnOrderStartDrag() { DropIndex = -1; }

void TMainForm::OnOrderDragOver(QObject* sender, const QPoint& pos, bool& accept) {
  auto* list = qobject_cast<QListWidget*>(sender);
  if (list == nullptr) return;
  accept = true;
  const int target = OrderTargetIndex(*list, pos);
  if (DropIndex >= 0 && target != DropIndex) m_DropMarkView->hide();
  if (target == DropIndex) return;

  QRect mark = list->visualItemRect(list->item(target));
  mark.setLeft(0);
  mark.setWidth(list->viewport()->width());
  if (target < SelectedRow(*list)) mark.setHeight(MarkHeight);
  else mark.setTop(mark.bottom() - (MarkHeight - 1));
  m_DropMarkView->setGeometry(mark);
  m_DropMarkView->show();
  m_DropMarkView->raise();
  DropIndex = target;
  DropMark = mark;
}

void TMainForm::OnOrderDragDrop(QObject* sender, const QPoint& pos) {
  auto* list = qobject_cast<QListWidget*>(sender);
  if (list == nullptr) return;
  const int target = OrderTargetIndex(*list, pos);
  const int selected = SelectedRow(*list);
  if (selected < 0 || target == selected) return;
  QListWidgetItem* item = list->takeItem(selected);
  list->insertItem(target, item);
  list->setCurrentItem(item);
}

void TMainForm::EndOrderDrag() {
  m_DropMarkView->hide();
  m_OutOrderListBox->viewport()->unsetCursor();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  QWidget* viewport = m_OutOrderListBox->viewport();
  if (watched == m_OutOrderListBox && event->type() == QEvent::KeyPress && m_OrderDrag == TOrderDrag::Dragging &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    EndOrderDrag();
    m_OrderDrag = TOrderDrag::Cancelled;
    return true;
  }
  if (watched != viewport) return QWidget::eventFilter(watched, event);

  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    if (mouse->button() == Qt::LeftButton && m_OutOrderListBox->indexAt(pos).isValid()) {
      m_OrderDrag = TOrderDrag::Pressed;
      m_OrderPressPos = pos;
      OnOrderStartDrag();
    }
    return false; // the list selects the item pressed
  }
  case QEvent::MouseMove: {
    if (m_OrderDrag == TOrderDrag::None) return false;
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QPoint moved = pos - m_OrderPressPos;
    if (m_OrderDrag == TOrderDrag::Pressed && std::max(std::abs(moved.x()), std::abs(moved.y())) >= DragThreshold)
      m_OrderDrag = TOrderDrag::Dragging;
    if (m_OrderDrag == TOrderDrag::Dragging) {
      bool accept = false;
      OnOrderDragOver(m_OutOrderListBox, pos, accept);
      const bool overList = m_OutOrderListBox->rect().contains(viewport->mapTo(m_OutOrderListBox, pos));
      viewport->setCursor(accept && overList ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    }
    return true; // while the button is held, moving never changes the selection
  }
  case QEvent::MouseButtonRelease: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || m_OrderDrag == TOrderDrag::None) return false;
    const QPoint pos = mouse->position().toPoint();
    const bool dragged = m_OrderDrag != TOrderDrag::Pressed;
    if (m_OrderDrag == TOrderDrag::Dragging && m_OutOrderListBox->rect().contains(viewport->mapTo(m_OutOrderListBox, pos)))
      OnOrderDragDrop(m_OutOrderListBox, pos);
    EndOrderDrag();
    m_OrderDrag = TOrderDrag::None;
    return dragged; // a press and release without a drag is an ordinary click
  }
  default:
    return false;
  }
}

void TMainForm::FormCreate() {
  if (IsRegularFile(IniFileName)) LoadSettings(TIniFile(IniFileName));
  m_DirListBoxChange();
}

void TMainForm::LoadSettings(const TIniFile& ini) {
  const QString dir = ReadPath(ini, "DIR", QString());
  if (!dir.isEmpty() && !m_DirListBox->SetDirectory(dir)) m_DrvCmb->ChangeToDriveOf(dir);
  SetIndex(*m_CSVPauseCmbBox, ini.ReadInteger(BasicSection, "PAUSE", m_CSVPauseCmbBox->currentIndex()));
  SetIndex(*m_CSVQuotedCmbBox, ini.ReadInteger(BasicSection, "QUOTED", m_CSVQuotedCmbBox->currentIndex()));
  m_SaveInitialDir = WithoutTrailingSlash(ReadPath(ini, "SAVE_DIR", m_SaveInitialDir));
  m_DateCheckBox->setChecked(ini.ReadBool(BasicSection, "OUT_DATE", m_DateCheckBox->isChecked()));
  FillOrderList(StoredColumnOrder(ini));
}

void TMainForm::FormClose() {
  TIniFile ini(IniFileName);
  WritePath(ini, "DIR", m_DirListBox->Directory());
  ini.WriteInteger(BasicSection, "PAUSE", m_CSVPauseCmbBox->currentIndex());
  ini.WriteInteger(BasicSection, "QUOTED", m_CSVQuotedCmbBox->currentIndex());
  // The folder of the file confirmed in this run of the program; empty when none was.
  WritePath(ini, "SAVE_DIR", m_SaveFileName.isEmpty() ? QString() : QFileInfo(m_SaveFileName).absolutePath());
  ini.WriteBool(BasicSection, "OUT_DATE", m_DateCheckBox->isChecked());
  const std::vector<std::string> order = ColumnOrder();
  for (std::size_t column = 0; column < order.size(); ++column) {
    const auto found = std::find(order.begin(), order.end(), ColumnNames()[column]);
    ini.WriteInteger(OrderSection, std::to_string(column),
                     found == order.end() ? -1 : static_cast<std::int32_t>(found - order.begin()));
  }
  ini.UpdateFile();
}
