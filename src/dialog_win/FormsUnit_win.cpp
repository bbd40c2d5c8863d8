/*
 * Supplies the Win32 groundwork for the dialogs: creating windows that throw on failure, choosing
 * and making the form font, sizing and placing in scaled pixels, and a modal message loop. Window
 * creation funnels through CreateWindowOrThrow, and failures become exceptions through
 * ThrowLastError. Sizes given at 96 DPI pass through Scale, while SetClientSize takes pixels that
 * are already scaled. RunModal keeps no state of its own and depends on the caller's window
 * procedure to change the result it watches.
 */
#include "FormsUnit_win.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>
#include <system_error>

#include "Resources_win.h"
#include "TextEncoding.h"
#include "WideText_win.h"

namespace {

// EnumFontFamiliesExW calls this only for a match, so being called at all is the answer; found is
// the address of FontInstalled's local flag.
int CALLBACK NoteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0; // one match is enough
}

bool FontInstalled(const std::wstring& face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = SHIFTJIS_CHARSET;
  // At most 31 characters are copied, so the zeroed structure keeps its terminating null.
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  const HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, NoteFontFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// Paints the control into a bitmap and shows that in one step: the screen never holds the
// erased background between two contents.
LRESULT CALLBACK PaintInOneStepProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR) {
  switch (message) {
  // Returning 1 tells BeginPaint that the background is done, so nothing is erased on the screen
  // itself.
  case WM_ERASEBKGND: return 1; // erased into the bitmap at WM_PAINT
  case WM_PAINT: {
    PAINTSTRUCT paint;
    const HDC screen = BeginPaint(control, &paint);
    RECT client{};
    GetClientRect(control, &client);
    const HDC memory = CreateCompatibleDC(screen);
    const TBitmap bitmap(CreateCompatibleBitmap(screen, client.right, client.bottom));
    const HGDIOBJ old = SelectObject(memory, bitmap.Get());
    // The face colour first, for a control whose own erase leaves the background alone.
    FillRect(memory, &client, GetSysColorBrush(COLOR_BTNFACE));
    // DefSubclassProc goes straight to the control's own procedure; sending the message to the
    // control would end at the case above and erase nothing.
    DefSubclassProc(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    DefSubclassProc(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the DC before its handle deletes it at the end of this block.
    SelectObject(memory, old);
    DeleteDC(memory);
    EndPaint(control, &paint);
    return 0;
  }
  // The subclass is removed with the window's last message, which still goes on to the control
  // below.
  case WM_NCDESTROY: RemoveWindowSubclass(control, PaintInOneStepProc, id); break;
  default: break;
  }
  return DefSubclassProc(control, message, wParam, lParam);
}

} // namespace

void PaintInOneStep(HWND control) { SetWindowSubclass(control, PaintInOneStepProc, 0, 0); }

const std::wstring& FormFontFace() {
  // The fonts are enumerated at the first call only; later calls return the same string.
  static const std::wstring face = [] {
    // ＭＳ Ｐゴシック, then IPA Pゴシック under its Japanese and its English name.
    const std::array<std::wstring, 3> candidates{L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF",
                                                 L"IPA P\u30B4\u30B7\u30C3\u30AF", L"IPAPGothic"};
    for (const std::wstring& candidate : candidates) {
      if (FontInstalled(candidate)) return candidate;
    }
    return candidates.front();
  }();
  return face;
}

TFont CreateFormFont(UINT dpi) {
  LOGFONTW font{};
  // A negative height asks for character height, a positive one would mean cell height. At 144 DPI
  // this is -18.
  font.lfHeight = -Scale(12, dpi); // character height, as the form designer's pixel size means
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  FormFontFace().copy(font.lfFaceName, LF_FACESIZE - 1);
  const HFONT handle = CreateFontIndirectW(&font);
  if (handle == nullptr) ThrowLastError("CreateFontIndirectW");
  return TFont(handle);
}

void SetClientSize(HWND window, UINT dpi, int width, int height) {
  RECT frame{0, 0, width, height};
  // The rectangle grows outwards from the client area, so left and top turn negative. With borders
  // of 3 pixels, a width of 200 becomes -3 to 203, hence the subtraction below giving 206.
  AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeAndCentre(HWND window, int clientWidth, int clientHeight) {
  const UINT dpi = GetDpiForWindow(window);
  SetClientSize(window, dpi, Scale(clientWidth, dpi), Scale(clientHeight, dpi));
  RECT frame{};
  // Read after the resizing, because centring needs the outer size with frame and caption.
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& area = monitor.rcWork;
  // On a work area from 0 to 1920, a window 400 wide goes to (1920 - 400) / 2 = 760.
  SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CentreOnWindow(HWND window, HWND owner) {
  RECT box{}, middle{};
  GetWindowRect(window, &box);
  GetWindowRect(owner, &middle);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcWork;
  const int width = box.right - box.left, height = box.bottom - box.top;
  // An owner from 100 to 300 and a box 500 wide give (400 - 500) / 2 = -50, which is raised to a
  // work area's left edge at 0. The max keeps the upper bound from falling below the lower one, as
  // std::clamp requires; a box wider than the area starts at its left edge.
  const int left = std::clamp((middle.left + middle.right - width) / 2, area.left,
                              std::max(area.left, area.right - width));
  const int top = std::clamp((middle.top + middle.bottom - height) / 2, area.top,
                             std::max(area.top, area.bottom - height));
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

const wchar_t* RegisterWindowClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  // The title bar and the taskbar take the small size from the same icon.
  windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APPLICATION_ICON));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The class structure takes a system colour as its index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  // A class that already exists counts as success, and its earlier registration stands.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    ThrowLastError("RegisterClassExW");
  }
  return name;
}

void ThrowLastError(const char* what) {
  // Read first, before another call can replace the thread's error code.
  const DWORD error = GetLastError();
  throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

HWND CreateWindowOrThrow(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style, int left,
                         int top, int width, int height, HWND parent, HMENU menu, void* param) {
  const HWND window = CreateWindowExW(exStyle, className, text, style, left, top, width, height, parent, menu,
                                      GetModuleHandleW(nullptr), param);
  if (window == nullptr) ThrowLastError("CreateWindowExW");
  return window;
}

// Both directions go through the native encoding.
std::wstring WideFromCp932(std::string_view cp932) { return NativeToWide(Cp932ToNative(cp932)); }
std::string Cp932FromWide(std::wstring_view wide) { return NativeToCp932(WideToNative(wide)); }

HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id, DWORD exStyle) {
  // For a child window the menu argument carries the control id that WM_COMMAND later reports.
  return CreateWindowOrThrow(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr);
}

void PlaceChild(HWND child, UINT dpi, int left, int top, int width, int height) {
  SetWindowPos(child, nullptr, Scale(left, dpi), Scale(top, dpi), Scale(width, dpi), Scale(height, dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void NameControl(HWND control, const std::wstring& name) {
  const HWND label = CreateWindowOrThrow(0, L"STATIC", name.c_str(), WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0,
                                         GetParent(control), nullptr, nullptr);
  // Just above control in the z-order, where a screen reader looks for its label.
  const HWND above = GetWindow(control, GW_HWNDPREV);
  // SetWindowPos inserts behind the window it is given, so naming the one above control puts the
  // label between the two. With nothing above, the label goes to the top.
  SetWindowPos(label, above != nullptr ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void SetFontOfAll(HWND window, HFONT font) {
  // The windows keep only the handle, so the caller must keep the font alive while they use it.
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EnumChildWindows(
      window,
      [](HWND child, LPARAM font) -> BOOL {
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(font));
}

std::wstring WindowText(HWND window) {
  // One more character makes room for the null that GetWindowTextW writes; resizing to the count
  // it returns drops that again. An empty text gives a buffer of one and a result of none.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The result is a reference to a variable that the window's procedure changes while a message is
// being handled, so the loop reads it anew after each one. It must be 0 on entry, or the loop does
// not run.
int RunModal(HWND window, HWND focus, const int& result) {
  const HWND owner = GetWindow(window, GW_OWNER);
  // EnableWindow answers whether the window was disabled before.
  const bool ownerWasEnabled = owner != nullptr && !EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetFocus(focus);
  int ended = 0;
  MSG message;
  while (result == 0) {
    // No window filter: the owner and the thread's other windows still get their messages, such as
    // repaints.
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      // The application is ending: leave the quit for the main loop.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      ended = IDCANCEL;
      break;
    }
    // A message the dialog manager has handled must not be dispatched a second time.
    if (!IsDialogMessageW(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // Enabled before the window hides, so that the owner is activated again.
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  ShowWindow(window, SW_HIDE);
  return ended != 0 ? ended : result;
}
