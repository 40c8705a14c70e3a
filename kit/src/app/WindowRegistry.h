// The windows the application knows of, for CountWindows()/WindowAt() and for
// closing them when the application quits.
#ifndef QB_WINDOW_REGISTRY_H
#define QB_WINDOW_REGISTRY_H

class BLooper;

namespace qb {

// Called by BWindow's constructor.
void RegisterWindow(BLooper* window);
// Called by BWindow on its way out, before its looper part is destroyed.
void UnregisterWindow(BLooper* window);

}

#endif
