// The auto-acquire control's methods and events through its automation
// interface.
#include "hosting/vexa_image_acquire.h"

#include "hosting/variant_values.h"

namespace quorvel_k {

bool TVexaImageAcquire::SelectTwainSource() { return AsBool(InvokeMethod(mirrask::kDispSelectTwainSource, {})); }

bool TVexaImageAcquire::AcquireImages() { return AsBool(InvokeMethod(mirrask::kDispAcquireImages, {})); }

int16_t TVexaImageAcquire::GetErrorCode() { return AsShort(InvokeMethod(mirrask::kDispGetErrorCode, {})); }

// A handler may free this component (or its form): nothing here touches it
// afterwards unless it still lives.
void TVexaImageAcquire::InvokeEvent(plat::DISPID id, std::span<plat::Variant> args) {
  const std::weak_ptr<void> alive = AliveToken();
  if (id == mirrask::kEventAcquireNotify && OnAcquireNotify) {
    const TAcquireNotifyEvent handler = OnAcquireNotify;
    handler(this, AsLong(EventArg(args, 0)), AsShort(EventArg(args, 1)));
  } else if (id == mirrask::kEventFileSaveNotify && OnFileSaveNotify) {
    const TFileSaveNotifyEvent handler = OnFileSaveNotify;
    handler(this, AsLong(EventArg(args, 0)), AsString(EventArg(args, 1)), AsBool(EventArg(args, 2)));
  }
  if (!alive.expired()) plat::TOleControl::InvokeEvent(id, args);
}

}  // namespace quorvel_k
