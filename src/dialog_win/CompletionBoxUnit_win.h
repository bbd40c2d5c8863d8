// The box that tells the user a run has ended: its message, OK (the default button, which
// Enter, Esc and the close button answer too) and the statistics button. A window of our own,
// because the task dialog that Wine draws ignores Esc. The box owns its window and its font.
#pragma once

#include <string>

#include "FormsUnit_win.h"
#include "MainDialogUnit.h"

class TCompletionBox {
public:
  // Creates the box, hidden, owned by owner, sized to text and centred on owner; throws when it
  // cannot.
  TCompletionBox(HWND owner, const std::wstring& title, const std::wstring& text);
  ~TCompletionBox();
  TCompletionBox(const TCompletionBox&) = delete;
  TCompletionBox& operator=(const TCompletionBox&) = delete;

  HWND Handle() const { return m_Handle; }

  // Shows the box with its owner disabled until a button, Enter, Esc or the close button
  // ends it; the statistics button's choice, or Close.
  TCompletionChoice ShowModal();

  HWND m_Text = nullptr;
  HWND m_OKBtn = nullptr;
  HWND m_StatisticsBtn = nullptr;

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Places the message and the buttons for dpi, with the font for dpi, and sizes the client
  // area around them.
  void Layout(UINT dpi);

  HWND m_Handle = nullptr;
  TFont m_Font;
  int m_ModalResult = 0;
};
