// The Windows main dialog driven through its window messages: the controls at start-up, their
// enabling, the settings round trip, drops in the column-order list, the keyboard's way through
// the controls, whole runs with stand-in answers for the save dialog and the message boxes, and
// the end of the session during a run.
#include "MainUnit_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "../platform/EnvironmentValue.h"
#include "../platform/RecordingDesktop.h"
#include "Cp932Text.h"
#include "DelimitedOutput.h"
#include "DialogTexts.h"
#include "FileSystem.h"
#include "FolderListing.h"
#include "Morvik_Function_Unit.h"
#include "Paths.h"
#include "TextEncoding.h"
#include "WideText_win.h"
#include "WindowLook_win.h"

namespace {

const std::wstring StatisticsCaption = L"\u7D71\u8A08\u3092\u8868\u793A"; // 統計を表示

// A message box, or the completion box with its buttons' captions, the default one's, and how
// many icons it shows.
struct TBox {
  std::wstring Text, Title;
  UINT Style = 0;
  std::vector<std::wstring> Buttons;
  std::wstring DefaultButton;
  int Icons = 0;
};

// What the completion box shows: its buttons in tab order, and its icons.
TBox LookOfCompletionBox(const TCompletionBox& box) {
  TBox shown;
  shown.Text = WindowText(box.m_Text);
  shown.Title = WindowText(box.Handle());
  for (HWND child = GetWindow(box.Handle(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (lstrcmpiW(className, L"Button") == 0) {
      shown.Buttons.push_back(WindowText(child));
      if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) shown.DefaultButton = shown.Buttons.back();
    }
    if (lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) ++shown.Icons;
  }
  return shown;
}

class MainFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    static const bool initialized = [] {
      INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
      return InitCommonControlsEx(&controls) != FALSE;
    }();
    ASSERT_TRUE(initialized);
    IniFileName = Dir / "brelm-unlock.Ini";
    SetCurrentDirectoryW(NativeToWide(Dir.Native()).c_str());
  }
  void TearDown() override {
    Form.reset();
    SetCurrentDirectoryW(L"C:\\");
  }

  TMainForm& NewForm() {
    Form.reset();
    Form = std::make_unique<TMainForm>();
    Form->RunMessageBox = [this](HWND, const wchar_t* text, const wchar_t* title, UINT style) {
      Boxes.push_back({text, title, style, {}, {}, 0});
      return IDOK;
    };
    Form->ShowCompletionBox = [this](TCompletionBox& box) {
      Boxes.push_back(LookOfCompletionBox(box));
      return ChooseStatistics ? TCompletionChoice::ShowStatistics : TCompletionChoice::Close;
    };
    Form->RunSaveDialog = [this](OPENFILENAMEW& dialog) {
      SaveDialogs.push_back(dialog.lpstrFile);
      SaveFolders.push_back(dialog.lpstrInitialDir != nullptr ? dialog.lpstrInitialDir : L"");
      if (Answer.empty()) return FALSE;
      wcsncpy(dialog.lpstrFile, NativeToWide(Answer).c_str(), dialog.nMaxFile - 1);
      return TRUE;
    };
    return *Form;
  }

  // A control's rectangle in the main window's client area.
  RECT Place(HWND control) const {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, Form->Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  static std::wstring Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }

  static std::vector<std::wstring> ComboItems(HWND combo) {
    std::vector<std::wstring> items;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring item(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
      item.resize(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
      items.push_back(item);
    }
    return items;
  }

  std::wstring Status() const {
    std::wstring text(static_cast<std::size_t>(LOWORD(SendMessageW(Form->m_StatusBar, SB_GETTEXTLENGTHW, 0, 0))) + 1,
                      L'\0');
    text.resize(LOWORD(SendMessageW(Form->m_StatusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()))));
    return text;
  }

  // Presses at from, moves past the drag threshold (still over the pressed item), then to to,
  // and releases there, in the order list's client pixels. The first move makes it a drag even
  // when to is where the press was.
  void Drag(POINT from, POINT to) const {
    const HWND list = Form->m_OutOrderListBox;
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 6, from.y));
    SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  }
  POINT ItemCentre(int index) const {
    RECT item{};
    SendMessageW(Form->m_OutOrderListBox, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  }

  static std::vector<std::string> Columns(std::initializer_list<int> indices) {
    std::vector<std::string> names;
    for (int index : indices) names.push_back(ColumnNames()[static_cast<std::size_t>(index)]);
    return names;
  }

  fx::TTempDir Dir;
  std::unique_ptr<TMainForm> Form;
  std::vector<TBox> Boxes;
  std::vector<std::wstring> SaveDialogs, SaveFolders;
  std::string Answer; // the save dialog's file; empty: cancelled
  bool ChooseStatistics = false; // the completion box's answer
  fx::TPlainRecordingDesktop Desktop;
};

// The native control that stands for control, by the form's members.
HWND ControlWindow(const TMainForm& form, TDialogControl control) {
  switch (control) {
  case TDialogControl::DirList: return form.m_DirListBox.Handle();
  case TDialogControl::Drive: return form.m_DrvCmb.Handle();
  case TDialogControl::Analysis: return form.m_AnalysisBtn;
  case TDialogControl::Exit: return form.m_ExitBtn;
  case TDialogControl::Pause: return form.m_CSVPauseCmbBox;
  case TDialogControl::Quoted: return form.m_CSVQuotedCmbBox;
  case TDialogControl::About: return form.m_AboutButton;
  case TDialogControl::OrderList: return form.m_OutOrderListBox;
  case TDialogControl::Date: return form.m_DateCheckBox;
  case TDialogControl::StatusBar: return form.m_StatusBar;
  }
  return nullptr;
}

TEST_F(MainFormTest, ControlsAtStartUp) {
  TMainForm& form = NewForm();
  EXPECT_EQ(Text(form.Handle()), WideFromCp932(cp932::DialogCaption));
  // The program's icon, which the taskbar shows.
  EXPECT_NE(GetClassLongPtrW(form.Handle(), GCLP_HICON), 0);
  RECT client{};
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, 280);
  EXPECT_EQ(client.bottom, 350);
  EXPECT_EQ(GetWindowLongW(form.Handle(), GWL_STYLE) & (WS_SYSMENU | WS_THICKFRAME), 0);

  for (const TControlLayout& row : DialogLayout) {
    SCOPED_TRACE(static_cast<int>(row.Control));
    const HWND control = ControlWindow(form, row.Control);
    const RECT place = Place(control);
    EXPECT_EQ(place.left, row.Place.Left);
    EXPECT_EQ(place.top, row.Place.Top);
    EXPECT_EQ(place.right - place.left, row.Place.Width);
    // Drop-down lists keep their closed height.
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    if (lstrcmpiW(className, L"ComboBox") != 0) {
      EXPECT_EQ(place.bottom - place.top, row.Place.Height);
    }
  }

  EXPECT_EQ(Text(form.m_AnalysisBtn), L"\u89E3\u6790\u958B\u59CB");
  EXPECT_EQ(Text(form.m_ExitBtn), L"\u7D42\u4E86");
  EXPECT_EQ(Text(form.m_AboutButton), L"About...");
  EXPECT_EQ(Text(form.m_DateCheckBox), L"\u30A2\u66A6\u306E\u633F\u5165");
  EXPECT_EQ(SendMessageW(form.m_DateCheckBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(ComboItems(form.m_CSVPauseCmbBox),
            (std::vector<std::wstring>{WideFromCp932(cp932::TabSeparated), WideFromCp932(cp932::CommaSeparated)}));
  EXPECT_EQ(SendMessageW(form.m_CSVPauseCmbBox, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(ComboItems(form.m_CSVQuotedCmbBox),
            (std::vector<std::wstring>{WideFromCp932(cp932::SingleQuote), WideFromCp932(cp932::DoubleQuote),
                                       WideFromCp932(cp932::NoQuote)}));
  EXPECT_EQ(SendMessageW(form.m_CSVQuotedCmbBox, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(form.ColumnOrder(), ColumnNames());
  EXPECT_EQ(SendMessageW(form.m_OutOrderListBox, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(form.m_OutOrderListBox, LB_GETITEMHEIGHT, 0, 0), 12);
  EXPECT_EQ(SendMessageW(form.m_DirListBox.Handle(), LB_GETITEMHEIGHT, 0, 0), 16);
  EXPECT_EQ(form.m_DirListBox.Directory(), Dir.Native());
  EXPECT_EQ(Status(), NativeToWide(Dir.Native()));
  EXPECT_EQ(GetWindowLongW(form.m_StatusBar, GWL_STYLE) & SBARS_SIZEGRIP, 0);
}

// The label that a screen reader finds for control: the nearest static text before it in the
// z-order, looked for no further back than a control that starts a tab group.
HWND LabelOf(HWND control) {
  for (HWND before = GetWindow(control, GW_HWNDPREV); before != nullptr; before = GetWindow(before, GW_HWNDPREV)) {
    wchar_t className[16] = {};
    GetClassNameW(before, className, 16);
    if (lstrcmpiW(className, L"Static") == 0) return before;
    if ((GetWindowLongW(before, GWL_STYLE) & (WS_GROUP | WS_TABSTOP)) == (WS_GROUP | WS_TABSTOP)) break;
  }
  return nullptr;
}

// The name that the accessibility interface gives window's client area.
std::wstring AccessibleName(HWND window) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&accessible))))
    return L"(no accessible object)";
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring result;
  if (accessible->get_accName(self, &name) == S_OK && name != nullptr) result = name;
  SysFreeString(name);
  accessible->Release();
  return result;
}

TEST_F(MainFormTest, ControlsWithoutCaptionsHaveNamesForScreenReaders) {
  TMainForm& form = NewForm();
  // Wine's accessibility names a list or drop-down list by its own text, never by its label,
  // so the label is found by the rule that Windows follows, and read through the interface.
  const std::pair<HWND, std::string_view> cases[] = {
      {form.m_DirListBox.Handle(), cp932::FolderListName}, {form.m_DrvCmb.Handle(), cp932::DriveName},
      {form.m_CSVPauseCmbBox, cp932::SeparatorName},       {form.m_CSVQuotedCmbBox, cp932::QuoteName},
      {form.m_OutOrderListBox, cp932::OrderListName}};
  for (const auto& [control, name] : cases) {
    SCOPED_TRACE(Cp932ToUtf8(name));
    const HWND label = LabelOf(control);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(AccessibleName(label), WideFromCp932(name));
    EXPECT_FALSE(IsWindowVisible(label));
  }
}

TEST_F(MainFormTest, FolderListItemsCarryTheirTexts) {
  for (const char* name : {"zeta", "alpha"}) std::filesystem::create_directory(fx::PathOf(Dir / name));
  TMainForm& form = NewForm();
  // The chain from the drive to the folder, then its subfolders in order.
  std::vector<std::wstring> expected;
  const std::wstring folder = NativeToWide(Dir.Native());
  expected.push_back(folder.substr(0, 3));
  for (std::size_t start = 3; start < folder.size();) {
    const std::size_t end = std::min(folder.find(L'\\', start), folder.size());
    expected.push_back(folder.substr(start, end - start));
    start = end + 1;
  }
  expected.insert(expected.end(), {L"alpha", L"zeta"});
  const HWND list = form.m_DirListBox.Handle();
  std::vector<std::wstring> items;
  for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
    std::wstring item(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    item.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
    items.push_back(item);
  }
  EXPECT_EQ(items, expected);
}

TEST_F(MainFormTest, LayoutScalesWithTheDisplay) {
  TMainForm& form = NewForm();
  // 150 %: the window takes the rectangle the system suggests, the controls scale within it.
  RECT suggested{100, 80, 100 + 440, 80 + 560};
  SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT frame{};
  GetWindowRect(form.Handle(), &frame);
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.right, 540);
  const RECT list = Place(form.m_DirListBox.Handle());
  EXPECT_EQ(list.left, 12);
  EXPECT_EQ(list.top, 53); // 52.5, rounded as MulDiv rounds
  EXPECT_EQ(list.right - list.left, 225);
  EXPECT_EQ(list.bottom - list.top, 435);
  const RECT about = Place(form.m_AboutButton);
  EXPECT_EQ(about.left, 255);
  EXPECT_EQ(about.top, 450);
  EXPECT_EQ(SendMessageW(form.m_OutOrderListBox, LB_GETITEMHEIGHT, 0, 0), 18);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(form.m_AnalysisBtn, WM_GETFONT, 0, 0));
  LOGFONTW described{};
  ASSERT_NE(GetObjectW(font, sizeof described, &described), 0);
  EXPECT_EQ(described.lfHeight, -18);
}

TEST_F(MainFormTest, LayoutComesBackExactlyFromAnotherDisplay) {
  TMainForm& form = NewForm();
  RECT frame{};
  GetWindowRect(form.Handle(), &frame);
  const std::vector<TChildLook> at96 = LookOfChildren(form.Handle());
  ASSERT_FALSE(at96.empty());
  ChangeDpi(form.Handle(), 192, frame);
  const RECT list = Place(form.m_DirListBox.Handle());
  EXPECT_EQ(list.right - list.left, 300);
  EXPECT_EQ(SendMessageW(form.m_OutOrderListBox, LB_GETITEMHEIGHT, 0, 0), 24);
  ChangeDpi(form.Handle(), 96, frame);
  EXPECT_EQ(LookOfChildren(form.Handle()), at96);
  RECT back{};
  GetWindowRect(form.Handle(), &back);
  EXPECT_TRUE(EqualRect(&back, &frame));
}

TEST_F(MainFormTest, TabGoesThroughTheControlsInOrder) {
  TMainForm& form = NewForm();
  form.Show();
  ASSERT_EQ(GetFocus(), form.m_DirListBox.Handle());
  std::vector<HWND> order;
  for (const TControlLayout& row : DialogLayout)
    if (row.TabStop) order.push_back(ControlWindow(form, row.Control));
  ASSERT_EQ(order.size(), 9u);
  std::rotate(order.begin(), order.begin() + 1, order.end()); // from the first, which has the focus, round to it
  for (HWND expected : order) {
    MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    ASSERT_TRUE(form.PreTranslate(tab));
    EXPECT_EQ(GetFocus(), expected);
  }
}

TEST_F(MainFormTest, KeyboardAloneRunsTheAnalysis) {
  SetCurrentDirectoryW(NativeToWide(std::string(BRELM_EXAMPLES_DIR) + "/results").c_str());
  TMainForm& form = NewForm();
  form.Show();
  Answer = Dir / "out.csv";
  // Two Tabs from the folder list reach the start button, and Enter presses it.
  for (WPARAM key : {VK_TAB, VK_TAB, VK_RETURN}) {
    MSG press{GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
    ASSERT_TRUE(form.PreTranslate(press));
  }
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(fx::ReadBytes(Answer), fx::ReadBytes(std::string(BRELM_EXAMPLES_DIR) + "/expected.csv"));
  EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(MainFormTest, EachRunControlIsItsOwnWindowAndNeverTheStatusBar) {
  TMainForm& form = NewForm();
  for (const TDialogControl control : RunControlOrder) {
    SCOPED_TRACE(static_cast<int>(control));
    const HWND window = ControlWindow(form, control);
    form.EnableControl(control, false);
    for (const TDialogControl other : RunControlOrder)
      EXPECT_EQ(IsWindowEnabled(ControlWindow(form, other)) != FALSE, other != control);
    EXPECT_TRUE(IsWindowEnabled(form.m_StatusBar));
    form.EnableControl(control, true);
    EXPECT_TRUE(IsWindowEnabled(window));
  }
}

// How many pixels of colour the folder list holds as it draws itself now.
int PixelsOfColour(HWND list, COLORREF colour) {
  RECT client{};
  GetClientRect(list, &client);
  const HDC screen = GetDC(list);
  const HDC memory = CreateCompatibleDC(screen);
  const TGdiHandle<HBITMAP> bitmap(CreateCompatibleBitmap(screen, client.right, client.bottom));
  const HGDIOBJ old = SelectObject(memory, bitmap.Get());
  // A colour the list never draws, where it draws nothing.
  const TGdiHandle<HBRUSH> unused(CreateSolidBrush(RGB(255, 0, 255)));
  FillRect(memory, &client, unused.Get());
  SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
  int count = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) count += GetPixel(memory, x, y) == colour ? 1 : 0;
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(list, screen);
  return count;
}

TEST_F(MainFormTest, FolderListIsGreyedWhileDisabled) {
  TMainForm& form = NewForm();
  const HWND list = form.m_DirListBox.Handle();
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), text = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF openFolder = RGB(255, 230, 140);
  ASSERT_GT(PixelsOfColour(list, highlight), 0) << "the current folder is selected";
  ASSERT_GT(PixelsOfColour(list, openFolder), 0);
  form.EnableControl(TDialogControl::DirList, false);
  EXPECT_EQ(PixelsOfColour(list, highlight), 0);
  EXPECT_EQ(PixelsOfColour(list, text), 0);
  EXPECT_EQ(PixelsOfColour(list, openFolder), 0);
  EXPECT_GT(PixelsOfColour(list, GetSysColor(COLOR_GRAYTEXT)), 0);
  form.EnableControl(TDialogControl::DirList, true);
  EXPECT_GT(PixelsOfColour(list, highlight), 0);
}

// The list and the selector draw the model's rows and drives and hand double-click, Enter and
// the drive choice to it; the rules themselves are tested in the core.
TEST_F(MainFormTest, FolderListAndDriveSelectorForwardToTheModel) {
  for (const char* name : {"b", "a"}) ASSERT_TRUE(CreateDirectoryW(NativeToWide(Dir / name).c_str(), nullptr));
  TMainForm& form = NewForm();
  form.Show();
  const HWND list = form.m_DirListBox.Handle();
  const LRESULT current = SendMessageW(list, LB_GETCURSEL, 0, 0);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), current + 3); // the chain, then "a" and "b"

  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(current + 1), 0);
  SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(form.m_DirListBox.Directory(), Dir / "a");
  EXPECT_EQ(Status(), NativeToWide(Dir / "a"));
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), current + 2);

  // Enter with the focus in the list, on the parent.
  SetFocus(list);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
  SendMessageW(form.Handle(), WM_COMMAND, IDOK, 0);
  EXPECT_EQ(form.m_DirListBox.Directory(), Dir.Native());

  const HWND selector = form.m_DrvCmb.Handle();
  std::vector<std::wstring> names;
  for (const TDrive& drive : ListDrives()) names.push_back(NativeToWide(drive.Name));
  ASSERT_EQ(ComboItems(selector), names);
  const LRESULT here = SendMessageW(selector, CB_GETCURSEL, 0, 0);
  ASSERT_GE(here, 0);
  if (names.size() < 2) GTEST_SKIP() << "only one drive here";
  const LRESULT other = here == 0 ? 1 : 0;
  SendMessageW(selector, CB_SETCURSEL, static_cast<WPARAM>(other), 0);
  SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(selector), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(selector));
  EXPECT_EQ(SendMessageW(selector, CB_GETCURSEL, 0, 0), other);
  EXPECT_NE(form.m_DirListBox.Directory(), Dir.Native());
  EXPECT_EQ(Status(), NativeToWide(form.m_DirListBox.Directory()));
}

TEST_F(MainFormTest, DropsInTheOrderList) {
  struct TCase {
    const char* Name;
    int From;
    int To; // an item index, or -1 for the strip below the last item
    std::vector<std::string> Expected;
  };
  const TCase cases[] = {
      {"upwards lands above the target", 2, 0, Columns({2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
      {"on itself nothing moves", 2, 2, Columns({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
      {"downwards lands below the target", 2, 4, Columns({0, 1, 3, 4, 2, 5, 6, 7, 8, 9, 10, 11})},
      {"below the last item goes to the end", 0, -1, Columns({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMainForm& form = NewForm();
    RECT client{};
    GetClientRect(form.m_OutOrderListBox, &client);
    const POINT to = c.To >= 0 ? ItemCentre(c.To) : POINT{client.right / 2, client.bottom - 2};
    Drag(ItemCentre(c.From), to);
    const int target = c.To >= 0 ? c.To : 11;
    EXPECT_EQ(form.ColumnOrder(), c.Expected);
    // The dragged column stays selected where it lands.
    EXPECT_EQ(SendMessageW(form.m_OutOrderListBox, LB_GETCURSEL, 0, 0), target);
  }
}

TEST_F(MainFormTest, EscDuringADragCancelsIt) {
  TMainForm& form = NewForm();
  const HWND list = form.m_OutOrderListBox;
  const POINT from = ItemCentre(2), to = ItemCentre(6);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ASSERT_EQ(GetCapture(), list) << "the drag is under way";
  // Esc as the message loop hands it over, before the dialog manager makes it IDCANCEL.
  MSG escape{list, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(form.PreTranslate(escape));
  EXPECT_NE(GetCapture(), list) << "the pointer is let go";
  SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(ItemCentre(8).x, ItemCentre(8).y));
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  EXPECT_EQ(form.ColumnOrder(), Columns({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Without a drag, Esc is the dialog manager's, which ignores it.
  MSG idle{list, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  form.PreTranslate(idle);
  EXPECT_NE(form.Handle(), nullptr);
}

TEST_F(MainFormTest, APressWithoutMovingOnlySelects) {
  TMainForm& form = NewForm();
  const POINT item = ItemCentre(3);
  SendMessageW(form.m_OutOrderListBox, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.x, item.y));
  SendMessageW(form.m_OutOrderListBox, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(item.x + 2, item.y + 2));
  SendMessageW(form.m_OutOrderListBox, WM_LBUTTONUP, 0, MAKELPARAM(item.x + 2, item.y + 2));
  EXPECT_EQ(SendMessageW(form.m_OutOrderListBox, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(form.ColumnOrder(), ColumnNames());
}

TEST_F(MainFormTest, SettingsRoundTrip) {
  std::filesystem::create_directory(fx::PathOf(Dir / "results"));
  {
    TMainForm& form = NewForm();
    ASSERT_TRUE(form.m_DirListBox.SetDirectory(Dir / "results"));
    SendMessageW(form.m_CSVPauseCmbBox, CB_SETCURSEL, 0, 0);
    SendMessageW(form.m_CSVQuotedCmbBox, CB_SETCURSEL, 2, 0);
    SendMessageW(form.m_DateCheckBox, BM_SETCHECK, BST_CHECKED, 0);
    Drag(ItemCentre(11), ItemCentre(0));
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(form.Handle(), nullptr) << "the window stays open";
  }
  const std::string settings = fx::ReadBytes(IniFileName);
  EXPECT_NE(settings.find("PAUSE=0\r\nQUOTED=2\r\nSAVE_DIR=\r\nOUT_DATE=1\r\n"), std::string::npos) << settings;
  TMainForm& form = NewForm();
  EXPECT_EQ(form.m_DirListBox.Directory(), Dir / "results");
  EXPECT_EQ(SendMessageW(form.m_CSVPauseCmbBox, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(form.m_CSVQuotedCmbBox, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageW(form.m_DateCheckBox, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(form.ColumnOrder(), Columns({11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(Status(), NativeToWide(Dir / "results"));
}

TEST_F(MainFormTest, OptionsReachTheRun) {
  const std::string results = std::string(BRELM_EXAMPLES_DIR) + "/results";
  struct TCase {
    int Pause, Quoted;
    std::string Expected;
  };
  // The first line of the sample output, in each separator and quote style.
  const TCase cases[] = {
      {1, 1, "\"rep_1024.html\","}, {0, 1, "\"rep_1024.html\"\t"}, {-1, -1, "\"rep_1024.html\","},
      {1, 0, "'rep_1024.html',"},   {1, 2, "rep_1024.html,"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Pause) + " " + std::to_string(c.Quoted));
    TMainForm& form = NewForm();
    ASSERT_TRUE(form.m_DirListBox.SetDirectory(results));
    SendMessageW(form.m_CSVPauseCmbBox, CB_SETCURSEL, static_cast<WPARAM>(c.Pause), 0);
    SendMessageW(form.m_CSVQuotedCmbBox, CB_SETCURSEL, static_cast<WPARAM>(c.Quoted), 0);
    Answer = Dir / "out.csv";
    form.OnAnalysisExecute();
    EXPECT_EQ(fx::ReadBytes(Answer).substr(0, c.Expected.size()), c.Expected);
  }
}

TEST_F(MainFormTest, WholeRunWritesTheSampleOutput) {
  TMainForm& form = NewForm();
  ASSERT_TRUE(form.m_DirListBox.SetDirectory(std::string(BRELM_EXAMPLES_DIR) + "/results"));
  // A name beyond CP932, which the status bar shows as it is.
  const std::string outputName = "out_\xF0\x9F\x98\x80.csv";
  Answer = Dir / outputName;
  form.OnAnalysisExecute();
  EXPECT_EQ(fx::ReadBytes(Answer), fx::ReadBytes(std::string(BRELM_EXAMPLES_DIR) + "/expected.csv"));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, WideFromCp932(cp932::AnalysisFinished));
  EXPECT_EQ(Boxes[0].Title, WideFromCp932(cp932::DialogCaption));
  EXPECT_EQ(Boxes[0].Buttons, (std::vector<std::wstring>{L"OK", StatisticsCaption}));
  EXPECT_EQ(Boxes[0].DefaultButton, L"OK");
  EXPECT_EQ(Boxes[0].Icons, 0);
  EXPECT_TRUE(Desktop.Files.empty());
  EXPECT_EQ(Status(), WideFromCp932(cp932::FinishedHead) + L"out_\U0001F600.csv" + WideFromCp932(cp932::FinishedTail));
  EXPECT_TRUE(IsWindowEnabled(form.m_AnalysisBtn));

  // The next run proposes the file confirmed last.
  Answer.clear();
  form.OnAnalysisExecute();
  ASSERT_EQ(SaveDialogs.size(), 2u);
  EXPECT_EQ(SaveDialogs[1], NativeToWide(Dir / outputName));
  EXPECT_EQ(Boxes.size(), 1u) << "a cancelled save dialog shows nothing";
}

TEST_F(MainFormTest, FolderGoneSinceShownIsAStopBoxNamingIt) {
  const std::string results = Dir / "results_shown";
  std::filesystem::create_directory(fx::PathOf(results));
  fx::WriteBytes(JoinPath(results, "rep_1.html"), fx::EventText({.Name = std::string(fx::Alice)}) + "\n");
  TMainForm& form = NewForm();
  ASSERT_TRUE(form.m_DirListBox.SetDirectory(results));
  std::filesystem::rename(fx::PathOf(results), fx::PathOf(Dir / "renamed"));
  Answer = Dir / "out.csv";
  fx::WriteBytes(Answer, "older\r\n");
  form.OnAnalysisExecute();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_NE(Boxes[0].Text.find(L"results_shown" + WideFromCp932(cp932::CannotOpen)), std::wstring::npos)
      << WideToNative(Boxes[0].Text);
  EXPECT_EQ(fx::ReadBytes(Answer), "older\r\n");
  EXPECT_TRUE(IsWindowEnabled(form.m_AnalysisBtn));
}

TEST_F(MainFormTest, SaveDialogShowsTheCoresTexts) {
  TMainForm& form = NewForm();
  std::wstring title, extension;
  std::vector<std::wstring> filter; // names and patterns
  DWORD filterIndex = 0, flags = 0;
  form.RunSaveDialog = [&](OPENFILENAMEW& dialog) {
    title = dialog.lpstrTitle;
    extension = dialog.lpstrDefExt;
    for (const wchar_t* entry = dialog.lpstrFilter; *entry != L'\0'; entry += wcslen(entry) + 1) filter.emplace_back(entry);
    filterIndex = dialog.nFilterIndex;
    flags = dialog.Flags;
    return FALSE;
  };
  form.OnAnalysisExecute();
  EXPECT_EQ(title, L"\u89E3\u6790\u7D50\u679C\u306E\u4FDD\u5B58\u30D5\u30A1\u30A4\u30EB\u6307\u5B9A"); // 解析結果の保存ファイル指定
  EXPECT_EQ(filter, (std::vector<std::wstring>{L"CSV \u30D5\u30A1\u30A4\u30EB", L"*.csv",
                                               L"\u5168\u3066\u306E\u30D5\u30A1\u30A4\u30EB", L"*.*"}));
  EXPECT_EQ(filterIndex, 1u);
  EXPECT_EQ(extension, L"csv");
  const DWORD asked = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_HIDEREADONLY;
  EXPECT_EQ(flags & asked, asked);
}

TEST_F(MainFormTest, StatisticsButtonOpensTheReport) {
  TMainForm& form = NewForm();
  ASSERT_TRUE(form.m_DirListBox.SetDirectory(std::string(BRELM_EXAMPLES_DIR) + "/results"));
  Answer = Dir / "out.csv";
  ChooseStatistics = true;
  form.OnAnalysisExecute();
  ASSERT_EQ(Desktop.Files.size(), 1u);
  const std::string& report = Desktop.Files[0];
  EXPECT_EQ(report.substr(FileNameStart(report)), "disarm-report.html");
  EXPECT_EQ(report.substr(0, FileNameStart(report)), JoinPath(UserCacheFolder(), ""));
  EXPECT_NE(fx::ReadBytes(report).find("<svg"), std::string::npos);
  EXPECT_TRUE(IsWindowEnabled(form.m_AnalysisBtn));
}

// The real completion box: which of its buttons the timer below presses, and what it found.
struct TCompletionPress {
  HWND Owner;
  std::wstring Caption; // the button to click; empty: press Key
  WPARAM Key = 0;
  bool Found = false;
  bool Pressed = false;
  bool StayedOpen = false; // the key did not close the box, the statistics button had to
  int Ticks = 0;
  RECT Box{}; // where the box was shown
};
TCompletionPress* CompletionPress = nullptr;

// The thread's visible window that the form owns: the box, once it is shown. Not the active
// window, which the display may give to another program's.
HWND ShownBox() {
  HWND box = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        if (GetWindow(window, GW_OWNER) != CompletionPress->Owner || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&box));
  return box;
}

// Clicks the box's button with caption; false when it has none.
bool ClickButton(HWND box, const std::wstring& caption) {
  struct TSearch {
    const std::wstring& Caption;
    bool Clicked = false;
  } search{caption};
  EnumChildWindows(
      box,
      [](HWND child, LPARAM found) -> BOOL {
        auto& search = *reinterpret_cast<TSearch*>(found);
        wchar_t text[64] = {};
        GetWindowTextW(child, text, 64);
        if (search.Caption != text) return TRUE;
        search.Clicked = true;
        PostMessageW(child, BM_CLICK, 0, 0);
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Clicked;
}

void CALLBACK PressCompletionButton(HWND, UINT, UINT_PTR timer, DWORD) {
  TCompletionPress& press = *CompletionPress;
  const HWND box = ShownBox();
  if (press.Pressed) {
    // A key that closes the box has done so within two seconds; else the statistics button
    // ends the wait, and the test fails on StayedOpen.
    if (box == nullptr) {
      KillTimer(nullptr, timer);
    } else if (++press.Ticks == 20) {
      KillTimer(nullptr, timer);
      press.StayedOpen = true;
      ClickButton(box, StatisticsCaption);
    }
    return;
  }
  if (box == nullptr) {
    // Never shown, or shown where it cannot be found: end the test's wait after ten seconds.
    if (++press.Ticks == 100) KillTimer(nullptr, timer);
    return;
  }
  press.Pressed = true;
  press.Ticks = 0;
  GetWindowRect(box, &press.Box);
  if (press.Caption.empty()) {
    press.Found = true;
    // A whole key press, down and up, to the control with the focus.
    const HWND focus = GetFocus() != nullptr ? GetFocus() : box;
    PostMessageW(focus, WM_KEYDOWN, press.Key, 0);
    PostMessageW(focus, WM_KEYUP, press.Key, 0xC0000001);
    return;
  }
  KillTimer(nullptr, timer);
  press.Found = ClickButton(box, press.Caption);
  // A box without the button would wait for ever: close it, the test fails on Found.
  if (!press.Found) PostMessageW(box, WM_CLOSE, 0, 0);
}

TEST_F(MainFormTest, CompletionBoxAnswersWithTheButtonPressed) {
  struct TCase {
    std::wstring Caption;
    WPARAM Key;
    TCompletionChoice Expected;
  };
  const TCase cases[] = {
      {StatisticsCaption, 0, TCompletionChoice::ShowStatistics},
      {L"OK", 0, TCompletionChoice::Close},
      {L"", VK_RETURN, TCompletionChoice::Close}, // OK is the default button
      {L"", VK_ESCAPE, TCompletionChoice::Close},
  };
  TMainForm form; // with the real completion box
  form.Show();
  // Away from the screen's middle, where a box placed on the screen would stand too.
  SetWindowPos(form.Handle(), nullptr, 150, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT window{};
  GetWindowRect(form.Handle(), &window);
  for (const TCase& c : cases) {
    SCOPED_TRACE(WideToNative(c.Caption) + " " + std::to_string(c.Key));
    // Keys left over from earlier tests would answer the box before the timer does.
    MSG pending;
    while (PeekMessageW(&pending, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
    TCompletionPress press{form.Handle(), c.Caption, c.Key};
    CompletionPress = &press;
    SetTimer(nullptr, 0, 100, PressCompletionButton);
    EXPECT_EQ(form.ShowCompletion(Cp932ToUtf8(cp932::DialogCaption), Cp932ToUtf8(cp932::AnalysisFinished)), c.Expected);
    EXPECT_TRUE(press.Found);
    EXPECT_FALSE(press.StayedOpen);
    // Centred on the main window.
    EXPECT_NEAR(press.Box.left + press.Box.right, window.left + window.right, 2);
    EXPECT_NEAR(press.Box.top + press.Box.bottom, window.top + window.bottom, 2);
    CompletionPress = nullptr;
  }
}

TEST_F(MainFormTest, CompletionBoxScalesWithTheDisplay) {
  TMainForm& form = NewForm();
  struct TLook {
    SIZE Client, Ok, Statistics;
    LONG FontHeight;
  };
  const auto lookOf = [](const TCompletionBox& box) {
    const auto size = [](HWND window) {
      RECT rect{};
      GetClientRect(window, &rect);
      return SIZE{rect.right, rect.bottom};
    };
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(box.m_OKBtn, WM_GETFONT, 0, 0)), sizeof font, &font);
    return TLook{size(box.Handle()), size(box.m_OKBtn), size(box.m_StatisticsBtn), font.lfHeight};
  };
  TLook at96{}, at144{};
  form.ShowCompletionBox = [&](TCompletionBox& box) {
    at96 = lookOf(box);
    RECT frame{};
    GetWindowRect(box.Handle(), &frame);
    ChangeDpi(box.Handle(), 144, frame);
    at144 = lookOf(box);
    return TCompletionChoice::Close;
  };
  form.ShowCompletion(Cp932ToUtf8(cp932::DialogCaption), Cp932ToUtf8(cp932::AnalysisFinished));
  EXPECT_EQ(at96.Ok.cx, 90);
  EXPECT_EQ(at96.Ok.cy, 25);
  EXPECT_EQ(at96.FontHeight, -12);
  EXPECT_EQ(at144.Ok.cx, 135);
  EXPECT_EQ(at144.Ok.cy, 38); // 37.5, rounded as MulDiv rounds
  EXPECT_EQ(at144.Statistics.cx, 135);
  EXPECT_EQ(at144.FontHeight, -18);
  // The client area grows with the buttons and the message in the larger font.
  EXPECT_GE(at144.Client.cx, 2 * 135 + 12 + 2 * 18);
  EXPECT_GT(at144.Client.cy, at96.Client.cy * 3 / 2 - 2);
}

// Whether the status bar shows text now: dark pixels on its surface, as the display would take
// them at this moment.
bool StatusBarShowsText(HWND bar) {
  RECT client{};
  GetClientRect(bar, &client);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = client.right;
  format.bmiHeader.biHeight = -client.bottom; // top-down
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const TGdiHandle<HBITMAP> bitmap(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
  const HDC surface = GetDC(bar);
  const HDC memory = CreateCompatibleDC(surface);
  const HGDIOBJ old = SelectObject(memory, bitmap.Get());
  BitBlt(memory, 0, 0, client.right, client.bottom, surface, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* pixels = static_cast<const RGBQUAD*>(bits);
  bool text = false;
  for (LONG i = 0; i < client.right * client.bottom && !text; ++i)
    text = std::max({pixels[i].rgbRed, pixels[i].rgbGreen, pixels[i].rgbBlue}) < 100;
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(bar, surface);
  return text;
}

// Looks at the status bar after every message that paints the main window or the bar.
struct TStatusBarWatch {
  HWND Bar;
  int Looks = 0, Blank = 0;
};

LRESULT CALLBACK WatchStatusBar(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  auto& watch = *reinterpret_cast<TStatusBarWatch*>(data);
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, WatchStatusBar, id);
  const bool paints = message == WM_PAINT || message == WM_ERASEBKGND || message == WM_NCPAINT;
  if (paints && IsWindow(watch.Bar)) {
    ++watch.Looks;
    if (!StatusBarShowsText(watch.Bar)) ++watch.Blank;
  }
  return result;
}

TEST_F(MainFormTest, StatusBarIsNeverBlankDuringARun) {
  // Enough files for the run to paint the status bar several times: once per pump that takes a
  // new text, and the pumps are spaced by the frame and by their own cost.
  const std::string results = Dir / "results";
  std::filesystem::create_directory(fx::PathOf(results));
  fx::TEvent event;
  event.Name = std::string(fx::Alice);
  std::string events;
  for (int i = 0; i < 10; ++i) events += fx::EventText(event) + "\n";
  for (int i = 0; i < 2000; ++i)
    fx::WriteBytes(JoinPath(results, "rep_" + std::to_string(1000 + i) + ".html"), "<HTML><BODY>\n" + events + "</BODY></HTML>\n");
  TMainForm& form = NewForm();
  form.Show();
  ASSERT_TRUE(form.m_DirListBox.SetDirectory(results));
  MSG pending;
  while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
  ASSERT_TRUE(StatusBarShowsText(form.m_StatusBar)) << "the folder is shown";
  TStatusBarWatch watch{form.m_StatusBar};
  for (HWND window : {form.Handle(), form.m_StatusBar})
    SetWindowSubclass(window, WatchStatusBar, 1, reinterpret_cast<DWORD_PTR>(&watch));
  Answer = Dir / "out.csv";
  form.ShowCompletionBox = [&](TCompletionBox&) {
    // The run is over; what follows is the box's.
    for (HWND window : {form.Handle(), form.m_StatusBar}) RemoveWindowSubclass(window, WatchStatusBar, 1);
    return TCompletionChoice::Close;
  };
  form.OnAnalysisExecute();
  EXPECT_GT(watch.Looks, 5);
  EXPECT_EQ(watch.Blank, 0) << "of " << watch.Looks << " looks";
}

TEST_F(MainFormTest, FailedRunShowsTheErrorInAStopBox) {
  TMainForm& form = NewForm();
  Answer = Dir / "missing\\out.csv";
  form.OnAnalysisExecute();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(Boxes[0].Title, WideFromCp932(cp932::DialogCaption));
  EXPECT_EQ(Boxes[0].Text.find(NativeToWide(Answer)), 0u) << WideToNative(Boxes[0].Text);
  EXPECT_TRUE(IsWindowEnabled(form.m_AnalysisBtn));
}

TEST_F(MainFormTest, EscapeAndEnterNeverCloseTheWindow) {
  TMainForm& form = NewForm();
  form.Show();
  for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    MSG press{GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
    form.PreTranslate(press);
    EXPECT_NE(form.Handle(), nullptr);
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
  }
}

// The session ends during a run, and the process with it: the temporary files of the
// replacements under way go first, the old files untouched. A session that another program kept
// going leaves the run alone.
TEST(MainFormDeathTest, EndingSessionRemovesTheTemporaryFilesOfTheReplacementsUnderWay) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&controls));
  // The death test's child runs this test again from its start: it takes the parent's folder.
  constexpr const char* FolderVariable = "BRELM_END_SESSION_FOLDER";
  std::optional<fx::TTempDir> dir;
  std::optional<fx::TEnvironmentValue> folderVariable;
  if (std::getenv(FolderVariable) == nullptr || *std::getenv(FolderVariable) == '\0') {
    dir.emplace();
    folderVariable.emplace(FolderVariable, dir->Native());
  }
  const std::filesystem::path folder = fx::PathOf(std::getenv(FolderVariable));
  IniFileName = fx::NativeOf(folder / "brelm-unlock.Ini");
  const std::string output = fx::NativeOf(folder / "out.csv");
  const auto temporaries = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (const std::string name = entry.path().filename().string(); name.starts_with(".brelm-unlock-"))
        found.push_back(name);
    return found;
  };
  const auto replaceUnderWay = [&](TFileReplacement& replacement) {
    fx::WriteBytes(output, "old\r\n");
    return replacement.Begin(output) && replacement.Write("new\r\n") && temporaries().size() == 1;
  };

  EXPECT_EXIT(
      {
        TMainForm form;
        TFileReplacement replacement;
        if (!replaceUnderWay(replacement)) std::exit(2);
        SendMessageW(form.Handle(), WM_ENDSESSION, TRUE, 0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
  EXPECT_EQ(fx::ReadBytes(output), "old\r\n");

  TMainForm form;
  TFileReplacement replacement;
  ASSERT_TRUE(replaceUnderWay(replacement));
  SendMessageW(form.Handle(), WM_ENDSESSION, FALSE, 0);
  EXPECT_TRUE(replacement.Commit());
  EXPECT_EQ(fx::ReadBytes(output), "new\r\n");
}

} // namespace
