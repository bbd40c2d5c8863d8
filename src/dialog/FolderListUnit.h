// The main dialog's folder list and drive selector, after the Windows controls they stand for.
// The list shows the current folder's chain of parents, then its subfolders; a double-click or
// Enter on an entry makes it the current folder. The "drives" are the mounted volumes' roots;
// the selector follows the list and remembers the folder last shown on each volume.
#pragma once

#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QString>
#include <QStyledItemDelegate>

// Rows of one fixed height, each indented by the level its item holds in IndentRole.
class TListItemDelegate : public QStyledItemDelegate {
public:
  static constexpr int IndentRole = Qt::UserRole + 1;

  TListItemDelegate(int rowHeight, QObject* parent);
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  int RowHeight;
};

class TDirectoryListBox : public QListWidget {
  Q_OBJECT

public:
  // Starts on the process's current folder, or on the root when that has gone.
  explicit TDirectoryListBox(QWidget* parent = nullptr);

  // The current folder: absolute, "/" separators, no trailing "/" except for the root.
  const QString& Directory() const { return CurrentDir; }
  // Makes path the current folder; false, and nothing changes, when it is no folder that can
  // be entered.
  bool SetDirectory(const QString& path);

signals:
  // The current folder has changed.
  void Changed();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void EnterItem(QListWidgetItem* item);
  void Fill();

  QString CurrentDir;
};

class TDriveComboBox : public QComboBox {
  Q_OBJECT

public:
  explicit TDriveComboBox(QWidget* parent = nullptr);

  // Links the selector and list: from now on each follows the other.
  void SetDirList(TDirectoryListBox* list);
  // When path lies on another volume than the list's folder, shows that volume's current
  // folder; path itself need not exist.
  void ChangeToDriveOf(const QString& path);

protected:
  // The volumes are read again whenever the list opens, so that new mounts show up.
  void showPopup() override;
  // Typed letters do not choose a drive.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void FillVolumes();
  QString VolumeOf(const QString& path) const;
  void FollowList();
  void OnActivated(int index);
  void ShowVolume(const QString& root);

  TDirectoryListBox* DirList = nullptr;
  QHash<QString, QString> CurrentFolders; // volume root -> folder last shown on it
};
