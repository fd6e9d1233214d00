// Start and end of the components library. Init starts the class library
// under it and makes what the components share (the rotated labels'
// drawing surface and resources); Shutdown frees them. Calls nest; only
// the outermost Shutdown frees the shared state. Nothing is made by static
// initialisation.
#ifndef COMPONENTS_RUNTIME_H_
#define COMPONENTS_RUNTIME_H_

namespace components {

void Init();
void Shutdown();
bool IsRunning();

}  // namespace components

#endif  // COMPONENTS_RUNTIME_H_
