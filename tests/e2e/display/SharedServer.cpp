// SPDX-License-Identifier: MIT
#include "SharedServer.h"

#include <stdlib.h>

namespace qb {
namespace e2e {

// Starts Xvfb once, in the initialiser of a function static, then gives every caller the same
// pointer, or null with the same kept reason if that start failed.
XvfbServer* UseSharedServer(std::string* error)
{
	static std::string failure;
	static XvfbServer* server = [] {
		XvfbServer* started = new XvfbServer;
		if (!started->Start(&failure))
			return static_cast<XvfbServer*>(nullptr);
		setenv("DISPLAY", started->DisplayName().c_str(), 1);
		for (const std::string& name : started->ClientEnvironment().unset)
			unsetenv(name.c_str());
		return started;
	}();
	*error = failure;
	return server;
}

}  // namespace e2e
}  // namespace qb
