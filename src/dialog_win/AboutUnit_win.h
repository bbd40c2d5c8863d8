// The About box on the Windows API. TAboutDialogBox, which the main window holds, reads the
// program's version information afresh on every Execute and shows it in a new TAboutForm,
// which it destroys when the form has closed. The form owns its window and its font; a click
// on its logo plays the start-up sound and opens the maker's web site.
#pragma once

#include <functional>
#include <string>

#include "FormsUnit_win.h"

class TAboutForm {
public:
  // Creates the window, hidden, owned by owner (may be nullptr); throws when it cannot.
  explicit TAboutForm(HWND owner);
  ~TAboutForm();
  TAboutForm(const TAboutForm&) = delete;
  TAboutForm& operator=(const TAboutForm&) = delete;

  HWND Handle() const { return m_Handle; }

  // Sets the four values (CP932) beside their titles; the one-line labels take the width of
  // their text.
  void SetTexts(const std::string& productName, const std::string& version, const std::string& copyright,
                const std::string& comments);

  // Shows the form with its owner disabled until it closes; returns IDOK for OK or Enter,
  // IDCANCEL for the close button, the system menu or a WM_QUIT (which is posted again).
  int ShowModal();

  void OnSoftImgClick();

  HWND m_Panel = nullptr;
  HWND m_SoftwareImg = nullptr;
  HWND m_ProductNameTitle = nullptr;
  HWND m_VersionTitle = nullptr;
  HWND m_CopyrightTitle = nullptr;
  HWND m_CommentsTitle = nullptr;
  HWND m_OKBtn = nullptr;
  HWND m_ProductName = nullptr;
  HWND m_Version = nullptr;
  HWND m_Copyright = nullptr;
  HWND m_CommentsText = nullptr;

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  // Places every control at its 96-DPI position scaled to dpi, with the font for dpi.
  void Layout(UINT dpi);

  HWND m_Handle = nullptr;
  TFont m_Font;
  TBitmap m_Logo;
  int m_ModalResult = 0;
};

class TAboutDialogBox {
public:
  // Reads the four texts from the executable's version information, then shows the About box
  // modally over owner; returns when it has closed.
  void Execute(HWND owner);

  // CP932, as the version information gives them.
  std::string ProductName;
  std::string Version;
  std::string Copyright;
  std::string Comments;

  // Shows the form and returns its result (TAboutForm::ShowModal); tests answer it here.
  std::function<int(TAboutForm&)> ShowModal = [](TAboutForm& form) { return form.ShowModal(); };

private:
  void ReadProductName();
  void ReadVersion();
  void ReadCopyright();
  void ReadComments();
  void ShowAboutForm(HWND owner);
};
