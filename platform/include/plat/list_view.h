// The list view ("SysListView32"), report style only: a header row of
// columns over rows of items, each item a text with sub-item texts, a small
// image, an overlay and a state image, an lParam and the selected and
// focused states. No label editing. The parent hears of column clicks
// (LVN_COLUMNCLICK), state changes (LVN_ITEMCHANGED) and every item that
// goes (LVN_DELETEITEM, also for LVM_DELETEALLITEMS) through WM_NOTIFY.
// LVM_SORTITEMS orders the items by the caller's comparison of their
// lParams. Texts are UTF-8; a bad index or a null argument gives FALSE or -1
// and changes nothing.
#ifndef PLAT_LIST_VIEW_H_
#define PLAT_LIST_VIEW_H_

#include "plat/controls.h"

namespace plat {

inline constexpr const char* WC_LISTVIEW = "SysListView32";

// Styles. Every view is drawn as a report; the other view bits are kept.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;  // image lists are never destroyed by the view here
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;     // header clicks are not reported

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;   // wparam LVSIL_*
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;   // wparam LVSIL_*, lparam the list; gives the previous one
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEM = LVM_FIRST + 5;        // lparam LVITEM*
constexpr UINT LVM_SETITEM = LVM_FIRST + 6;        // lparam LVITEM*
constexpr UINT LVM_INSERTITEM = LVM_FIRST + 7;     // lparam LVITEM* (iSubItem 0); gives the index or -1
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;     // wparam index
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;   // wparam start (-1: from the first), lparam LVNI_*
constexpr UINT LVM_FINDITEM = LVM_FIRST + 13;      // wparam start, lparam LVFINDINFO*
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;   // wparam index, lparam RECT* (left: LVIR_*)
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;       // lparam LVHITTESTINFO*; gives the item or -1
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19; // wparam index
constexpr UINT LVM_GETCOLUMN = LVM_FIRST + 25;     // wparam index, lparam LVCOLUMN*
constexpr UINT LVM_SETCOLUMN = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 27;  // wparam index; gives the index or -1
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;  // sub-item n's texts go with column n > 0; captions stay
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;  // lparam pixels, or LVSCW_AUTOSIZE*
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;  // wparam index (-1: all), lparam LVITEM* (state, stateMask)
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;  // wparam index, lparam the mask
constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;   // wparam index, lparam LVITEM*; gives the bytes copied
constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 46;   // wparam index, lparam LVITEM* (iSubItem, pszText)
constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;     // wparam the caller's value, lparam PFNLVCOMPARE
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;

constexpr WPARAM LVSIL_NORMAL = 0;
constexpr WPARAM LVSIL_SMALL = 1;
constexpr WPARAM LVSIL_STATE = 2;

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;

constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_OVERLAYMASK = 0x0F00;     // the overlay's index in the image list, 1-based
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;  // the state image's index, 1-based
constexpr UINT INDEXTOOVERLAYMASK(UINT index) { return index << 8; }
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT index) { return index << 12; }

// The item's texts: set, pszText (LVIF_TEXT, null for empty); get, a
// buffer of cchTextMax bytes that takes the text cut at a character.
struct LVITEM {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = -1;  // in the small image list; -1 none
  LPARAM lParam = 0;
};

constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
constexpr int LVSCW_AUTOSIZE = -1;            // the widest text of the column
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;  // the widest text or the caption
constexpr int kListViewDefaultColumnWidth = 50;

struct LVCOLUMN {
  UINT mask = 0;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
};

// LVM_GETNEXTITEM: the next item after the start with all the asked states.
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;

// LVM_FINDITEM: by lParam, or by the whole text (ASCII case ignored).
constexpr UINT LVFI_PARAM = 0x0001;
constexpr UINT LVFI_STRING = 0x0002;
struct LVFINDINFO {
  UINT flags = 0;
  const char* psz = nullptr;
  LPARAM lParam = 0;
};

// LVM_GETITEMRECT: the whole row, the small image, or the caption cell.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;

constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL;
struct LVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};

// Orders two items by their lParams: < 0, 0 or > 0; `sort` is the value
// LVM_SORTITEMS was given. Items that compare equal keep their order.
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sort);

constexpr UINT LVN_FIRST = static_cast<UINT>(-100);
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;

// LVN_ITEMCHANGED (uChanged LVIF_STATE, the old and new states),
// LVN_DELETEITEM (iItem, lParam) and LVN_COLUMNCLICK (iSubItem: the column).
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
};

}  // namespace plat

#endif  // PLAT_LIST_VIEW_H_
