// SPDX-License-Identifier: MIT
// What the X server and Xlib complain of: a request the server refused is
// told once on standard error (unless it was expected), a request that may be
// refused can be checked, a lost connection ends the program, and a display
// that cannot be opened is explained.
#ifndef QB_DISPLAY_X11_ERRORS_H
#define QB_DISPLAY_X11_ERRORS_H

#include <X11/Xlib.h>

#include <functional>
#include <string>

namespace qb {
namespace display {

// Before the first connection.
void InstallX11ErrorHandlers();

// Errors of an extension's requests name the extension (major is its
// request code on this connection).
void NameX11Extension(int major, const char* name);

// Sends the one request that send makes and waits for the server's answer;
// false when the server refused it. That refusal is not reported.
bool X11RequestAccepted(Display* connection, const std::function<void()>& send);

// Why XOpenDisplay(name) failed, with the errno it left; may try another
// connection to the same server to tell.
std::string X11OpenFailure(const char* name, int error);

}  // namespace display
}  // namespace qb

#endif
