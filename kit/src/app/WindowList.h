// SPDX-License-Identifier: MIT
// The registered windows as the application reads them.
#ifndef QB_WINDOW_LIST_H
#define QB_WINDOW_LIST_H

#include <memory>
#include <vector>

class BLooper;
class BWindow;

namespace qb {

class LooperPort;

struct RegisteredWindow {
	BLooper* looper;
	BWindow* window;
	// Reached through the port, the window can be locked safely even while
	// it is deleting itself.
	std::shared_ptr<LooperPort> port;
};

// In the order the windows were created.
std::vector<RegisteredWindow> RegisteredWindows();

}

#endif
