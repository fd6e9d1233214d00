// The rows of the toolkit's text table. Texts with a placeholder keep it for
// the caller's Format.
#include "common/texts.h"

namespace zlk {
namespace {

// One table row: an id from texts.h and its text, held in static storage so the pointer stays
// valid.
struct TextRow {
  int id;
  const char* text;
};

// Rows are in no id order. Placeholders such as %d and %s are left for ZLKRaise's Format. The info
// captions run 61100 to 61141 and the drive names 61151 to 61157, below SNameUnknown at 61158.
constexpr TextRow kTexts[] = {
    {SSearchCaption, "Search"},
    {SRestartFromBottom, "At top ... restart from bottom?"},
    {SRestartFromTop, "At bottom ... restart from top?"},
    {SReplaceQuestion, "Replace?"},
    {SReplaceAll, "All"},
    {SMenuUndo, "&Undo"},
    {SMenuCut, "&Cut"},
    {SMenuCopy, "&Copy"},
    {SMenuInsert, "&Insert"},
    {SMenuDelete, "&Delete"},
    {SMenuSelectAll, "Select all"},
    {SNoTimer, "タイマーを取得できません"},
    {SLZRWError, "LZRW Error!"},
    {SLZRWDamaged, "The compressed block is damaged"},
    {SCompressedStreamDamaged, "The compressed stream is damaged"},
    {SCompressedStreamTooLarge, "The compressed stream decodes to more than the %d bytes its data can hold"},
    {SCompressedDataTooLarge, "%d bytes cannot be stored compressed: a reader takes at most %d bytes back"},
    {SLoadTooLarge, "Loading takes more than the %d bytes that %d bytes of data may take"},
    {SLengthOutOfRange, "The stream gives a length of %d bytes where %d bytes remain"},
    {SShortStringTooLong, "A text of %d bytes does not fit a short string of at most 255 bytes"},
    {SBitmapHasNoImage, "The bitmap has no image to write"},
    {SBadDepthCode, "Colour depth code %d is not one of -1, 0, 2, 16 and 256"},
    {SWrongPixelFormat, "Wrong PixelFormat in %s bitmap!"},
    {SBufferFull, "The buffer is full and refused a loaded item"},
    {SItemSizeTooLarge, "The size handler claims %d bytes for an item of %d bytes"},
    {SBadMaxEntries, "A buffer capacity of %d is neither -1 nor at least 1"},
    {SItemTooLong, "An item of %d bytes does not fit a 32-bit length field"},
    {SInfoCaptionFirst + 0, "User name"},
    {SInfoCaptionFirst + 1, "Windows directory"},
    {SInfoCaptionFirst + 2, "Current directory"},
    {SInfoCaptionFirst + 3, "Free space on current disk"},
    {SInfoCaptionFirst + 4, "Disk size of current Disk"},
    {SInfoCaptionFirst + 5, "System directory"},
    {SInfoCaptionFirst + 6, "Registered owner"},
    {SInfoCaptionFirst + 7, "Registered company"},
    {SInfoCaptionFirst + 8, "Version"},
    {SInfoCaptionFirst + 9, "Colordepth (in bits)"},
    {SInfoCaptionFirst + 10, "Screensaver delay"},
    {SInfoCaptionFirst + 11, "Memory size"},
    {SInfoCaptionFirst + 12, "Free system resources"},
    {SInfoCaptionFirst + 13, "Free GDI resources"},
    {SInfoCaptionFirst + 14, "Free user resources"},
    {SInfoCaptionFirst + 15, "Computer name"},
    {SInfoCaptionFirst + 16, "Major version number"},
    {SInfoCaptionFirst + 17, "Build number"},
    {SInfoCaptionFirst + 18, "Memory load"},
    {SInfoCaptionFirst + 19, "Memory free"},
    {SInfoCaptionFirst + 20, "Free memory pages"},
    {SInfoCaptionFirst + 21, "Total memory pages"},
    {SInfoCaptionFirst + 22, "Free virtual memory"},
    {SInfoCaptionFirst + 23, "Total virtual memory"},
    {SInfoCaptionFirst + 24, "Platform ID"},
    {SInfoCaptionFirst + 25, "Platform"},
    {SInfoCaptionFirst + 26, "Number of processors"},
    {SInfoCaptionFirst + 27, "Processor"},
    {SInfoCaptionFirst + 28, "Temp path"},
    {SInfoCaptionFirst + 29, "DOS version"},
    {SInfoCaptionFirst + 30, "NumLock"},
    {SInfoCaptionFirst + 31, "CapsLock"},
    {SInfoCaptionFirst + 32, "ScrollLock"},
    {SInfoCaptionFirst + 33, "Date and time"},
    {SInfoCaptionFirst + 34, "CompanyName"},
    {SInfoCaptionFirst + 35, "ProductName"},
    {SInfoCaptionFirst + 36, "ProductVersion"},
    {SInfoCaptionFirst + 37, "LegalCopyright"},
    {SInfoCaptionFirst + 38, "LegalTrademark"},
    {SInfoCaptionFirst + 39, "FileDescription"},
    {SInfoCaptionFirst + 40, "Comments"},
    {SInfoCaptionFirst + 41, "CPU Speed"},
    {SPlatformUnknown, "Unknown platform"},
    {SDriveTypeFirst + 0, "Unknown drive type"},
    {SDriveTypeFirst + 1, "No root directory"},
    {SDriveTypeFirst + 2, "Removable drive"},
    {SDriveTypeFirst + 3, "Fixed drive"},
    {SDriveTypeFirst + 4, "Network drive"},
    {SDriveTypeFirst + 5, "CD-ROM drive"},
    {SDriveTypeFirst + 6, "RAM disk"},
    {SNameUnknown, "Unknown"},
    {SIntervalNotCompatible, "Interval not compatible with MinInterval property!"},
    {SInvalidOwnerOrList, "%s: Invalid Owner or List"},
    {SOneInstInvalidOwner, "%s:\rInvalid owner (<>TForm) or second instance on a form"},
    {SOneInstSecond, "%s:\rAlready one %s control in this project!"},
    {SDockAttached,
     "Component %s:\rA TZLKDockLabel- or Button component was already attached to the component: %s\r"
     "Only one ZLKDockXXXX per control is allowed."},
    {SQuitRefused, "QuitWindows: no %s request can be made here; nothing was done"},
    {SListRecordDamaged, "The list record is damaged"},
    {SStripSizeMismatch, "The image strip is %d x %d pixels where %d x %d were expected"},
    {SImageListSizeDamaged,
     "The image list gives cells of %d x %d pixels and %d images, beyond a strip of %d pixels"},
    {SListKindUnknown, "List item kind %d has no records"},
    {SListCountDamaged, "The list gives %d items where %d bytes remain"},
    {SListOffsetDamaged, "The list gives a record offset of %d in a file of %d bytes"},
    {SListIndexOutOfRange, "List item %d does not exist in a list of %d items"},
    {SListTooLargeToStore, "Loading these items takes %d bytes, more than a reader takes from %d bytes (at most %d)"},
};

}  // namespace

std::string ZLKLoadStr(int id) {
  // A linear scan in table order, so if an id were listed twice, the first row would win.
  for (const TextRow& row : kTexts) {
    // The row's text is copied into a new std::string.
    if (row.id == id) return row.text;
  }
  // An id with no row gives the empty string, which ZLKRaise would then use as the message or
  // format.
  return {};
}

}  // namespace zlk
