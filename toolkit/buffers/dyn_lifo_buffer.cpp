// The stack buffer: singly linked nodes from the newest (top) down to the
// oldest. Iteration runs from the oldest up, finding each next node by a
// walk from the top.
#include <cstdlib>

#include "zlk/buffer.h"

namespace zlk {

TZLKDynLIFOBuffer::~TZLKDynLIFOBuffer() { Clear(); }

void TZLKDynLIFOBuffer::FirstNode(TZLKBufferNode*& node) {
  node = top_;
  while (node != nullptr && node->next != nullptr) node = node->next;
}

void TZLKDynLIFOBuffer::NextNode(TZLKBufferNode*& node) {
  TZLKBufferNode* above = top_;
  while (above != nullptr && above->next != node) above = above->next;
  node = node == top_ ? nullptr : above;
}

void* TZLKDynLIFOBuffer::GetItem(TZLKBufferNode* node) { return node != nullptr ? node->item : nullptr; }

bool TZLKDynLIFOBuffer::EOFBuffer(TZLKBufferNode* node) { return node == nullptr; }

bool TZLKDynLIFOBuffer::isEmpty() { return top_ == nullptr; }

bool TZLKDynLIFOBuffer::isFull() { return MaxEntries() != -1 && count_ >= MaxEntries(); }

// The capacity is -1 or at least 1, so a full buffer always has a node to
// drop.
bool TZLKDynLIFOBuffer::Put(void* item, int32_t size_bytes) {
  if (isFull()) {
    if (!circle_mode_) {
      DiscardItem(item);
      return false;
    }
    if (MaxEntries() == 1) {
      Clear();
    } else {
      DropOldest();
    }
  }
  top_ = new TZLKBufferNode{item, size_bytes, top_};
  ++count_;
  return true;
}

void* TZLKDynLIFOBuffer::Get() {
  if (top_ == nullptr) return nullptr;
  TZLKBufferNode* node = top_;
  void* item = node->item;
  top_ = node->next;
  if (current_ == node) current_ = nullptr;
  delete node;
  --count_;
  return item;
}

void TZLKDynLIFOBuffer::Clear() {
  while (top_ != nullptr) {
    TZLKBufferNode* node = top_;
    top_ = node->next;
    DiscardItem(node->item);
    delete node;
  }
  count_ = 0;
  current_ = nullptr;
}

bool TZLKDynLIFOBuffer::AcceptsLoadOf(int64_t records) {
  return circle_mode_ || TZLKBuffer::AcceptsLoadOf(records);
}

void TZLKDynLIFOBuffer::DropOldest() {
  TZLKBufferNode** link = &top_;
  while ((*link)->next != nullptr) link = &(*link)->next;
  TZLKBufferNode* oldest = *link;
  *link = nullptr;
  if (current_ == oldest) current_ = nullptr;
  DiscardItem(oldest->item);
  delete oldest;
  --count_;
}

}  // namespace zlk
