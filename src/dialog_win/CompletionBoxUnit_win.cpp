#include "CompletionBoxUnit_win.h"

#include <algorithm>

#include "DialogTexts.h"

namespace {

// Clear of IDOK and the other standard ids.
constexpr int StatisticsId = 1000;

// At 96 DPI: the margin around everything, the message's top, the buttons' size and the gap
// between them.
constexpr int Margin = 12, TextTop = 16, ButtonWidth = 90, ButtonHeight = 25, ButtonGap = 8;

} // namespace

TCompletionBox::TCompletionBox(HWND owner, const std::wstring& title, const std::wstring& text) {
  static const wchar_t* const boxClass = RegisterWindowClass(L"BrelmCompletionBox", &TCompletionBox::WindowProc);
  // WM_NCCREATE carries this to FormOfWindow, which sets m_Handle before the call returns.
  CreateWindowOrThrow(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, boxClass, title.c_str(),
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 0, 0, owner, nullptr, this);
  // The destructor does not run for a constructor that throws, so the window is destroyed here.
  try {
    m_Text = CreateChild(m_Handle, L"STATIC", text.c_str(), SS_LEFT | SS_NOPREFIX);
    // Created in tab order.
    m_OKBtn = CreateChild(m_Handle, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
    m_StatisticsBtn = CreateChild(m_Handle, L"BUTTON", WideFromCp932(cp932::ShowStatistics).c_str(),
                                  WS_TABSTOP | BS_PUSHBUTTON, StatisticsId);
    Layout(GetDpiForWindow(owner != nullptr ? owner : m_Handle));
    if (owner != nullptr) CentreOnWindow(m_Handle, owner);
  } catch (...) {
    DestroyWindow(m_Handle);
    throw;
  }
}

TCompletionBox::~TCompletionBox() {
  // m_Handle is already null when the window went first, since WM_NCDESTROY clears it.
  if (m_Handle != nullptr) DestroyWindow(m_Handle);
}

void TCompletionBox::Layout(UINT dpi) {
  TFont font = CreateFormFont(dpi);
  RECT text{};
  const std::wstring message = WindowText(m_Text);
  const HDC dc = GetDC(m_Handle);
  const HGDIOBJ previous = SelectObject(dc, font.Get());
  // DT_CALCRECT draws nothing; it sets text.right and text.bottom to the message's extent in the
  // font selected above.
  DrawTextW(dc, message.c_str(), static_cast<int>(message.size()), &text, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(m_Handle, dc);

  const int margin = Scale(Margin, dpi), buttonWidth = Scale(ButtonWidth, dpi), buttonHeight = Scale(ButtonHeight, dpi);
  // At 96 DPI the buttons need 2 * 90 + 8 = 188 pixels, so the client area is at least 212 wide; a
  // message 300 wide makes it 324.
  const int width = std::max<int>(text.right, 2 * buttonWidth + Scale(ButtonGap, dpi)) + 2 * margin;
  const int buttonsTop = Scale(TextTop, dpi) + text.bottom + Scale(TextTop, dpi);
  SetWindowPos(m_Text, nullptr, margin, Scale(TextTop, dpi), text.right, text.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  // The buttons stand at the bottom right, OK first.
  SetWindowPos(m_StatisticsBtn, nullptr, width - margin - buttonWidth, buttonsTop, buttonWidth, buttonHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(m_OKBtn, nullptr, width - margin - 2 * buttonWidth - Scale(ButtonGap, dpi), buttonsTop, buttonWidth,
               buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  SetClientSize(m_Handle, dpi, width, buttonsTop + buttonHeight + margin);
  for (HWND control : {m_Text, m_OKBtn, m_StatisticsBtn})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
  // The controls use the new font now, so the old one may go.
  m_Font = std::move(font);
}

TCompletionChoice TCompletionBox::ShowModal() {
  // A result left from an earlier showing would end RunModal's loop at once.
  m_ModalResult = 0;
  return RunModal(m_Handle, m_OKBtn, m_ModalResult) == StatisticsId ? TCompletionChoice::ShowStatistics
                                                                     : TCompletionChoice::Close;
}

LRESULT CALLBACK TCompletionBox::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TCompletionBox* box = FormOfWindow(window, message, lParam, &TCompletionBox::m_Handle);
  return box != nullptr ? box->OnMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TCompletionBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_COMMAND:
    // Esc comes as IDCANCEL and answers like OK.
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) m_ModalResult = IDOK;
    if (LOWORD(wParam) == StatisticsId) m_ModalResult = StatisticsId;
    return 0;
  // The dialog manager asks this to learn which button Enter presses.
  case DM_GETDEFID:
    return MAKELRESULT(IDOK, DC_HASDEFID);
  // DefWindowProc would destroy the window while RunModal still needs it.
  case WM_CLOSE:
    m_ModalResult = IDOK;
    return 0;
  case WM_DPICHANGED: {
    const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
    // Only the suggested position is taken; Layout works out the size from the text at the new
    // DPI.
    SetWindowPos(m_Handle, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout(HIWORD(wParam));
    return 0;
  }
  default:
    return DefWindowProcW(m_Handle, message, wParam, lParam);
  }
}
