/*
 * Supplies the shared font, centres windows on their screen and provides the default modal runner.
 */
#include "FormsUnit.h"

#include <QDialog>
#include <QFont>
#include <QScreen>
#include <QString>
#include <QWidget>

using namespace Qt::StringLiterals;

QFont FormFont() {
  // The substitutes are registered once, before the family is first asked for.
  static const QString family = [] {
    const QString name = u"ＭＳ Ｐゴシック"_s;
    QFont::insertSubstitutions(name, {u"IPAPGothic"_s, u"IPA Pゴシック"_s, u"IPAGothic"_s});
    return name;
  }();
  QFont font(family);
  font.setPixelSize(12);
  return font;
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  // The frame includes title bar and borders, and move() places the frame's corner, so the window
  // is centred as a whole.
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

int ExecModal(QDialog& dialog) { return dialog.exec(); }
