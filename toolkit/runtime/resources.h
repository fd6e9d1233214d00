// The toolkit's resources, registered for the toolkit's module by zlk::Init().
#ifndef ZLK_RUNTIME_RESOURCES_H_
#define ZLK_RUNTIME_RESOURCES_H_

namespace zlk {

void RegisterToolkitResources();
void UnregisterToolkitResources();

}  // namespace zlk

#endif  // ZLK_RUNTIME_RESOURCES_H_
