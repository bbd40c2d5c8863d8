#include "FolderListUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

constexpr int IndentStep = 8;
constexpr int PathRole = Qt::UserRole;

} // namespace

TListItemDelegate::TListItemDelegate(int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), RowHeight(rowHeight) {}

QSize TListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(RowHeight);
  return size;
}

void TListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem indented(option);
  indented.rect.setLeft(option.rect.left() + index.data(IndentRole).toInt() * IndentStep);
  QStyledItemDelegate::paint(painter, indented, index);
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemDoubleClicked, this, &TDirectoryListBox::EnterItem);
  // A current folder that has gone leaves the root.
  if (!SetDirectory(QDir::currentPath())) SetDirectory(u"/"_s);
}

bool TDirectoryListBox::SetDirectory(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isDir() || !info.isExecutable()) return false;
  const QString folder = QDir::cleanPath(info.absoluteFilePath());
  if (folder == CurrentDir) return true;
  CurrentDir = folder;
  Fill();
  emit Changed();
  return true;
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem() != nullptr) {
    EnterItem(currentItem());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::EnterItem(QListWidgetItem* item) {
  if (item != nullptr) SetDirectory(item->data(PathRole).toString());
}

void TDirectoryListBox::Fill() {
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  auto add = [this](const QIcon& icon, const QString& text, const QString& path, int level) {
    auto* item = new QListWidgetItem(icon, text, this);
    item->setData(PathRole, path);
    item->setData(TListItemDelegate::IndentRole, level);
    return item;
  };

  clear();
  QString path = u"/"_s;
  QListWidgetItem* current = add(openIcon, path, path, 0);
  const QStringList parts = CurrentDir.split(u'/', Qt::SkipEmptyParts);
  for (int i = 0; i < parts.size(); ++i) {
    path = QDir(path).filePath(parts[i]);
    current = add(openIcon, parts[i], path, i + 1);
  }
  const QFileInfoList subfolders =
      QDir(CurrentDir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  for (const QFileInfo& subfolder : subfolders)
    add(closedIcon, subfolder.fileName(), subfolder.absoluteFilePath(), static_cast<int>(parts.size()) + 1);
  setCurrentItem(current);
  scrollToItem(current);
}

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
  FillVolumes();
  connect(this, &QComboBox::activated, this, &TDriveComboBox::OnActivated);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
  DirList = list;
  connect(list, &TDirectoryListBox::Changed, this, &TDriveComboBox::FollowList);
  FollowList();
}

void TDriveComboBox::ChangeToDriveOf(const QString& path) {
  const QString root = VolumeOf(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  if (DirList != nullptr && root != VolumeOf(DirList->Directory())) ShowVolume(root);
}

void TDriveComboBox::showPopup() {
  FillVolumes();
  if (DirList != nullptr) FollowList();
  QComboBox::showPopup();
}

void TDriveComboBox::keyPressEvent(QKeyEvent* event) {
  const bool typed = !event->text().isEmpty() && event->text().front().isPrint() &&
                     !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (typed) return;
  QComboBox::keyPressEvent(event);
}

void TDriveComboBox::FillVolumes() {
  // The root is always there, even where the mount table cannot be read.
  QStringList roots{u"/"_s};
  QHash<QString, QString> labels;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    // Bind mounts of single files (containers) are no drives.
    if (!volume.isValid() || !volume.isReady() || !QFileInfo(root).isDir() || roots.contains(root)) continue;
    roots << root;
    labels.insert(root, volume.name());
  }
  roots.sort();

  const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
  clear();
  for (const QString& root : roots) {
    const QString label = labels.value(root);
    addItem(icon, label.isEmpty() ? root : u"%1 [%2]"_s.arg(root, label), root);
  }
}

QString TDriveComboBox::VolumeOf(const QString& path) const {
  QString best = u"/"_s;
  for (int i = 0; i < count(); ++i) {
    const QString root = itemData(i).toString();
    const bool holds = path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
    if (holds && root.size() > best.size()) best = root;
  }
  return best;
}

void TDriveComboBox::FollowList() {
  const QString root = VolumeOf(DirList->Directory());
  CurrentFolders.insert(root, DirList->Directory());
  setCurrentIndex(findData(root));
}

void TDriveComboBox::OnActivated(int index) { ShowVolume(itemData(index).toString()); }

void TDriveComboBox::ShowVolume(const QString& root) {
  if (DirList == nullptr) return;
  // A remembered folder may have gone; then the volume's root, else the selector goes back.
  if (!DirList->SetDirectory(CurrentFolders.value(root, root)) && !DirList->SetDirectory(root)) FollowList();
}
