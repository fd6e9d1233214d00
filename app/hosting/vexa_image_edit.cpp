// The image edit control's methods and events through its automation
// interface.
#include "hosting/vexa_image_edit.h"

#include "hosting/variant_values.h"

namespace quorvel_k {

bool TVexaImageEdit::Call(plat::DISPID id, std::initializer_list<plat::Variant> args) {
  return AsBool(InvokeMethod(id, args));
}

int16_t TVexaImageEdit::GetErrorCode() { return AsShort(InvokeMethod(ondavel::kDispGetErrorCode, {})); }

int16_t TVexaImageEdit::GetPageCount(const std::string& file_name) {
  return AsShort(InvokeMethod(ondavel::kDispGetPageCount, {plat::Variant(file_name)}));
}

int32_t TVexaImageEdit::GetDIB() { return AsLong(InvokeMethod(ondavel::kDispGetDIB, {})); }

// A handler may free this component (or its form): nothing here touches it
// afterwards unless it still lives.
void TVexaImageEdit::InvokeEvent(plat::DISPID id, std::span<plat::Variant> args) {
  const std::weak_ptr<void> alive = AliveToken();
  const auto rect_event = [&](const TNotifyRectEvent& event) {
    if (!event) return;
    const TNotifyRectEvent handler = event;
    handler(this, AsLong(EventArg(args, 0)), AsLong(EventArg(args, 1)), AsLong(EventArg(args, 2)),
            AsLong(EventArg(args, 3)));
  };
  if (id == ondavel::kEventNotifyDraggedRect) {
    rect_event(OnNotifyDraggedRect);
  } else if (id == ondavel::kEventNotifyDraggingRect) {
    rect_event(OnNotifyDraggingRect);
  } else if (id == ondavel::kEventNotifyCancelDrag && OnNotifyCancelDrag) {
    const plat::TNotifyEvent handler = OnNotifyCancelDrag;
    handler(this);
  }
  if (!alive.expired()) plat::TOleControl::InvokeEvent(id, args);
}

}  // namespace quorvel_k
