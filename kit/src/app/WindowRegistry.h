// SPDX-License-Identifier: MIT
// The windows the application knows of, for CountWindows()/WindowAt() and for
// closing them when the application quits.
#ifndef QB_WINDOW_REGISTRY_H
#define QB_WINDOW_REGISTRY_H

class BLooper;
class BWindow;

namespace qb {

// Called by BWindow's constructor with itself twice: the application quits it
// as a looper and hands it out as a window. The window converts the pointer
// itself, while it is alive; nobody casts a pointer that may have gone.
void RegisterWindow(BLooper* looper, BWindow* window);
// Called by BWindow on its way out, before its looper part is destroyed.
void UnregisterWindow(BLooper* looper);

}

#endif
