/*
 * Lays out a fixed-size dialog in code and fills it with four strings looked up in the running
 * executable. Execute first stores the strings in the component's members; ShowAboutForm then
 * copies them into a parentless form through SetTexts and hands that form to the ExecuteDialog
 * runner. The logo is a plain label without a click signal, so the form watches it through an
 * event filter.
 */
#include "AboutUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <memory>
#include <string>

#include "Morvik_Function_Unit.h"
#include "TextEncoding.h"

using namespace Qt::StringLiterals;

namespace {

// Rows start 20 pixels apart (80, 100, 120, 140), which leaves 8 pixels between two labels.
constexpr int LabelHeight = 12;

// The parent owns the label. No layout manages it, so its width is taken from the size hint once
// the text is set; the value labels start empty and get theirs in SetLabelText.
QLabel* AddLabel(QWidget* parent, const QString& name, int left, int top, const QString& text = QString()) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->move(left, top);
  label->setText(text);
  label->resize(label->sizeHint().width(), LabelHeight);
  return label;
}

void SetLabelText(QLabel* label, const QString& text) {
  label->setText(text);
  // Without this the label would keep the width of its former text and cut off a longer one.
  label->resize(label->sizeHint().width(), LabelHeight);
}

// The looked-up value is treated as CP932 and goes through UTF-8 to become a QString.
QString VersionString(const char* key) {
  const std::string executable = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
  return QString::fromStdString(Cp932ToUtf8(GetVersionString(executable, key)));
}

} // namespace

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(u"AboutForm"_s);
  setWindowTitle(u"バージョン情報"_s);
  // Set before any label exists, because AddLabel measures its text in the font inherited from
  // here.
  setFont(FormFont());
  setFixedSize(250, 280);

  // A sunken box draws an outer lowered and an inner raised bevel.
  m_Panel = new QFrame(this);
  m_Panel->setObjectName(u"m_Panel"_s);
  m_Panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  m_Panel->setGeometry(10, 10, 230, 233);

  m_SoftwareImg = new QLabel(m_Panel);
  m_SoftwareImg->setObjectName(u"m_SoftwareImg"_s);
  m_SoftwareImg->setGeometry(15, 8, 200, 50);
  m_SoftwareImg->setPixmap(QPixmap(u":/about/AboutLogo.png"_s));
  m_SoftwareImg->setScaledContents(true);
  m_SoftwareImg->setCursor(Qt::PointingHandCursor);
  // Routes the label's events through eventFilter before the label handles them.
  m_SoftwareImg->installEventFilter(this);

  m_ProductNameTitle = AddLabel(m_Panel, u"m_ProductNameTitle"_s, 10, 80, u"製品名"_s);
  m_VersionTitle = AddLabel(m_Panel, u"m_VersionTitle"_s, 10, 100, u"バージョン"_s);
  m_CopyrightTitle = AddLabel(m_Panel, u"m_CopyrightTitle"_s, 10, 120, u"著作権"_s);
  m_CommentsTitle = AddLabel(m_Panel, u"m_CommentsTitle"_s, 10, 140, u"コメント"_s);

  m_OKBtn = new QPushButton(u"OK"_s, this);
  m_OKBtn->setObjectName(u"m_OKBtn"_s);
  m_OKBtn->setGeometry(80, 250, 80, 25);
  m_OKBtn->setDefault(true);
  connect(m_OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  m_ProductName = AddLabel(m_Panel, u"m_ProductName"_s, 90, 80);
  m_Version = AddLabel(m_Panel, u"m_Version"_s, 90, 100);
  m_Copyright = AddLabel(m_Panel, u"m_Copyright"_s, 90, 120);

  // Fixed size: long lines wrap, and what does not fit is cut off.
  m_CommentsText = new QLabel(m_Panel);
  m_CommentsText->setObjectName(u"m_CommentsText"_s);
  m_CommentsText->setTextFormat(Qt::PlainText);
  m_CommentsText->setGeometry(15, 160, 200, 65);
  m_CommentsText->setWordWrap(true);
  m_CommentsText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  m_OKBtn->setFocus();
}

void TAboutForm::SetTexts(const QString& productName, const QString& version, const QString& copyright,
                          const QString& comments) {
  SetLabelText(m_ProductName, productName);
  SetLabelText(m_Version, version);
  SetLabelText(m_Copyright, copyright);
  m_CommentsText->setText(comments);
}

void TAboutForm::OnSoftImgClick() { OpenWebSite(WebSiteAddress); }

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends the release to the widget that was pressed, even when the pointer has left it. The
  // position is relative to the logo, so a release at x = 210 falls outside its 200 pixels and
  // does not count as a click.
  if (watched == m_SoftwareImg && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && m_SoftwareImg->rect().contains(mouse->position().toPoint())) {
      OnSoftImgClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutForm::keyPressEvent(QKeyEvent* event) {
  // QDialog would reject the dialog on this key, so the base class must not see it.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

void TAboutForm::showEvent(QShowEvent* event) {
  CentreOnScreen(*this);
  QDialog::showEvent(event);
}

TAboutDialogBox::TAboutDialogBox(QObject* parent) : QObject(parent) {}

void TAboutDialogBox::Execute() {
  ReadProductName();
  ReadVersion();
  ReadCopyright();
  ReadComments();
  ShowAboutForm();
}

void TAboutDialogBox::ReadProductName() { ProductName = VersionString("ProductName"); }
void TAboutDialogBox::ReadVersion() { Version = VersionString("FileVersion"); }
void TAboutDialogBox::ReadCopyright() { Copyright = VersionString("LegalCopyright"); }
void TAboutDialogBox::ReadComments() { Comments = VersionString("Comments"); }

void TAboutDialogBox::ShowAboutForm() {
  // Owned here, not by a window, and destroyed however the showing ends.
  const auto form = std::make_unique<TAboutForm>();
  // The texts go in before the runner starts, since by default it returns only after the form has
  // closed.
  form->SetTexts(ProductName, Version, Copyright, Comments);
  ExecuteDialog(*form);
}
