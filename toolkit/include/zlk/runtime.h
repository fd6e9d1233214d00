// Start and end of the toolkit. A program that uses the toolkit calls
// Init() first (nothing is set up by static initialisation) and Shutdown()
// last. Init starts the class library (Application and Screen), sets the
// system flags, registers the toolkit's resources and published properties
// and makes ZLKApplication, then the global container ZLKContainer;
// Shutdown undoes it in reverse. Calls nest: only the outermost pair does
// the work.
#ifndef ZLK_RUNTIME_H_
#define ZLK_RUNTIME_H_

namespace zlk {

void Init();
void Shutdown();
bool IsRunning();

}  // namespace zlk

#endif  // ZLK_RUNTIME_H_
