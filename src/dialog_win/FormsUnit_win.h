// What the Windows front end's windows share: GDI handles that free themselves, the form font,
// scaling of 96-DPI pixel sizes, placement in the middle of the screen, and the report of a
// window that could not be created. A THandle owns its object; moving it hands the object on.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

// A GDI object (font, bitmap, brush) deleted with DeleteObject when its owner goes.
template <typename THandleType>
class TGdiHandle {
public:
  TGdiHandle() = default;
  explicit TGdiHandle(THandleType handle) : m_Handle(handle) {}
  TGdiHandle(TGdiHandle&& other) noexcept : m_Handle(std::exchange(other.m_Handle, nullptr)) {}
  TGdiHandle& operator=(TGdiHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      m_Handle = std::exchange(other.m_Handle, nullptr);
    }
    return *this;
  }
  TGdiHandle(const TGdiHandle&) = delete;
  TGdiHandle& operator=(const TGdiHandle&) = delete;
  ~TGdiHandle() { Reset(); }

  THandleType Get() const { return m_Handle; }

private:
  void Reset() {
    if (m_Handle != nullptr) DeleteObject(m_Handle);
    m_Handle = nullptr;
  }

  THandleType m_Handle = nullptr;
};

using TFont = TGdiHandle<HFONT>;
using TBitmap = TGdiHandle<HBITMAP>;

// n pixels at 96 DPI, at dpi.
inline int Scale(int n, UINT dpi) { return MulDiv(n, static_cast<int>(dpi), 96); }

// The face of the form font: "ＭＳ Ｐゴシック" where it is installed, else IPA P Gothic, which
// has the same metrics (under Wine), else the first name again for the font mapper to match.
const std::wstring& FormFontFace();

// The form font, 12 pixels high at 96 DPI, Shift-JIS character set, at dpi.
TFont CreateFormFont(UINT dpi);

// Sizes window so that its client area is width x height pixels at dpi; it does not move.
void SetClientSize(HWND window, UINT dpi, int width, int height);

// Sizes window so that its client area is clientWidth x clientHeight pixels at 96 DPI scaled
// to the window's DPI, and moves it to the middle of the work area of its monitor.
void SizeAndCentre(HWND window, int clientWidth, int clientHeight);

// Moves window so that its middle is owner's, kept inside the work area of owner's monitor.
void CentreOnWindow(HWND window, HWND owner);

// Registers a window class of the program's module with the arrow cursor and the button-face
// background, once; returns name.
const wchar_t* RegisterWindowClass(const wchar_t* name, WNDPROC procedure);

// Texts of the program (CP932) as the wide functions take them, and back.
std::wstring WideFromCp932(std::string_view cp932);
std::string Cp932FromWide(std::wstring_view wide);

// A visible child control of parent with id, placed later; throws like CreateWindowOrThrow.
HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id = 0,
                 DWORD exStyle = 0);

// Places a child at left, top, width × height given at 96 DPI.
void PlaceChild(HWND child, UINT dpi, int left, int top, int width, int height);

// The window's text.
std::wstring WindowText(HWND window);

// Shows window with its owner disabled and the focus on focus, and handles messages, Tab, Enter
// and Esc through the dialog manager, until the window's procedure sets result; then hides it
// and returns result. A WM_QUIT ends it with IDCANCEL and is posted again for the main loop.
int RunModal(HWND window, HWND focus, const int& result);

// Has control paint into a bitmap that then replaces what it showed, so that a repaint never
// shows its erased background (a status bar that changes its text many times a second).
void PaintInOneStep(HWND control);

// Gives control the name that screen readers read for it: a hidden label just before it in
// the z-order, where they look for the label of a control without a caption.
void NameControl(HWND control, const std::wstring& name);

// Sends font to window and every child of it.
void SetFontOfAll(HWND window, HFONT font);

// Throws std::system_error with GetLastError() for a failed creation of what.
[[noreturn]] void ThrowLastError(const char* what);

// CreateWindowExW that throws (ThrowLastError) instead of returning nullptr.
HWND CreateWindowOrThrow(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style, int left,
                         int top, int width, int height, HWND parent, HMENU menu, void* param);

// For a form's window procedure: the form tied to window. At WM_NCCREATE the form given to
// CreateWindow is tied to the window and its handle member set; at WM_NCDESTROY it is untied,
// the handle cleared, and nullptr returned, as before WM_NCCREATE: DefWindowProc's messages.
template <typename TForm>
TForm* FormOfWindow(HWND window, UINT message, LPARAM lParam, HWND TForm::*handle) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->*handle = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form != nullptr && message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    form->*handle = nullptr;
    return nullptr;
  }
  return form;
}
