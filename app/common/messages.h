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

}  // namespace quorvel_k::messages

#endif  // APP_COMMON_MESSAGES_H_
