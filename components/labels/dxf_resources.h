// The shared state of the rotated labels, held from the library's start-up
// to its shutdown: the one off-screen surface every TdxfLabel paints
// through, and the pictures offered to other components.
#ifndef COMPONENTS_LABELS_DXF_RESOURCES_H_
#define COMPONENTS_LABELS_DXF_RESOURCES_H_

namespace components::Dxfres {

// Makes the shared objects from the module's bitmaps (start-up, after
// they are registered).
void Acquire();
// Frees them (shutdown).
void Release();

}  // namespace components::Dxfres

#endif  // COMPONENTS_LABELS_DXF_RESOURCES_H_
