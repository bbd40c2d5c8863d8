// The About box on the Windows API: its window and layout at 96 DPI and when the DPI changes,
// the version texts read afresh on every showing, the keys and buttons that close it or not,
// and the logo that plays the start-up sound and opens the web site while the owner is
// disabled.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "AboutUnit_win.h"
#include "DesktopServices.h"
#include "ExpectedVersionTexts.h"
#include "Morvik_Function_Unit.h"
#include "TextEncoding.h"
#include "WideText_win.h"
#include "WindowLook_win.h"

namespace {

std::wstring Text(HWND window) {
  // The extra element is for the terminator that GetWindowTextW writes. The reported length may
  // exceed the real one, so the string is then cut to the count copied: for "OK", 2 + 1 elements,
  // then 2.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// window's rectangle in its parent's client coordinates.
RECT PlaceInParent(HWND window) {
  RECT place;
  GetWindowRect(window, &place);
  // A null source window means screen coordinates, and the count of 2 converts the RECT as its two
  // corner points. This suits child windows; for an owned top-level window GetParent gives the
  // owner.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

LOGFONTW FontOf(HWND window) {
  // Zeroed first, because a control without a font of its own answers WM_GETFONT with null.
  // GetObjectW then fills in nothing and lfHeight stays 0, which no check here accepts.
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

// The width of window's text in window's font.
int TextWidth(HWND window) {
  const std::wstring text = Text(window);
  const HDC dc = GetDC(window);
  // A DC from GetDC starts with the system font, which would give other widths than the control's
  // font. The previous object is selected back before the DC is released.
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return extent.cx;
}

// A plain top-level window to own the About box; hidden, since showing a window under Wine
// waits for the display.
class TOwner {
public:
  TOwner() : m_Handle(CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
  ~TOwner() { DestroyWindow(m_Handle); }
  TOwner(const TOwner&) = delete;
  TOwner& operator=(const TOwner&) = delete;
  HWND Handle() const { return m_Handle; }

private:
  HWND m_Handle;
};

// Records the desktop services asked for, in order, and whether the owner took input then.
class TRecordingDesktop final : public TDesktopServices {
public:
  // The object installs itself for its lifetime and the destructor sets the services to null, so
  // two recorders must not overlap.
  explicit TRecordingDesktop(HWND owner) : m_Owner(owner) { SetDesktopServices(this); }
  ~TRecordingDesktop() override { SetDesktopServices(nullptr); }
  TRecordingDesktop(const TRecordingDesktop&) = delete;
  TRecordingDesktop& operator=(const TRecordingDesktop&) = delete;

  void Beep() override { Calls.push_back("beep"); }
  void PlayEventSound(const std::string& eventId) override { Calls.push_back("sound " + eventId); }
  void OpenAddress(const std::string& address) override {
    Calls.push_back("open " + address);
    // Sampled during the call, because the owner is enabled again once the modal run has ended.
    OwnerEnabledOnOpen = IsWindowEnabled(m_Owner) != FALSE;
  }
  bool OpenFile(const std::string& path) override {
    Calls.push_back("open file " + path);
    return true;
  }

  std::vector<std::string> Calls;
  // Starts as true so that a test expecting false also fails when OpenAddress is never called.
  bool OwnerEnabledOnOpen = true;

private:
  HWND m_Owner;
};

void CALLBACK CloseOnTimeout(HWND window, UINT, UINT_PTR, DWORD) { PostMessageW(window, WM_CLOSE, 0, 0); }

// Posts messages to the shown form, runs it modally, and returns its result. A form that
// does not close on them is closed after a few seconds, so that a fault fails the test
// instead of hanging it.
int ShowModalAfter(TAboutForm& form, const std::vector<MSG>& posted) {
  // Posted messages wait in the thread's queue until the loop inside ShowModal takes them out, in
  // the order given here. Sending them would handle them before the form is modal.
  for (const MSG& message : posted) PostMessageW(message.hwnd, message.message, message.wParam, message.lParam);
  // WM_TIMER is produced only when no other message is waiting, so the posted input goes first.
  // The modal loop's dispatch is what runs the callback.
  SetTimer(form.Handle(), 1, 5000, CloseOnTimeout);
  const int result = form.ShowModal();
  // Needs the window to exist still: ShowModal may hide the form but must not destroy it.
  KillTimer(form.Handle(), 1);
  return result;
}

// One key press as the target would receive it: down, character, up. The final lParam has bits 30
// and 31 set, meaning the key was down and is being released. Any key but Enter gets the Esc
// character, so the helper suits just these two keys.
std::vector<MSG> Key(HWND target, WPARAM key) {
  return {MSG{target, WM_KEYDOWN, key, 1, 0, {}}, MSG{target, WM_CHAR, key == VK_RETURN ? L'\r' : WPARAM{0x1B}, 1, 0, {}},
          MSG{target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001), 0, {}}};
}

std::vector<MSG> operator+(std::vector<MSG> first, const std::vector<MSG>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

constexpr const char* SystemStartSound = "HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current";

// The manifest that the test carries, as the program does.
TEST(Resources, ManifestAsksForCommonControls6AndPerMonitorDpiAwareness) {
  // Common Controls 6 is a side-by-side assembly: the process's context redirects its DLL.
  ACTCTX_SECTION_KEYED_DATA redirection{};
  // The call fails unless the structure states its size first.
  redirection.cbSize = sizeof redirection;
  // Succeeds only if the active context redirects comctl32.dll. With flags of 0 no context handle
  // is returned, so there is nothing to release.
  EXPECT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                       &redirection));
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
  // Wine is per-monitor aware without being asked, so the request is read from the resource.
  const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(found, nullptr);
  // Resource data has no terminating zero, so the string is built with the size from
  // SizeofResource.
  const std::string manifest(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                             SizeofResource(nullptr, found));
  // The search text starts at the closing bracket of the opening tag, so attributes such as a
  // namespace do not matter.
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
}

TEST(AboutForm, IsAFixedDialogFrameCentredOnTheScreen) {
  TOwner owner;
  TAboutForm form(owner.Handle());
  // Stops the test at any other DPI, where the pixel figures below would be scaled.
  ASSERT_EQ(GetDpiForWindow(form.Handle()), 96u) << "the layout is checked at 96 DPI";
  // バージョン情報
  EXPECT_EQ(Text(form.Handle()), L"\u30D0\u30FC\u30B8\u30E7\u30F3\u60C5\u5831");
  RECT client;
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, 250);
  EXPECT_EQ(client.bottom, 280);

  const auto style = static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE));
  EXPECT_TRUE(style & WS_SYSMENU);
  // WS_CAPTION consists of two bits, one of them WS_BORDER. Testing for a nonzero result would
  // also accept a window with a border and no title bar.
  EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), owner.Handle());

  RECT frame;
  GetWindowRect(form.Handle(), &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  // The sum of two edges is twice the centre, which avoids halves. The tolerance covers an odd
  // remainder: a 257 wide frame on a 1920 wide work area starts at 831 and ends at 1088, a sum of
  // 1919 against 1920.
  EXPECT_NEAR(frame.left + frame.right, monitor.rcWork.left + monitor.rcWork.right, 1);
  EXPECT_NEAR(frame.top + frame.bottom, monitor.rcWork.top + monitor.rcWork.bottom, 1);
}

TEST(AboutForm, ControlsSitWhereTheLayoutPutsThemInTabOrder) {
  struct Case {
    const char* Name;
    // Member pointers let the table be written before a form exists; form.*c.Control then picks
    // the handle from the form under test.
    HWND TAboutForm::*Control;
    HWND TAboutForm::*Parent; // nullptr: the form itself
    RECT Expected;            // right and bottom 0: a one-line label as wide as its text
  };
  const Case cases[] = {
      {"panel", &TAboutForm::m_Panel, nullptr, {10, 10, 240, 243}},
      {"logo", &TAboutForm::m_SoftwareImg, &TAboutForm::m_Panel, {15, 8, 215, 58}},
      {"product title", &TAboutForm::m_ProductNameTitle, &TAboutForm::m_Panel, {10, 80, 0, 0}},
      {"version title", &TAboutForm::m_VersionTitle, &TAboutForm::m_Panel, {10, 100, 0, 0}},
      {"copyright title", &TAboutForm::m_CopyrightTitle, &TAboutForm::m_Panel, {10, 120, 0, 0}},
      {"comments title", &TAboutForm::m_CommentsTitle, &TAboutForm::m_Panel, {10, 140, 0, 0}},
      {"product", &TAboutForm::m_ProductName, &TAboutForm::m_Panel, {90, 80, 0, 0}},
      {"version", &TAboutForm::m_Version, &TAboutForm::m_Panel, {90, 100, 0, 0}},
      {"copyright", &TAboutForm::m_Copyright, &TAboutForm::m_Panel, {90, 120, 0, 0}},
      {"comments", &TAboutForm::m_CommentsText, &TAboutForm::m_Panel, {15, 160, 215, 225}},
      {"OK button", &TAboutForm::m_OKBtn, nullptr, {80, 250, 160, 275}},
  };
  TAboutForm form(nullptr);
  // Set before measuring, because the labels are as wide as their text: an empty value would have
  // width 0 and fail the check below.
  form.SetTexts("Product", "1.2.3.4", "(C) someone", "comments");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const HWND control = form.*c.Control;
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), c.Parent == nullptr ? form.Handle() : form.*c.Parent);
    const RECT place = PlaceInParent(control);
    EXPECT_EQ(place.left, c.Expected.left);
    EXPECT_EQ(place.top, c.Expected.top);
    if (c.Expected.right == 0) {
      EXPECT_EQ(place.bottom - place.top, 12);
      // Measured rather than fixed, since the width depends on which font the system supplies.
      EXPECT_EQ(place.right - place.left, TextWidth(control));
      EXPECT_GT(place.right - place.left, 0);
      EXPECT_FALSE(GetWindowLongPtrW(control, GWL_STYLE) & (SS_CENTER | SS_RIGHT)); // SS_LEFTNOWORDWRAP
    } else {
      EXPECT_EQ(place.right, c.Expected.right);
      EXPECT_EQ(place.bottom, c.Expected.bottom);
    }
  }
  // Tab order: the panel first, then OK, the one control that takes the focus.
  EXPECT_EQ(GetWindow(form.Handle(), GW_CHILD), form.m_Panel);
  // Dialog navigation follows the sibling order of the child windows, so this order is the tab
  // order.
  EXPECT_EQ(GetWindow(form.m_Panel, GW_HWNDNEXT), form.m_OKBtn);
  // The search starts after OK and wraps round, so getting OK back means it met no other tab stop.
  EXPECT_EQ(GetNextDlgTabItem(form.Handle(), form.m_OKBtn, FALSE), form.m_OKBtn);
}

TEST(AboutForm, TitlesFontAndButton) {
  TAboutForm form(nullptr);
  struct Case {
    HWND TAboutForm::*Control;
    const wchar_t* Expected;
  };
  const Case cases[] = {
      {&TAboutForm::m_ProductNameTitle, L"\u88FD\u54C1\u540D"},           // 製品名
      {&TAboutForm::m_VersionTitle, L"\u30D0\u30FC\u30B8\u30E7\u30F3"},  // バージョン
      {&TAboutForm::m_CopyrightTitle, L"\u8457\u4F5C\u6A29"},            // 著作権
      {&TAboutForm::m_CommentsTitle, L"\u30B3\u30E1\u30F3\u30C8"},       // コメント
      {&TAboutForm::m_OKBtn, L"OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToNative(c.Expected));
    EXPECT_EQ(Text(form.*c.Control), c.Expected);
    const LOGFONTW font = FontOf(form.*c.Control);
    // A negative height asks for the character height without internal leading. 12 pixels at 96
    // DPI are 9 points: 9 x 96 / 72.
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(std::wstring(font.lfFaceName), FormFontFace());
  }
  EXPECT_TRUE(GetWindowLongPtrW(form.m_OKBtn, GWL_STYLE) & BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetDlgCtrlID(form.m_OKBtn), IDOK);

  // The face asked for is one the system has: ＭＳ Ｐゴシック, or IPA P Gothic in its place.
  const HDC dc = GetDC(form.m_OKBtn);
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(form.m_OKBtn, WM_GETFONT, 0, 0)));
  wchar_t face[LF_FACESIZE] = {};
  // LOGFONTW holds the name that was requested, while GetTextFaceW gives the face selected into
  // the DC. Comparing the two catches a silent substitution by the font mapper.
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, previous);
  ReleaseDC(form.m_OKBtn, dc);
  EXPECT_EQ(std::wstring(face), FormFontFace());
  const std::wstring candidates[] = {L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", L"IPA P\u30B4\u30B7\u30C3\u30AF",
                                     L"IPAPGothic"};
  EXPECT_NE(std::find(std::begin(candidates), std::end(candidates), std::wstring(face)), std::end(candidates))
      << WideToNative(face);
}

TEST(AboutForm, LogoIsTheBitmapStretchedUnderAHandPointer) {
  TAboutForm form(nullptr);
  const auto logo = reinterpret_cast<HBITMAP>(SendMessageW(form.m_SoftwareImg, STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(logo, nullptr);
  BITMAP bitmap{};
  ASSERT_NE(GetObjectW(logo, sizeof bitmap, &bitmap), 0);
  EXPECT_EQ(bitmap.bmWidth, 200);
  EXPECT_EQ(bitmap.bmHeight, 50);
  const auto style = GetWindowLongPtrW(form.m_SoftwareImg, GWL_STYLE);
  // Without SS_REALSIZECONTROL a bitmap static takes the size of its picture, which would undo the
  // scaling at another DPI.
  EXPECT_TRUE(style & SS_REALSIZECONTROL);
  // A static control reports clicks to its parent only with SS_NOTIFY.
  EXPECT_TRUE(style & SS_NOTIFY);

  // Sent directly, so no real pointer has to be over the logo; lParam carries the hit test and the
  // mouse message that would have caused it.
  SendMessageW(form.m_SoftwareImg, WM_SETCURSOR, reinterpret_cast<WPARAM>(form.m_SoftwareImg),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  // Comes after the logo on purpose: the hand is still set, so the arrow proves that the cursor is
  // changed back.
  SendMessageW(form.m_ProductNameTitle, WM_SETCURSOR, reinterpret_cast<WPARAM>(form.m_ProductNameTitle),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST(AboutForm, ValuesConvertFromCp932AndCommentsKeepTheirLineBreaks) {
  TAboutForm form(nullptr);
  // ブレルム, and comments whose lines end in LF and in CR LF, longer than the box.
  const std::string comments = "first\nsecond\r\n" + std::string(400, 'x') + "\n\x83u";
  // In "\x83u" the letter u ends the hex escape and is itself the second byte of the CP932
  // character, 0x83 0x75, which is U+30D6.
  form.SetTexts("\x83u\x83\x8C\x83\x8B\x83\x80", "1.2.3.4", "(C) \x83u", comments);
  EXPECT_EQ(Text(form.m_ProductName), L"\u30D6\u30EC\u30EB\u30E0");
  EXPECT_EQ(Text(form.m_Version), L"1.2.3.4");
  EXPECT_EQ(Text(form.m_Copyright), L"(C) \u30D6");
  // A lone LF gains a CR, while the existing CR LF is not doubled.
  EXPECT_EQ(Text(form.m_CommentsText), L"first\r\nsecond\r\n" + std::wstring(400, L'x') + L"\r\n\u30D6");
  // The box keeps its size whatever the text: wrapped, and cut off below.
  const RECT place = PlaceInParent(form.m_CommentsText);
  // The same box as in the layout table: 215 - 15 = 200 wide and 225 - 160 = 65 high.
  EXPECT_EQ(place.right - place.left, 200);
  EXPECT_EQ(place.bottom - place.top, 65);
  const auto style = GetWindowLongPtrW(form.m_CommentsText, GWL_STYLE);
  // SS_LEFT is 0, so it can't be tested as a bit; the whole type field has to be masked out and
  // compared.
  EXPECT_EQ(style & SS_TYPEMASK, SS_LEFT); // wraps
  // Without SS_NOPREFIX an ampersand in the comments would be taken as an accelerator mark and not
  // drawn.
  EXPECT_TRUE(style & SS_NOPREFIX);

  // Empty values leave nothing beside the titles.
  form.SetTexts("", "", "", "");
  for (HWND value : {form.m_ProductName, form.m_Version, form.m_Copyright, form.m_CommentsText}) {
    EXPECT_EQ(Text(value), L"");
  }
  // The label must shrink along with its text; a width left over from the earlier value would fail
  // here.
  EXPECT_EQ(PlaceInParent(form.m_ProductName).right, PlaceInParent(form.m_ProductName).left);
  EXPECT_GT(TextWidth(form.m_ProductNameTitle), 0);
}

TEST(AboutForm, DpiChangeScalesTheLayoutAndTheFont) {
  TAboutForm form(nullptr);
  form.SetTexts("Product", "1.2.3.4", "(C) someone", "comments");
  RECT suggested{100, 100, 500, 560};
  // wParam carries the horizontal and vertical DPI. The message is sent, not posted, so the new
  // layout is complete when the call returns.
  SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT frame;
  GetWindowRect(form.Handle(), &frame);
  // The window must take the suggested rectangle as it is, rather than work out a size of its own.
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.bottom, 560);
  const RECT ok = PlaceInParent(form.m_OKBtn);
  // 144 / 96 = 1.5, so the button's left of 80 becomes 120, its top of 250 becomes 375 and its
  // width of 80 becomes 120.
  EXPECT_EQ(ok.left, 120);
  EXPECT_EQ(ok.top, 375);
  EXPECT_EQ(ok.right - ok.left, 120);
  const RECT comments = PlaceInParent(form.m_CommentsText);
  EXPECT_EQ(comments.left, 23); // 15 x 1.5, rounded as MulDiv rounds
  // 65 x 1.5 = 97.5, and MulDiv rounds the half up.
  EXPECT_EQ(comments.bottom - comments.top, 98);
  const RECT label = PlaceInParent(form.m_Version);
  EXPECT_EQ(label.top, 150);
  EXPECT_EQ(label.bottom - label.top, 18);
  // The width is measured again in the 18 pixel font; scaling the old width by 1.5 need not give
  // the same number.
  EXPECT_EQ(label.right - label.left, TextWidth(form.m_Version));
  EXPECT_EQ(FontOf(form.m_Version).lfHeight, -18);
}

TEST(AboutForm, LayoutComesBackExactlyFromAnotherDisplay) {
  TAboutForm form(nullptr);
  form.SetTexts("Product", "1.2.3.4", "(C) someone", "comments");
  RECT frame;
  GetWindowRect(form.Handle(), &frame);
  const std::vector<TChildLook> at96 = LookOfChildren(form.Handle());
  // Two empty lists would compare equal below and prove nothing.
  ASSERT_FALSE(at96.empty());
  ChangeDpi(form.Handle(), 192, frame);
  // 192 DPI doubles the layout: the width goes from 80 to 160 and the font height from -12 to -24.
  // This shows that the change took effect before it is reversed.
  EXPECT_EQ(PlaceInParent(form.m_OKBtn).right - PlaceInParent(form.m_OKBtn).left, 160);
  EXPECT_EQ(FontOf(form.m_Version).lfHeight, -24);
  // The same frame is passed both times, so any difference found below comes from the form itself.
  ChangeDpi(form.Handle(), 96, frame);
  EXPECT_EQ(LookOfChildren(form.Handle()), at96);
  RECT back;
  GetWindowRect(form.Handle(), &back);
  EXPECT_TRUE(EqualRect(&back, &frame));
}

TEST(AboutFormModal, ClosesOnOkEnterAndCloseButtonButNotOnEsc) {
  struct Case {
    const char* Name;
    // A function rather than a list of messages, because the handles are known only once the loop
    // has made the form. The lambdas capture nothing, so they convert to this pointer type.
    std::vector<MSG> (*Posted)(const TAboutForm&);
    int Expected;
  };
  // Where Esc comes before Enter, an Esc that closed the box would end the run before Enter is
  // read, so IDOK shows that it was ignored.
  const Case cases[] = {
      {"Enter", [](const TAboutForm& f) { return Key(f.m_OKBtn, VK_RETURN); }, IDOK},
      {"Esc, then Enter", [](const TAboutForm& f) { return Key(f.m_OKBtn, VK_ESCAPE) + Key(f.m_OKBtn, VK_RETURN); },
       IDOK},
      {"OK clicked", [](const TAboutForm& f) { return std::vector<MSG>{MSG{f.m_OKBtn, BM_CLICK, 0, 0, 0, {}}}; },
       IDOK},
      {"close button",
       [](const TAboutForm& f) { return std::vector<MSG>{MSG{f.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0, 0, {}}}; },
       IDCANCEL},
      // Closed only by the timeout: Esc alone leaves the box open.
      {"Esc", [](const TAboutForm& f) { return Key(f.m_OKBtn, VK_ESCAPE); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOwner owner;
    TAboutForm form(owner.Handle());
    // IDCANCEL alone can't tell an Esc that closes the box from the timeout, so the time is
    // checked as well. The limit of 4000 ms leaves a margin below the 5000 ms timer, and the
    // unsigned difference stays right when the tick count wraps.
    const DWORD started = GetTickCount();
    EXPECT_EQ(ShowModalAfter(form, c.Posted(form)), c.Expected);
    // Only the Esc case waits for the timeout.
    EXPECT_EQ(GetTickCount() - started >= 4000, std::string(c.Name) == "Esc");
    // The modal run disables the owner, and leaving it disabled would lock the user out of the
    // window behind.
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
  }
}

TEST(AboutFormModal, LogoClickPlaysTheSoundThenOpensTheSiteAndLeavesTheBoxOpen) {
  TOwner owner;
  // Declared before the form, so it is destroyed after it and the services stay installed for as
  // long as the form exists.
  TRecordingDesktop desktop(owner.Handle());
  TAboutForm form(owner.Handle());
  const std::vector<MSG> click{MSG{form.m_SoftwareImg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20), 0, {}},
                               MSG{form.m_SoftwareImg, WM_LBUTTONUP, 0, MAKELPARAM(20, 20), 0, {}}};
  // Enter is queued behind the click, so IDOK means that the box was still open after the logo had
  // been handled.
  EXPECT_EQ(ShowModalAfter(form, click + Key(form.m_OKBtn, VK_RETURN)), IDOK);
  // The sound is read from the registry here too, so the test follows the machine's own setting.
  // Comparing the complete list checks the order and that no other service was called.
  const std::vector<std::string> expected{"sound " + ReadRegistryDefault(SystemStartSound),
                                          "open " + std::string(WebSiteAddress)};
  EXPECT_EQ(desktop.Calls, expected);
  EXPECT_FALSE(desktop.OwnerEnabledOnOpen);
}

TEST(AboutDialogBox, ShowsTheVersionTextsOfTheExecutable) {
  // Guards for the comparison below: an empty version would match a blank label, and comments
  // without a line break would leave the conversion to CR LF untested.
  ASSERT_NE(std::string(ExpectedFileVersion), "");
  ASSERT_NE(std::string(ExpectedComments).find('\n'), std::string::npos);
  TAboutDialogBox box;
  std::vector<std::wstring> shown;
  // Takes the place of the modal loop and reads the controls at once, while the form still exists.
  box.ShowModal = [&shown](TAboutForm& form) {
    for (HWND value : {form.m_ProductName, form.m_Version, form.m_Copyright, form.m_CommentsText}) {
      shown.push_back(Text(value));
    }
    return IDOK;
  };
  box.Execute(nullptr);
  std::wstring comments = NativeToWide(ExpectedComments);
  // After the insertion the LF sits at at + 1, so the search resumes at at + 2; from any earlier
  // position it would find the same LF again without end. For "a\nb", at is 1 and the next search
  // starts at 3, on the b.
  for (std::size_t at = comments.find(L'\n'); at != std::wstring::npos; at = comments.find(L'\n', at + 2)) {
    comments.insert(at, 1, L'\r');
  }
  const std::vector<std::wstring> expected{NativeToWide(ExpectedProductName), NativeToWide(ExpectedFileVersion),
                                           NativeToWide(ExpectedCopyright), comments};
  EXPECT_EQ(shown, expected);
  // The box keeps its texts in CP932 while the form shows UTF-16, hence the two different
  // conversions of the same expected values.
  EXPECT_EQ(box.ProductName, NativeToCp932(ExpectedProductName));
  EXPECT_EQ(box.Version, NativeToCp932(ExpectedFileVersion));
  EXPECT_EQ(box.Copyright, NativeToCp932(ExpectedCopyright));
  EXPECT_EQ(box.Comments, NativeToCp932(ExpectedComments));
}

TEST(AboutDialogBox, EachShowingRereadsTheTextsInAFreshFormDestroyedAfterwards) {
  TOwner owner;
  TAboutDialogBox box;
  std::vector<HWND> forms;
  box.ShowModal = [&forms, &owner](TAboutForm& form) {
    forms.push_back(form.Handle());
    EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), owner.Handle());
    return IDOK;
  };
  for (int showing = 0; showing < 2; ++showing) {
    // A wrong value planted before each showing; it survives if Execute reads the texts only once
    // or only when they are empty.
    box.Version = "stale";
    box.Execute(owner.Handle());
    EXPECT_EQ(box.Version, NativeToCp932(ExpectedFileVersion));
    // Must hold before forms.back() is used, and shows that the hook ran exactly once in this
    // round.
    ASSERT_EQ(forms.size(), static_cast<std::size_t>(showing + 1));
    // Checked straight after each showing, because Windows may give the handle value of a
    // destroyed window to a later one.
    EXPECT_FALSE(IsWindow(forms.back()));
  }
}

} // namespace
