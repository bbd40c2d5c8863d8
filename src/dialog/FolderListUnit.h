// The main dialog's folder list and drive selector on Qt: two views of the core's TFolderModel.
// The list draws its rows, indented by level, and forwards a double-click or Enter on a row;
// the selector draws the drives and forwards the user's choice. The rules live in the model.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStyledItemDelegate>

#include "FolderModelUnit.h"

// Rows of one fixed height, each indented by levelIndent times the level its item holds in IndentRole.
class TListItemDelegate : public QStyledItemDelegate {
public:
  static constexpr int IndentRole = Qt::UserRole + 1;

  TListItemDelegate(int rowHeight, int levelIndent, QObject* parent);
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  int RowHeight;
  int LevelIndent;
};

class TDirectoryListBox : public QListWidget {
public:
  TDirectoryListBox(TFolderModel& model, QWidget* parent);

  // Draws the model's rows anew, the current folder selected.
  void Show();

  // The model's folder, and entering one, in Qt's terms.
  QString Directory() const;
  bool SetDirectory(const QString& path);

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  TFolderModel& Model;
};

class TDriveComboBox : public QComboBox {
public:
  TDriveComboBox(TFolderModel& model, QWidget* parent);

  // Draws the model's drives, the current folder's selected.
  void Show();

protected:
  // The drives are read again whenever the list opens, so that new mounts show up.
  void showPopup() override;
  // Typed letters do not choose a drive.
  void keyPressEvent(QKeyEvent* event) override;

private:
  TFolderModel& Model;
};
