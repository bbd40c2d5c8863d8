// What the program's two windows share: their font, their placement in the middle of the
// screen, and the way they show modal dialogs, which tests replace to answer the dialogs.
#pragma once

#include <functional>

class QDialog;
class QFont;
class QWidget;

// "ＭＳ Ｐゴシック", 12 pixels high. Where that font is not installed, Qt's substitution list
// puts IPA P Gothic, which has the same metrics, in its place.
QFont FormFont();

// Moves window to the middle of the screen it is on.
void CentreOnScreen(QWidget& window);

// Shows a modal dialog and returns its result (QDialog::exec by default).
using TModalRunner = std::function<int(QDialog&)>;
int ExecModal(QDialog& dialog);
