// What a window's children look like: each one's place in its parent, font height and, for a
// list, item height, in creation order. Two looks compare equal when nothing moved or changed
// size, so a layout can be checked to come back exactly.
#pragma once

#include <windows.h>

#include <vector>

struct TChildLook {
  RECT Place{};
  LONG FontHeight = 0;
  LRESULT ItemHeight = 0; // LB_ERR for what is no list

  bool operator==(const TChildLook& other) const {
    return EqualRect(&Place, &other.Place) && FontHeight == other.FontHeight && ItemHeight == other.ItemHeight;
  }
};

inline std::vector<TChildLook> LookOfChildren(HWND window) {
  std::vector<TChildLook> look;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM found) -> BOOL {
        TChildLook item;
        GetWindowRect(child, &item.Place);
        MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&item.Place), 2);
        LOGFONTW font{};
        if (const auto handle = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)))
          GetObjectW(handle, sizeof font, &font);
        item.FontHeight = font.lfHeight;
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        item.ItemHeight = lstrcmpiW(className, L"ListBox") == 0 ? SendMessageW(child, LB_GETITEMHEIGHT, 0, 0) : LB_ERR;
        reinterpret_cast<std::vector<TChildLook>*>(found)->push_back(item);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&look));
  return look;
}

// Sends WM_DPICHANGED for dpi with the window's frame scaled from 96 DPI about its top-left
// corner, as the system suggests it when the window moves to such a display.
inline void ChangeDpi(HWND window, UINT dpi, const RECT& frameAt96) {
  RECT suggested = frameAt96;
  suggested.right = suggested.left + MulDiv(frameAt96.right - frameAt96.left, static_cast<int>(dpi), 96);
  suggested.bottom = suggested.top + MulDiv(frameAt96.bottom - frameAt96.top, static_cast<int>(dpi), 96);
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}
