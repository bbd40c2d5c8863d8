/*
 * Builds the main window from the DialogLayout table and connects its widgets to m_Dialog, which
 * decides on start, analysis and closing. Settings travel between widgets and TDialogState through
 * ReadState and ApplyState, while other methods show messages, the save dialog and progress.
 * Dragging in the column list runs from eventFilter into m_OrderGesture, whose answers place the
 * insertion mark and, on release, reorder the list. Text is converted here at the edge: captions
 * and column names come as CP932, messages as UTF-8 and paths as native bytes.
 */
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
#include <cstdlib>

#include "AboutUnit.h"
#include "DialogTexts.h"
#include "FolderListUnit.h"
#include "TextEncoding.h"

using namespace Qt::StringLiterals;

namespace {

// Keeping the original bytes beside the displayed Unicode text lets ColumnOrder return just what
// FillOrderList received, with no conversion back to CP932.
constexpr int ColumnNameRole = Qt::UserRole; // the column's CP932 name

std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
QString FromCp932(std::string_view text) { return QString::fromStdString(Cp932ToUtf8(text)); }
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QStringList ItemTexts(const auto& cp932Texts) {
  QStringList list;
  for (std::string_view text : cp932Texts) list << FromCp932(text);
  return list;
}

TPoint ToPoint(const QPoint& point) { return {point.x(), point.y()}; }
// QRect::right() and bottom() name the last pixel inside, while TRect ends one past it. A
// rectangle at x 10 with width 5 has right() 14 and becomes Left 10, Right 15; ToQRect gets the
// width back as 15 - 10.
TRect ToRect(const QRect& rect) { return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}; }
QRect ToQRect(const TRect& rect) { return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top); }

// Gives -1 when nothing is selected. The order list uses single selection, so the first selected
// item is the whole selection there.
int SelectedRow(const QListWidget& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? -1 : list.row(selected.first());
}

// The items' rectangles in the viewport, where the pointer's positions are.
std::vector<TRect> ItemRects(const QListWidget& list) {
  // Entry k belongs to row k, so an index found among the rectangles is a row number. Rows
  // scrolled out of view are included, with positions outside the client rectangle.
  std::vector<TRect> rects;
  for (int row = 0; row < list.count(); ++row) rects.push_back(ToRect(list.visualItemRect(list.item(row))));
  return rects;
}

TRect ClientRect(const QListWidget& list) { return ToRect(list.viewport()->rect()); }

// Icons and type names from what an entry is and from its name alone. Qt's own provider reads
// the first bytes of a file to tell its type, and reading a special file (/proc/kmsg, say)
// blocks for ever.
class TNameOnlyIconProvider final : public QFileIconProvider {
public:
  // Overriding one overload of icon hides the other inherited one; this forwarder keeps the lookup
  // by IconType available to the overload below.
  QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override {
    // The root is a directory too, so it has to be tested first to get the drive icon.
    if (info.isRoot()) return icon(Drive);
    return icon(info.isDir() ? Folder : File);
  }
  QString type(const QFileInfo& info) const override {
    if (!info.isFile()) return QFileIconProvider::type(info);
    // MatchExtension makes the database judge by the file name and leave the contents unread.
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
  }
};

// The insertion mark: a dotted frame that inverts what lies beneath it, as a focus rectangle
// does. Its geometry is the mark; hiding it erases the mark.
class TDropMarkView final : public QWidget {
public:
  explicit TDropMarkView(QWidget* parent) : QWidget(parent) {
    setObjectName(u"m_DropMarkView"_s);
    // The mark lies over the viewport, so without this it would take mouse events meant for the
    // list.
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
      // Pixels with an even x + y are inverted, so the dots alternate along both directions: (0,0)
      // and (2,0) are drawn, (1,0) and (0,1) are not.
      if ((x + y) % 2 == 0) painter.fillRect(x, y, 1, 1, Qt::black);
    };
    // Inverting a pixel twice would restore it, so no pixel may be visited twice. The horizontal
    // edges own the corners, the vertical loop covers rows 1 to bottom - 1, and the opposite edge
    // is skipped when it coincides with the first. At height 1, bottom is 0 and a single line is
    // drawn.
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

QString ApplicationTitle() { return FromCp932(ApplicationTitleText); }

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(u"MainForm"_s);
  setWindowTitle(ApplicationTitle());
  setFont(FormFont());
  setFixedSize(DialogClientWidth, DialogClientHeight);
  // Widgets come first, since FormCreate hands control to m_Dialog and form methods such as
  // ApplyState and SetStatusText use the widget pointers without checking them.
  CreateControls();
  FormCreate();
}

TMainForm::~TMainForm() = default;

// The form owns the action as its parent; the group just collects it. m_ActionList must exist
// before the first call.
QAction* TMainForm::AddAction(const QString& name, const QString& caption, void (TMainForm::*handler)()) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  m_ActionList->addAction(action);
  connect(action, &QAction::triggered, this, handler);
  return action;
}

// The caption is copied from the action once, and clicks are forwarded to it. Later changes to the
// action's text or enabled state do not reach the button; EnableControl acts on the button itself.
QPushButton* TMainForm::AddButton(const QString& name, QAction* action) {
  auto* button = new QPushButton(action->text(), this);
  button->setObjectName(name);
  // Enter presses the focused button only: there is no default button.
  button->setAutoDefault(true);
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  return button;
}

void TMainForm::CreateControls() {
  m_ActionList = new QActionGroup(this);
  m_ActionList->setObjectName(u"m_ActionList"_s);
  m_ActionList->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  // The actions must exist before the layout loop, because CreateControl passes them to AddButton,
  // which reads their captions.
  m_AnalysisAction = AddAction(u"m_AnalysisAction"_s, FromCp932(cp932::AnalysisCaption), &TMainForm::OnAnalysisExecute);
  m_ExitAction = AddAction(u"m_ExitAction"_s, FromCp932(cp932::ExitCaption), &TMainForm::OnExitExecute);
  m_AboutAction = AddAction(u"m_AboutAction"_s, FromCp932(cp932::AboutCaption), &TMainForm::OnAAboutExecute);

  QWidget* previousStop = nullptr;
  // The order of the rows sets the tab order. A row without a tab stop leaves previousStop as it
  // was, so for A, B, C with B no stop, Tab goes from A to C.
  for (const TControlLayout& row : DialogLayout) {
    QWidget* control = CreateControl(row);
    control->setGeometry(row.Place.Left, row.Place.Top, row.Place.Width, row.Place.Height);
    if (!row.AccessibleName.empty()) control->setAccessibleName(FromCp932(row.AccessibleName));
    // Indexed by the enumerator's value, which is how EnableControl finds the widget again.
    m_Controls[static_cast<std::size_t>(row.Control)] = control;
    if (!row.TabStop) {
      control->setFocusPolicy(Qt::NoFocus);
      continue;
    }
    if (previousStop != nullptr) setTabOrder(previousStop, control);
    previousStop = control;
  }

  // m_SaveDlg is built each time it is shown (ExecuteSaveDialog).
  m_AboutDlg = new TAboutDialogBox(this);
  m_AboutDlg->setObjectName(u"m_AboutDlg"_s);

  m_DirListBox->setFocus();
  m_Dialog.Folders().Start();
  ApplyState(TDialogState()); // the selections at start; the folder list stays on its own
}

QWidget* TMainForm::CreateControl(const TControlLayout& row) {
  // Each case stores the widget in its own member as well as returning it; placing it and setting
  // its focus policy are left to CreateControls. Leaving out a default lets the compiler warn
  // about an enumerator without a case.
  switch (row.Control) {
  case TDialogControl::DirList:
    m_DirListBox = new TDirectoryListBox(m_Dialog.Folders(), this);
    m_DirListBox->setObjectName(u"m_DirListBox"_s);
    m_DirListBox->setItemDelegate(new TListItemDelegate(row.ItemHeight, row.LevelIndent, m_DirListBox));
    return m_DirListBox;
  case TDialogControl::Drive:
    m_DrvCmb = new TDriveComboBox(m_Dialog.Folders(), this);
    m_DrvCmb->setObjectName(u"m_DrvCmb"_s);
    return m_DrvCmb;
  case TDialogControl::Analysis:
    m_AnalysisBtn = AddButton(u"m_AnalysisBtn"_s, m_AnalysisAction);
    return m_AnalysisBtn;
  case TDialogControl::Exit:
    m_ExitBtn = AddButton(u"m_ExitBtn"_s, m_ExitAction);
    return m_ExitBtn;
  case TDialogControl::Pause:
    m_CSVPauseCmbBox = new QComboBox(this);
    m_CSVPauseCmbBox->setObjectName(u"m_CSVPauseCmbBox"_s);
    m_CSVPauseCmbBox->addItems(ItemTexts(PauseItems));
    m_CSVPauseCmbBox->setMaxVisibleItems(row.VisibleItems);
    return m_CSVPauseCmbBox;
  case TDialogControl::Quoted:
    m_CSVQuotedCmbBox = new QComboBox(this);
    m_CSVQuotedCmbBox->setObjectName(u"m_CSVQuotedCmbBox"_s);
    m_CSVQuotedCmbBox->addItems(ItemTexts(QuotedItems));
    return m_CSVQuotedCmbBox;
  case TDialogControl::About:
    m_AboutButton = AddButton(u"m_AboutButton"_s, m_AboutAction);
    return m_AboutButton;
  case TDialogControl::OrderList:
    m_OutOrderListBox = new QListWidget(this);
    m_OutOrderListBox->setObjectName(u"m_OutOrderListBox"_s);
    m_OutOrderListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    m_OutOrderListBox->setItemDelegate(new TListItemDelegate(row.ItemHeight, row.LevelIndent, m_OutOrderListBox));
    m_OutOrderListBox->setUniformItemSizes(true);
    // Mouse events arrive at the viewport but key presses at the list itself, so the filter goes
    // on both. It reads m_OutOrderListBox on every event, so that pointer must be set before this.
    m_OutOrderListBox->viewport()->installEventFilter(this);
    m_OutOrderListBox->installEventFilter(this);
    // As a child of the viewport, the mark shares the coordinates of ItemRects and of the pointer
    // positions, and its geometry needs no translation.
    m_DropMarkView = new TDropMarkView(m_OutOrderListBox->viewport());
    return m_OutOrderListBox;
  case TDialogControl::Date:
    m_DateCheckBox = new QCheckBox(FromCp932(cp932::DateCaption), this);
    m_DateCheckBox->setObjectName(u"m_DateCheckBox"_s);
    return m_DateCheckBox;
  case TDialogControl::StatusBar:
    m_StatusBar = new QStatusBar(this);
    m_StatusBar->setObjectName(u"m_StatusBar"_s);
    m_StatusBar->setSizeGripEnabled(false);
    return m_StatusBar;
  }
  std::abort(); // every control has its case
}

void TMainForm::showEvent(QShowEvent* event) {
  // Centring happens at the first showing alone, so a window that is hidden and shown again keeps
  // the place the user gave it.
  if (!m_Placed) {
    CentreOnScreen(*this);
    m_Placed = true;
  }
  QWidget::showEvent(event);
}

// A false result from Close leaves the event unaccepted and the window open. The Exit action takes
// this path too, through close().
void TMainForm::closeEvent(QCloseEvent* event) { event->setAccepted(m_Dialog.Close()); }

void TMainForm::OnAnalysisExecute() { m_Dialog.OnAnalysisExecute(); }

// Pause and Quoted are combo box positions, so reordering PauseItems or QuotedItems changes what a
// given state means. The folder is taken from the model, not from the list widget.
TDialogState TMainForm::ReadState() const {
  TDialogState state;
  state.Dir = m_Dialog.Folders().Folder();
  state.Pause = m_CSVPauseCmbBox->currentIndex();
  state.Quoted = m_CSVQuotedCmbBox->currentIndex();
  state.OutDate = m_DateCheckBox->isChecked();
  state.ColumnOrder = ColumnOrder();
  return state;
}

void TMainForm::ApplyState(const TDialogState& state) {
  m_Dialog.Folders().Restore(state.Dir);
  m_CSVPauseCmbBox->setCurrentIndex(state.Pause);
  m_CSVQuotedCmbBox->setCurrentIndex(state.Quoted);
  m_DateCheckBox->setChecked(state.OutDate);
  FillOrderList(state.ColumnOrder);
}

void TMainForm::ShowError(std::string_view title, std::string_view text) {
  // The final state reaches the screen before the message box takes over.
  repaint();
  QMessageBox box(QMessageBox::Critical, FromUtf8(title), FromUtf8(text), QMessageBox::Ok, this);
  ExecuteDialog(box);
}

TCompletionChoice TMainForm::ShowCompletion(std::string_view title, std::string_view text) {
  repaint();
  QMessageBox box(QMessageBox::NoIcon, FromUtf8(title), FromUtf8(text), QMessageBox::Ok, this);
  QPushButton* statistics = box.addButton(FromCp932(cp932::ShowStatistics), QMessageBox::ActionRole);
  statistics->setObjectName(u"m_StatisticsBtn"_s);
  // Enter on the default button and Esc both answer Ok, so the statistics are shown only when
  // their button is chosen on purpose.
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  ExecuteDialog(box);
  return box.clickedButton() == statistics ? TCompletionChoice::ShowStatistics : TCompletionChoice::Close;
}

// The value of fileName on entry preselects a file. It is replaced only when the user accepts a
// non-empty choice; on a false result it is unchanged.
bool TMainForm::ExecuteSaveDialog(const std::string& folder, std::string& fileName) {
  // Built for this showing only, so that nothing is listed at start-up. Qt lists the folder a
  // file dialog is built with before an icon provider can be set, and with none given it
  // takes the folder it remembers for every Qt program: it is built on the root, which holds
  // folders, and enters the folder of the settings once the provider is in place.
  TNameOnlyIconProvider icons;
  QFileDialog dialog(this, FromCp932(cp932::SaveDialogTitle), QDir::rootPath());
  // The dialog does not own its provider. The provider is declared before the dialog and so is
  // destroyed after it.
  dialog.setIconProvider(&icons);
  dialog.setObjectName(u"m_SaveDlg"_s);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const TFileFilter& filter : SaveDialogFilters)
    filters << FromCp932(filter.Name) + u" ("_s + FromCp932(filter.Pattern) + u")"_s;
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(FromCp932(SaveDialogExtension));
  // An empty folder stands for the process's current directory. The file is selected after this,
  // so a name without a path belongs to the folder just set.
  dialog.setDirectory(folder.empty() ? QDir::currentPath() : FromNative(folder));
  if (!fileName.empty()) dialog.selectFile(FromNative(fileName));

  m_SaveDlg = &dialog;
  // The dialog lives on the stack, so the member must not outlast it. The guard clears it on each
  // return and on an exception, and, being declared later, runs before the dialog is destroyed.
  const auto forget = qScopeGuard([this] { m_SaveDlg = nullptr; });
  if (ExecuteDialog(dialog) != QDialog::Accepted) return false;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return false;
  fileName = NativePath(files.first());
  return true;
}

void TMainForm::OnExitExecute() { close(); }

void TMainForm::OnAAboutExecute() {
  m_Dialog.RunGuarded([this] { m_AboutDlg->Execute(); });
}

// Both views are redrawn together because entering a folder can change the selected drive as well
// as the rows.
void TMainForm::ShowFolders() {
  m_DirListBox->Show();
  m_DrvCmb->Show();
}

// The control's slot must already have been filled from its DialogLayout row; the pointer is used
// unchecked.
void TMainForm::EnableControl(TDialogControl control, bool enabled) {
  m_Controls[static_cast<std::size_t>(control)]->setEnabled(enabled);
}

void TMainForm::SetStatusText(const std::string& text) { m_StatusBar->showMessage(FromUtf8(text)); }

// Waiting user input is handled here as well, so the form's handlers can run while the caller is
// still in the middle of its work.
void TMainForm::RepaintAndHandleMessages() {
  // The widgets' updates are posted events: handling them paints what has changed.
  QCoreApplication::processEvents();
}

// Clearing the list also drops its selection; a caller that wants a row selected sets it
// afterwards, as OnOrderDragDrop does.
void TMainForm::FillOrderList(const std::vector<std::string>& columnOrder) {
  m_OutOrderListBox->clear();
  for (const std::string& name : columnOrder) {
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

void TMainForm::OnOrderStartDrag(const QPoint& pos) { m_OrderGesture.Press(ToPoint(pos)); }

void TMainForm::OnOrderDragOver(const QPoint& pos) {
  const TMarkChange change = m_OrderGesture.Move(ItemRects(*m_OutOrderListBox), ClientRect(*m_OutOrderListBox),
                                                 ToPoint(pos), SelectedRow(*m_OutOrderListBox));
  // One change can ask for both steps when the mark moves. Erasing has to come first, or the mark
  // just drawn would be hidden again.
  if (change.Erase) m_DropMarkView->hide();
  if (change.Draw) {
    m_DropMarkView->setGeometry(ToQRect(*change.Draw));
    m_DropMarkView->show();
    m_DropMarkView->raise();
  }
  if (m_OrderGesture.IsDragging()) {
    QWidget* viewport = m_OutOrderListBox->viewport();
    // While the button is held the viewport keeps receiving moves from beyond its edges, so pos
    // can lie outside and the cursor then shows that.
    viewport->setCursor(viewport->rect().contains(pos) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
  }
}

void TMainForm::OnOrderDragDrop(const TOrderDragGesture::TRelease& drop) {
  // The names are reordered rather than the items: read out, rearranged, and the list filled anew.
  // Selecting row MoveTo afterwards replaces the selection lost in refilling.
  std::vector<std::string> order = ColumnOrder();
  drop.Reorder(order);
  FillOrderList(order);
  m_OutOrderListBox->setCurrentRow(drop.MoveTo);
}

// Serves both Esc and the release. Hiding a hidden mark and unsetting an unset cursor do nothing,
// so it can also follow a plain click.
void TMainForm::EndOrderDrag() {
  m_DropMarkView->hide();
  m_OutOrderListBox->viewport()->unsetCursor();
}

// The list's events become the gesture's: a press, moves, Esc and the release.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  QWidget* viewport = m_OutOrderListBox->viewport();
  // Esc is consumed only during a drag; otherwise it goes on to the usual handling.
  if (watched == m_OutOrderListBox && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_OrderGesture.IsDragging()) {
    m_OrderGesture.Cancel();
    EndOrderDrag();
    return true;
  }
  if (watched != viewport) return QWidget::eventFilter(watched, event);

  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    // A press on the empty area below the rows has no valid index and starts no gesture.
    if (mouse->button() == Qt::LeftButton && m_OutOrderListBox->indexAt(pos).isValid()) OnOrderStartDrag(pos);
    return false; // the list selects the item pressed
  }
  case QEvent::MouseMove:
    if (!m_OrderGesture.IsActive()) return false;
    OnOrderDragOver(static_cast<QMouseEvent*>(event)->position().toPoint());
    return true; // while the button is held, moving never changes the selection
  case QEvent::MouseButtonRelease: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !m_OrderGesture.IsActive()) return false;
    // The rectangles and the selected row must be read while the list still has its old order,
    // before OnOrderDragDrop refills it.
    const TOrderDragGesture::TRelease release =
        m_OrderGesture.Release(ItemRects(*m_OutOrderListBox), ClientRect(*m_OutOrderListBox),
                               ToPoint(mouse->position().toPoint()), SelectedRow(*m_OutOrderListBox));
    // MoveTo and WasDrag answer separate questions: a negative MoveTo leaves the order alone,
    // while WasDrag decides whether the list gets to see the release.
    if (release.MoveTo >= 0) OnOrderDragDrop(release);
    EndOrderDrag();
    return release.WasDrag; // a press and release without a drag is an ordinary click
  }
  default:
    return false;
  }
}

void TMainForm::FormCreate() {
  m_Dialog.FormCreate();
}
