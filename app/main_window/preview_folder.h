// The program's private folder for previews: made with mkdtemp under the
// temporary folder on first use, so no two instances share a file and no
// file of the user's is ever in the way; removed with what it holds when
// the program ends.
#ifndef APP_MAIN_WINDOW_PREVIEW_FOLDER_H_
#define APP_MAIN_WINDOW_PREVIEW_FOLDER_H_

#include <string>

namespace quorvel_k {

class PreviewFolder {
 public:
  PreviewFolder() = default;
  ~PreviewFolder();
  PreviewFolder(const PreviewFolder&) = delete;
  PreviewFolder& operator=(const PreviewFolder&) = delete;

  // The folder, made now if needed; "" when it cannot be made.
  const std::string& Path();

 private:
  std::string path_;
};

}  // namespace quorvel_k

#endif  // APP_MAIN_WINDOW_PREVIEW_FOLDER_H_
