// Every message the program shows, in one table: the two it always had and
// those it gives where it once said nothing or said the wrong thing. Each
// is shown with the default beep in a box captioned with the program's title.
#ifndef APP_COMMON_MESSAGES_H_
#define APP_COMMON_MESSAGES_H_

namespace quorvel_k::messages {

// The scanner or the scan failed for a reason no other message names.
inline constexpr char kScannerError[] = "スキャナ側のエラーが発生しました。正しく接続されているか確認してください。";
// A page was not written (reported by the control for that page).
inline constexpr char kNotSaved[] = "イメージは保存されていません。保存設定に間違いがないか再確認してください。";
// The save format cannot hold the chosen number of colours.
inline constexpr char kFormatAndColours[] = "保存形式と色数の組み合わせが正しくありません。保存設定を確認してください。";
// The save folder cannot be made or cannot take a file.
inline constexpr char kFolderUnusable[] = "保存先フォルダに保存できません。保存先を確認してください。";
// No save folder is given.
inline constexpr char kNoFolder[] = "保存先を指定してください。";
// The start number stays at its largest value.
inline constexpr char kNumberLimit[] = "振番が上限(9999)に達しました。";
// The fixed text of numbered names cannot be part of a file name.
inline constexpr char kBadFixedText[] = "ファイル名に使用できない文字が含まれています。";
// The settings file could not be written at the end.
inline constexpr char kSettingsNotSaved[] = "設定ファイルを保存できませんでした。";
// A preview scanned nothing that could be shown.
inline constexpr char kPreviewFailed[] = "プレビューを表示できません。";
// The save folder is not a full path (it would depend on where the program was started).
inline constexpr char kRelativeFolder[] = "保存先は「/」から始まるフルパスで指定してください。";
// The save folder holds a control character (a line end, a tab), from the
// settings file or a program: no folder is made of it.
inline constexpr char kFolderControlCharacters[] = "保存先に改行やタブなどの制御文字が含まれています。保存先を確認してください。";
// The fixed text holds a control character: no file is named with it.
inline constexpr char kFixedTextControlCharacters[] = "文字列に改行やタブなどの制御文字が含まれています。文字列を確認してください。";
// At the close: a line break keeps the save folder or the fixed text out of
// the settings file (a value stands on one line).
inline constexpr char kFolderNotKept[] = "保存先に改行が含まれているため、設定ファイルに保存できませんでした。";
inline constexpr char kFixedTextNotKept[] = "文字列に改行が含まれているため、設定ファイルに保存できませんでした。";
// The fixed text makes file names longer than a file name may be.
inline constexpr char kFixedTextTooLong[] = "文字列が長すぎます。もっと短い文字列を指定してください。";
// The file names would be too long, or are no names (refused by the control before a page).
inline constexpr char kBadFileName[] = "保存ファイル名が長すぎるか正しくありません。保存先と文字列を確認してください。";
// A file could not be written: another program holds it (its lock was not
// given up in time), or the save folder takes no file.
inline constexpr char kWriteFailed[] =
    "ファイルを書き込めませんでした。ほかのプログラムがファイルを使用中か、保存先に書き込めません。"
    "しばらくしてから、もう一度実行するか、保存先を確認してください。";
// The save folder's disk is full.
inline constexpr char kDiskFull[] = "保存先のディスクに空きがありません。不要なファイルを削除してください。";
// Memory ran out.
inline constexpr char kOutOfMemory[] = "メモリが不足しています。スキャン解像度か用紙サイズを小さくしてください。";
// The scanner is in use (by another program, or still by this one).
inline constexpr char kScannerBusy[] = "スキャナは使用中です。しばらくしてから、もう一度実行してください。";
// A page ended before it was whole (the feeder ran out while it was read).
inline constexpr char kPageCutShort[] = "原稿の読み取りが途中で終わりました。原稿を確認してください。";
// The scan area lies outside what the scanner can read.
inline constexpr char kAreaOffTheBed[] = "スキャンサイズがスキャナの読み取り範囲を超えています。スキャンサイズを確認してください。";
// The scanner has no pages to feed.
inline constexpr char kNoDocuments[] = "原稿がありません。原稿をセットしてください。";
// Any other failure, with the control's error code; the code follows the text.
inline constexpr char kFailedWithCode[] = "スキャンできませんでした。エラーコード: ";

}  // namespace quorvel_k::messages

#endif  // APP_COMMON_MESSAGES_H_
