// What the dialog tests share: a stand-in for the user that answers every modal dialog and
// remembers what it was shown, and a log of the status bar's texts. Nothing here ever shows a
// real modal dialog, so no test can hang.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../about/RecordingDesktop.h"
#include "../analysis/ResultFileFixtures.h"
#include "DelimitedOutput.h"
#include "FolderListUnit.h"
#include "MainUnit.h"

namespace fx {

struct TShownBox {
  QMessageBox::Icon Icon;
  QString Title;
  QString Text;
  QMessageBox::StandardButtons Buttons;
  QStringList ActionButtons; // the texts of the buttons of the box's own
  QMessageBox::StandardButton DefaultButton, EscapeButton;
};

// Answers the form's modal dialogs: the save dialog with SaveAs (empty: cancel), every message
// box with OK, or with its own button named ChooseButton when it has one.
class TModalAnswers {
public:
  QString SaveAs;
  std::function<void(QFileDialog&)> InspectSave; // looks at the save dialog before it is answered
  std::function<int(QFileDialog&)> AnswerSave;   // replaces the answer with SaveAs
  QString ChooseButton; // the object name of a message box's button to click instead of OK
  int SaveDialogsShown = 0;
  std::vector<TShownBox> Boxes;
  QStringList OtherDialogs;

  TModalRunner Runner() {
    return [this](QDialog& dialog) { return Answer(dialog); };
  }

private:
  int Answer(QDialog& dialog) {
    if (auto* save = qobject_cast<QFileDialog*>(&dialog)) {
      ++SaveDialogsShown;
      if (InspectSave) InspectSave(*save);
      if (AnswerSave) return AnswerSave(*save);
      if (SaveAs.isEmpty()) return QDialog::Rejected;
      save->selectFile(SaveAs);
      return QDialog::Accepted;
    }
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      QStringList actions;
      for (QAbstractButton* button : box->buttons())
        if (box->standardButton(button) == QMessageBox::NoButton) actions << button->text();
      Boxes.push_back({box->icon(), box->windowTitle(), box->text(), box->standardButtons(), actions,
                       box->standardButton(box->defaultButton()), box->standardButton(box->escapeButton())});
      if (auto* chosen = box->findChild<QPushButton*>(ChooseButton); chosen != nullptr && !ChooseButton.isEmpty()) {
        chosen->click();
        return box->result();
      }
      return QMessageBox::Ok;
    }
    OtherDialogs << dialog.metaObject()->className();
    return QDialog::Accepted;
  }
};

// Every text the status bar shows, with whether the analysis button was enabled then.
struct TStatusLog {
  explicit TStatusLog(TMainForm& form) {
    QObject::connect(form.m_StatusBar, &QStatusBar::messageChanged, form.m_StatusBar, [this, &form](const QString& text) {
      Texts << text;
      ControlsEnabled << form.m_AnalysisBtn->isEnabled();
    });
  }
  QStringList Texts;
  QList<bool> ControlsEnabled;
};

// The column order the list shows, as catalogue indices.
inline QList<int> ListedColumns(const QListWidget& list) {
  QList<int> columns;
  for (int row = 0; row < list.count(); ++row) {
    const std::string name = list.item(row)->data(Qt::UserRole).toByteArray().toStdString();
    const auto& names = ColumnNames();
    const auto found = std::find(names.begin(), names.end(), name);
    columns.append(found == names.end() ? -1 : static_cast<int>(found - names.begin()));
  }
  return columns;
}

} // namespace fx
