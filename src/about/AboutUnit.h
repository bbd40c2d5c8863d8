// The About box. TAboutDialogBox, a component the main dialog holds, reads the program's version
// information afresh on every Execute and shows it in a new TAboutForm, which it destroys when
// the form has closed. A click on the form's logo plays the start-up sound and opens the
// maker's web site.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>

#include "FormsUnit.h"

class QFrame;
class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
  Q_OBJECT

public:
  explicit TAboutForm(QWidget* parent = nullptr);

  QFrame* m_Panel;
  QLabel* m_SoftwareImg;
  QLabel* m_ProductNameTitle;
  QLabel* m_VersionTitle;
  QLabel* m_CopyrightTitle;
  QLabel* m_CommentsTitle;
  QPushButton* m_OKBtn;
  QLabel* m_ProductName;
  QLabel* m_Version;
  QLabel* m_Copyright;
  QLabel* m_CommentsText;

  // Sets the four values beside their titles; the one-line labels take the width of their text.
  void SetTexts(const QString& productName, const QString& version, const QString& copyright,
                const QString& comments);

  void OnSoftImgClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Esc does not close the box; Enter presses OK.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

class TAboutDialogBox : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString ProductName MEMBER ProductName)
  Q_PROPERTY(QString Version MEMBER Version)
  Q_PROPERTY(QString Copyright MEMBER Copyright)
  Q_PROPERTY(QString Comments MEMBER Comments)

public:
  explicit TAboutDialogBox(QObject* parent = nullptr);

  // Reads the four texts from the executable's version information, then shows the About box
  // modally; returns when it has closed.
  void Execute();

  QString ProductName;
  QString Version;
  QString Copyright;
  QString Comments;

  // Shows the form; tests answer it here.
  TModalRunner ExecuteDialog = ExecModal;

private:
  void ReadProductName();
  void ReadVersion();
  void ReadCopyright();
  void ReadComments();
  void ShowAboutForm();
};
