// Item buffers: TZLKBuffer, the abstract base with its stream and file form,
// and TZLKDynLIFOBuffer, a stack of opaque items with an optional capacity
// that refuses new items or drops the oldest when full.
//
// Items are blocks the buffer owns. A discarded item goes to OnDestroyItem
// when one is assigned; otherwise it is released with std::free, so items put
// without that handler must come from std::malloc (as loaded items do).
// Every node keeps the byte size it was put with, which is what the stream
// form stores unless OnGetItemSize answers otherwise.
#ifndef ZLK_BUFFER_H_
#define ZLK_BUFFER_H_

#include <cstdint>
#include <functional>
#include <string>

#include "plat/forms/streams.h"
#include "zlk/object.h"

namespace zlk {

// One node: the item, its byte size, and the next older node.
struct TZLKBufferNode {
  void* item = nullptr;
  int32_t size = 0;
  TZLKBufferNode* next = nullptr;
};

// Answers the byte size of an item; `size` comes in as the node's own size
// and may only shrink.
using TZLKGetItemSizeEvent = std::function<void(plat::TObject* sender, void* item, int32_t& size)>;
// Takes over an item the buffer discards.
using TZLKDestroyItemEvent = std::function<void(plat::TObject* sender, void* item)>;

// The stream form's signature record: int32 23, then these 22 characters and
// a zero byte.
constexpr char kZLKBufferSignature[] = "@ZLKBufferStream-V0.1@";

class TZLKBuffer : public TZLKObject {
 public:
  int32_t Count() const { return count_; }
  int32_t UpdateCount() const { return update_count_; }
  int32_t MaxEntries() const { return max_entries_; }
  // -1 (unlimited) or at least 1; anything else raises EListError and keeps
  // the old capacity.
  void SetMaxEntries(int32_t max_entries);

  TZLKGetItemSizeEvent OnGetItemSize;
  TZLKDestroyItemEvent OnDestroyItem;

  // A nesting counter of its own, apart from the change bracket of
  // TZLKObject; it never fires OnChange.
  void BeginUpdate() { ++update_count_; }
  void EndUpdate() {
    if (update_count_ > 0) --update_count_;
  }
  bool Updating() const { return update_count_ > 0; }

  // Oldest to newest: FirstNode, then NextNode until EOFBuffer. The base
  // implements none of these and raises EAbstractError.
  virtual void FirstNode(TZLKBufferNode*& node);
  virtual void NextNode(TZLKBufferNode*& node);
  virtual void* GetItem(TZLKBufferNode* node);
  virtual bool EOFBuffer(TZLKBufferNode* node);
  virtual bool isEmpty();
  virtual bool isFull();
  // Takes ownership of `item` (of `size_bytes` bytes); false when a full
  // buffer refused it, the item then already discarded.
  virtual bool Put(void* item, int32_t size_bytes = 0);
  // The newest item, handed to the caller with its ownership; null when
  // empty.
  virtual void* Get();
  virtual void Clear();

  // The OnGetItemSize answer for the node's item, else the node's size.
  // An answer above the node's size or below 0 raises EWriteError.
  int32_t GetItemSize(TZLKBufferNode* node);

  // The signature record, then per item oldest first an int32 size and the
  // bytes. Sizes are checked before anything is written.
  void SaveToStream(plat::TStream& stream);
  // Another signature leaves the buffer and the stream's position as they
  // were. Otherwise the records up to the stream's end replace the content,
  // all or nothing: a damaged record or more records than a buffer without
  // circle mode holds raises EReadError and changes nothing.
  void LoadFromStream(plat::TStream& stream);
  // The file is replaced atomically.
  void SaveToFile(const std::string& file_name);
  void LoadFromFile(const std::string& file_name);

 protected:
  // Hands the item to OnDestroyItem, or frees it.
  void DiscardItem(void* item);
  // Whether `records` more items would all be kept.
  virtual bool AcceptsLoadOf(int64_t records);

  int32_t count_ = 0;

 private:
  int32_t update_count_ = 0;
  int32_t max_entries_ = -1;
};

class TZLKDynLIFOBuffer : public TZLKBuffer {
 public:
  TZLKDynLIFOBuffer() = default;
  ~TZLKDynLIFOBuffer() override;
  TZLKDynLIFOBuffer(const TZLKDynLIFOBuffer&) = delete;
  TZLKDynLIFOBuffer& operator=(const TZLKDynLIFOBuffer&) = delete;

  // When full: on, the oldest item is dropped for the new one; off, the new
  // one is refused.
  bool CircleMode() const { return circle_mode_; }
  void SetCircleMode(bool circle_mode) { circle_mode_ = circle_mode; }
  TZLKBufferNode* Top() const { return top_; }
  TZLKBufferNode* Current() const { return current_; }

  void FirstNode(TZLKBufferNode*& node) override;
  void NextNode(TZLKBufferNode*& node) override;
  void* GetItem(TZLKBufferNode* node) override;
  bool EOFBuffer(TZLKBufferNode* node) override;
  bool isEmpty() override;
  bool isFull() override;
  bool Put(void* item, int32_t size_bytes = 0) override;
  void* Get() override;
  void Clear() override;

 protected:
  bool AcceptsLoadOf(int64_t records) override;

 private:
  void DropOldest();

  TZLKBufferNode* top_ = nullptr;
  TZLKBufferNode* current_ = nullptr;
  bool circle_mode_ = true;
};

}  // namespace zlk

#endif  // ZLK_BUFFER_H_
