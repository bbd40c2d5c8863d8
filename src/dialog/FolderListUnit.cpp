/*
 * Passes double-clicks, Enter and drive choices to one shared TFolderModel and draws the folder
 * list and drive selector from it. The handlers call the model without redrawing their widgets, so
 * a change appears once Show runs. Paths cross between the model's native bytes and QString
 * through QFile's name coding.
 */
#include "FolderListUnit.h"

#include <QFile>
#include <QKeyEvent>
#include <QStyle>

namespace {

QString FromNative(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

} // namespace

TListItemDelegate::TListItemDelegate(int rowHeight, int levelIndent, QObject* parent)
    : QStyledItemDelegate(parent), RowHeight(rowHeight), LevelIndent(levelIndent) {}

QSize TListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(RowHeight);
  return size;
}

void TListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem indented(option);
  // Moves the left edge alone, so the row narrows: at level 2 with LevelIndent 10 it starts 20
  // pixels further in. An item without IndentRole reads as level 0.
  indented.rect.setLeft(option.rect.left() + index.data(IndentRole).toInt() * LevelIndent);
  QStyledItemDelegate::paint(painter, indented, index);
}

TDirectoryListBox::TDirectoryListBox(TFolderModel& model, QWidget* parent) : QListWidget(parent), Model(model) {
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { Model.EnterItem(static_cast<std::size_t>(row(item))); });
}

void TDirectoryListBox::Show() {
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  clear();
  for (const TFolderItem& row : Model.Items()) {
    auto* item = new QListWidgetItem(row.Open ? openIcon : closedIcon, FromNative(row.Name), this);
    item->setData(TListItemDelegate::IndentRole, row.Level);
  }
  setCurrentRow(static_cast<int>(Model.CurrentItem()));
  scrollToItem(currentItem());
}

QString TDirectoryListBox::Directory() const { return FromNative(Model.Folder()); }

bool TDirectoryListBox::SetDirectory(const QString& path) { return Model.Enter(QFile::encodeName(path).toStdString()); }

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
  // currentRow() is -1 when no row is current; the cast to size_t would turn that into a huge
  // index.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
    Model.EnterItem(static_cast<std::size_t>(currentRow()));
    return;
  }
  QListWidget::keyPressEvent(event);
}

TDriveComboBox::TDriveComboBox(TFolderModel& model, QWidget* parent) : QComboBox(parent), Model(model) {
  // activated reports the user's choices, not setCurrentIndex, so Show can set the index without
  // calling back into the model.
  connect(this, &QComboBox::activated, this, [this](int index) { Model.ChooseDrive(static_cast<std::size_t>(index)); });
}

void TDriveComboBox::Show() {
  if (Model.DrivesChanged()) {
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    clear();
    for (const TDrive& drive : Model.Drives())
      addItem(icon, FromNative(drive.Name), FromNative(drive.Root));
  }
  setCurrentIndex(Model.DriveIndex());
}

void TDriveComboBox::showPopup() {
  Model.ReadDrives();
  QComboBox::showPopup();
}

void TDriveComboBox::keyPressEvent(QKeyEvent* event) {
  // Arrow keys carry no text and Enter carries a control character, so both still reach the combo
  // box.
  const bool typed = !event->text().isEmpty() && event->text().front().isPrint() &&
                     !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (typed) return;
  QComboBox::keyPressEvent(event);
}
