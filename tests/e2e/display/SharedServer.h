// SPDX-License-Identifier: MIT
// The X server the display contract's tests run the backends on, in this
// process: one for the process, since a backend connects once and keeps its
// connections; it outlives every test and ends with the process.
#ifndef QB_E2E_SHARED_SERVER_H
#define QB_E2E_SHARED_SERVER_H

#include "E2eProcess.h"

#include <string>

namespace qb {
namespace e2e {

// The server, started at the first call, with DISPLAY naming it and none of
// the settings that would send a backend elsewhere; NULL, with the reason,
// when it cannot start.
XvfbServer* UseSharedServer(std::string* error);

}  // namespace e2e
}  // namespace qb

#endif
