/*
 * Shows four version strings in a modal window made of plain Win32 controls. Execute reads the
 * strings, and ShowAboutForm builds a form, fills it and runs it until OnMessage stores a nonzero
 * m_ModalResult. Layout derives positions, label widths and the font from the DPI and the current
 * texts, so it runs at creation, after SetTexts and on each DPI change. The window is destroyed by
 * the form's destructor, not by closing it.
 */
#include "AboutUnit_win.h"

#include "Morvik_Function_Unit.h"
#include "Paths.h"
#include "Resources_win.h"

namespace {

constexpr int LabelHeight = 12;
constexpr int LogoId = 100;

// Where each control sits at 96 DPI; a width of 0 means a one-line label as wide as its text.
struct TPlace {
  HWND TAboutForm::*Control;
  int Left, Top, Width, Height;
};
// Positions count from the control's parent, which is the form for m_Panel and m_OKBtn and the
// panel for the others. m_ProductNameTitle at 10,80 in a panel at 10,10 thus lies at 20,90 in the
// form.
constexpr TPlace Places[] = {
    {&TAboutForm::m_Panel, 10, 10, 230, 233},
    {&TAboutForm::m_SoftwareImg, 15, 8, 200, 50},
    {&TAboutForm::m_ProductNameTitle, 10, 80, 0, LabelHeight},
    {&TAboutForm::m_VersionTitle, 10, 100, 0, LabelHeight},
    {&TAboutForm::m_CopyrightTitle, 10, 120, 0, LabelHeight},
    {&TAboutForm::m_CommentsTitle, 10, 140, 0, LabelHeight},
    {&TAboutForm::m_OKBtn, 80, 250, 80, 25},
    {&TAboutForm::m_ProductName, 90, 80, 0, LabelHeight},
    {&TAboutForm::m_Version, 90, 100, 0, LabelHeight},
    {&TAboutForm::m_Copyright, 90, 120, 0, LabelHeight},
    {&TAboutForm::m_CommentsText, 15, 160, 200, 65},
};

// The panel: a plain container with a raised inner and a lowered outer bevel, which hands its
// children's notifications to the form.
LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT: {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(panel, &paint);
    RECT bounds;
    GetClientRect(panel, &bounds);
    DrawEdge(dc, &bounds, BDR_RAISEDINNER | BDR_SUNKENOUTER, BF_RECT);
    EndPaint(panel, &paint);
    return 0;
  }
  // Controls notify their direct parent, so without this a click on the logo would end at the
  // panel and never reach OnMessage.
  case WM_COMMAND:
    return SendMessageW(GetParent(panel), message, wParam, lParam);
  default:
    return DefWindowProcW(panel, message, wParam, lParam);
  }
}

// A static control breaks lines only at "\r\n".
std::wstring WithCrLf(const std::wstring& text) {
  std::wstring result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Adds the missing carriage return only, so mixed input comes out uniform: "a\nb\r\nc" becomes
    // "a\r\nb\r\nc". The test for i == 0 keeps a leading line feed from reading before the text.
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) result += L'\r';
    result += text[i];
  }
  return result;
}

HWND CreateLabel(HWND parent, const wchar_t* text) {
  return CreateChild(parent, L"STATIC", text, SS_LEFTNOWORDWRAP | SS_NOPREFIX);
}

} // namespace

TAboutForm::TAboutForm(HWND owner) {
  static const wchar_t* const formClass = RegisterWindowClass(L"BrelmAboutForm", &TAboutForm::WindowProc);
  // バージョン情報
  CreateWindowOrThrow(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, formClass, L"\u30D0\u30FC\u30B8\u30E7\u30F3\u60C5\u5831",
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 0, 0, owner, nullptr, this);
  // m_Handle is already set, as FormOfWindow stores it while the window is being created. A
  // constructor that throws gets no destructor call, so the window has to be destroyed here.
  try {
    CreateControls();
    // The DPI can be asked for only once the window exists, which is why it is created with no
    // size and laid out afterwards.
    Layout(GetDpiForWindow(m_Handle));
    SizeAndCentre(m_Handle, 250, 280);
  } catch (...) {
    DestroyWindow(m_Handle);
    throw;
  }
}

TAboutForm::~TAboutForm() {
  if (m_Handle != nullptr) DestroyWindow(m_Handle);
}

void TAboutForm::CreateControls() {
  static const wchar_t* const panelClass = RegisterWindowClass(L"BrelmAboutPanel", &PanelProc);
  // Created in tab order: the panel (with everything in it), then OK.
  m_Panel = CreateWindowOrThrow(WS_EX_CONTROLPARENT, panelClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_Handle,
                                nullptr, nullptr);
  // Stretched to the control, which keeps its own size; SS_NOTIFY reports clicks.
  m_SoftwareImg = CreateChild(m_Panel, L"STATIC", L"", SS_BITMAP | SS_REALSIZECONTROL | SS_NOTIFY, LogoId);
  const auto logo = static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_ABOUT_LOGO), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (logo == nullptr) ThrowLastError("LoadImageW");
  // The control only displays the bitmap; m_Logo owns it and has to keep it for as long as the
  // control shows it.
  m_Logo = TBitmap(logo);
  SendMessageW(m_SoftwareImg, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo));

  m_ProductNameTitle = CreateLabel(m_Panel, L"\u88FD\u54C1\u540D");                 // 製品名
  m_VersionTitle = CreateLabel(m_Panel, L"\u30D0\u30FC\u30B8\u30E7\u30F3");        // バージョン
  m_CopyrightTitle = CreateLabel(m_Panel, L"\u8457\u4F5C\u6A29");                  // 著作権
  m_CommentsTitle = CreateLabel(m_Panel, L"\u30B3\u30E1\u30F3\u30C8");             // コメント
  m_OKBtn = CreateChild(m_Handle, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
  m_ProductName = CreateLabel(m_Panel, L"");
  m_Version = CreateLabel(m_Panel, L"");
  m_Copyright = CreateLabel(m_Panel, L"");
  // Fixed size: long lines wrap (also inside words, for Japanese), what does not fit is cut off.
  m_CommentsText = CreateChild(m_Panel, L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL);
}

void TAboutForm::Layout(UINT dpi) {
  TFont font = CreateFormFont(dpi);
  const HDC dc = GetDC(m_Handle);
  // Text is measured with the font selected into the DC, so the new font must be in place before
  // the loop.
  const HGDIOBJ previous = SelectObject(dc, font.Get());
  for (const TPlace& place : Places) {
    const HWND control = this->*place.Control;
    int width = Scale(place.Width, dpi);
    // The measured width is in pixels of the font for dpi already and must not be scaled again.
    // Fixed values are scaled: at 144 DPI a left of 10 becomes 15. An empty text gives a label of
    // width 0.
    if (place.Width == 0) {
      const std::wstring text = WindowText(control);
      SIZE extent{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      width = extent.cx;
    }
    SetWindowPos(control, nullptr, Scale(place.Left, dpi), Scale(place.Top, dpi), width, Scale(place.Height, dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
  }
  SelectObject(dc, previous);
  ReleaseDC(m_Handle, dc);
  // The controls use the new font now, so the old one may go.
  m_Font = std::move(font);
}

void TAboutForm::SetTexts(const std::string& productName, const std::string& version, const std::string& copyright,
                          const std::string& comments) {
  SetWindowTextW(m_ProductName, WideFromCp932(productName).c_str());
  SetWindowTextW(m_Version, WideFromCp932(version).c_str());
  SetWindowTextW(m_Copyright, WideFromCp932(copyright).c_str());
  SetWindowTextW(m_CommentsText, WithCrLf(WideFromCp932(comments)).c_str());
  // The one-line labels were last sized for their previous texts, so they have to be measured
  // again.
  Layout(GetDpiForWindow(m_Handle));
}

int TAboutForm::ShowModal() {
  // Clears the result of an earlier showing, which would otherwise still count as an answer; 0
  // means that the form is open.
  m_ModalResult = 0;
  return RunModal(m_Handle, m_OKBtn, m_ModalResult);
}

void TAboutForm::OnSoftImgClick() { OpenWebSite(WebSiteAddress); }

LRESULT CALLBACK TAboutForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TAboutForm* form = FormOfWindow(window, message, lParam, &TAboutForm::m_Handle);
  // Messages that arrive before the form is tied to its window find no form and get the default
  // handling.
  return form != nullptr ? form->OnMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TAboutForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
      m_ModalResult = IDOK;
    } else if (LOWORD(wParam) == LogoId && HIWORD(wParam) == STN_CLICKED) {
      OnSoftImgClick();
    }
    // IDCANCEL, which Esc sends, is ignored: Esc does not close the box.
    return 0;
  // Dialog key handling asks for the default button this way; the answer makes Enter arrive as a
  // WM_COMMAND with IDOK.
  case DM_GETDEFID:
    return MAKELRESULT(IDOK, DC_HASDEFID);
  case WM_CLOSE:
    // Only the result is set. Passing the message to DefWindowProcW would destroy the window while
    // ShowModal is still using it.
    m_ModalResult = IDCANCEL;
    return 0;
  case WM_SETFOCUS:
    // OK is the one control that takes the focus.
    if (m_OKBtn != nullptr) SetFocus(m_OKBtn);
    return 0;
  case WM_SETCURSOR:
    // Children pass WM_SETCURSOR up through the panel, naming themselves in wParam.
    if (reinterpret_cast<HWND>(wParam) == m_SoftwareImg && LOWORD(lParam) == HTCLIENT) {
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      // TRUE ends the cursor handling; otherwise the default handling would put the arrow back.
      return TRUE;
    }
    break;
  case WM_DPICHANGED: {
    const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
    // The window takes the rectangle Windows suggests for the new DPI, then Layout fits the
    // controls and the font to it.
    SetWindowPos(m_Handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout(HIWORD(wParam));
    return 0;
  }
  default:
    break;
  }
  return DefWindowProcW(m_Handle, message, wParam, lParam);
}

void TAboutDialogBox::Execute(HWND owner) {
  ReadProductName();
  ReadVersion();
  ReadCopyright();
  ReadComments();
  ShowAboutForm(owner);
}

void TAboutDialogBox::ReadProductName() { ProductName = GetVersionString(ExecutablePath(nullptr), "ProductName"); }
void TAboutDialogBox::ReadVersion() { Version = GetVersionString(ExecutablePath(nullptr), "FileVersion"); }
void TAboutDialogBox::ReadCopyright() { Copyright = GetVersionString(ExecutablePath(nullptr), "LegalCopyright"); }
void TAboutDialogBox::ReadComments() { Comments = GetVersionString(ExecutablePath(nullptr), "Comments"); }

void TAboutDialogBox::ShowAboutForm(HWND owner) {
  // Destroyed however the showing ends.
  TAboutForm form(owner);
  // Comes before the showing, so the form appears with its texts in place and its labels measured.
  form.SetTexts(ProductName, Version, Copyright, Comments);
  ShowModal(form);
}
