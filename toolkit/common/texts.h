// The toolkit's text table: every message and caption the toolkit shows or
// raises, keyed by a numeric id, so one id always gives the same text.
// Ids are grouped by area in blocks of one hundred; an area takes the next
// free block and adds its rows to texts.cpp.
#ifndef ZLK_COMMON_TEXTS_H_
#define ZLK_COMMON_TEXTS_H_

#include <initializer_list>
#include <string>

#include "plat/forms/format.h"

namespace zlk {

// 61000: block compression, stream formats, waves, buffers, bitmap effects.
constexpr int SLZRWError = 61001;               // no memory for the coder's table
constexpr int SLZRWDamaged = 61002;             // a compressed block that breaks the format
constexpr int SCompressedStreamDamaged = 61003;
constexpr int SLengthOutOfRange = 61004;        // "%d" the length, "%d" the bytes remaining
constexpr int SShortStringTooLong = 61005;      // "%d" the text's length in bytes
constexpr int SBitmapHasNoImage = 61006;
constexpr int SBadDepthCode = 61007;            // "%d" the code
constexpr int SWrongPixelFormat = 61008;        // "%s" the bitmap's role
constexpr int SBufferFull = 61009;              // a loaded item the full buffer refused
constexpr int SItemSizeTooLarge = 61010;        // "%d" claimed, "%d" held
constexpr int SBadMaxEntries = 61011;           // "%d" the value refused
constexpr int SItemTooLong = 61012;             // "%d" the item's bytes
constexpr int SCompressedStreamTooLarge = 61013;  // "%d" the most bytes its data may decode to
constexpr int SCompressedDataTooLarge = 61014;    // "%d" the data's bytes, "%d" the most a reader takes
constexpr int SLoadTooLarge = 61015;              // "%d" the most a load may take, "%d" the bytes it reads from

// 61100: system information.
constexpr int SInfoCaptionFirst = 61100;        // + an info kind: its caption (61100-61141)
constexpr int SPlatformUnknown = 61150;
constexpr int SDriveTypeFirst = 61151;          // + a drive type 1..6: its name; + 0 any other type
constexpr int SNameUnknown = 61158;             // a computer or user name the system does not give

// 61200: the timer pool and the application object.
constexpr int SIntervalNotCompatible = 61201;
constexpr int SInvalidOwnerOrList = 61202;      // "%s" the item's class
constexpr int SOneInstInvalidOwner = 61203;     // "%s" the component's name
constexpr int SOneInstSecond = 61204;           // "%s" the component's name, twice
constexpr int SDockAttached = 61205;            // "%s" the component, "%s" the one attached already
constexpr int SQuitRefused = 61206;             // "%s" the request (shut down, reboot, log off)

// 61500: containers, image lists and list files.
constexpr int SListRecordDamaged = 61501;       // a record cut off or holding a broken image
constexpr int SStripSizeMismatch = 61502;       // "%d" x "%d" found, "%d" x "%d" expected
constexpr int SImageListSizeDamaged = 61503;    // "%d" width, "%d" height, "%d" count, "%d" the widest strip
constexpr int SListKindUnknown = 61504;         // "%d" the kind
constexpr int SListCountDamaged = 61505;        // "%d" the count, "%d" the bytes remaining
constexpr int SListOffsetDamaged = 61506;       // "%d" the offset, "%d" the file size
constexpr int SListIndexOutOfRange = 61507;     // "%d" the index, "%d" the count
constexpr int SListTooLargeToStore = 61508;     // "%d" what loading takes, "%d" the bytes written, "%d" the most

// 61600: the self-painted edit's search and context menu.
constexpr int SSearchCaption = 61601;
constexpr int SRestartFromBottom = 61602;       // at the top, searching upwards
constexpr int SRestartFromTop = 61603;          // at the bottom, searching downwards
constexpr int SReplaceQuestion = 61604;
constexpr int SReplaceAll = 61605;              // the confirmation's All button
constexpr int SMenuUndo = 61610;
constexpr int SMenuCut = 61611;
constexpr int SMenuCopy = 61612;
constexpr int SMenuInsert = 61613;
constexpr int SMenuDelete = 61614;
constexpr int SMenuSelectAll = 61615;

// The repeating controls' timer message keeps its old resource number.
constexpr int SNoTimer = 65375;

// The text of `id`; the empty text for an id the table does not hold.
std::string ZLKLoadStr(int id);

// Raises E with the text of `id`, formatted with `args` when any are given.
template <class E>
[[noreturn]] void ZLKRaise(int id, std::initializer_list<plat::TVarRec> args = {}) {
  throw E(args.size() == 0 ? ZLKLoadStr(id) : plat::Format(ZLKLoadStr(id), args));
}

}  // namespace zlk

#endif  // ZLK_COMMON_TEXTS_H_
