// SPDX-License-Identifier: MIT
#include "display/X11Errors.h"

#include "display/Display.h"

#include <X11/Xproto.h>
#include <errno.h>
#include <netdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace qb {
namespace display {

namespace {

// A request whose refusal is expected: the one with that number on that connection.
struct Trap {
	Display* connection;
	unsigned long serial;
	bool refused;
};

struct ErrorKind {
	unsigned char error;
	unsigned char request;
	unsigned char minor;
};

struct ExtensionName {
	int major;
	std::string name;
};

std::mutex sLock;  // everything below; taken inside Xlib's own lock
std::vector<Trap*> sTraps;
std::vector<ErrorKind> sReported;
std::vector<ExtensionName> sExtensions;

// Nothing is wrong when the window manager unmaps a window between the kit's
// look at it and its focus request, or when a client that asked for a
// selection goes before the kit's answer (a property and an event on its
// window) reaches it.
bool Expected(const XErrorEvent& error)
{
	if (error.request_code == X_SetInputFocus)
		return error.error_code == BadMatch;
	return error.error_code == BadWindow
		&& (error.request_code == X_ChangeProperty || error.request_code == X_SendEvent);
}

std::string RequestName(Display* connection, const XErrorEvent& error)
{
	char name[256] = "";
	char number[64];
	if (error.request_code < 128) {
		snprintf(number, sizeof(number), "%d", error.request_code);
		XGetErrorDatabaseText(connection, "XRequest", number, "", name, sizeof(name));
		return name[0] != '\0' ? std::string(name) : std::string("request ") + number;
	}
	for (const ExtensionName& extension : sExtensions) {
		if (extension.major != error.request_code)
			continue;
		snprintf(number, sizeof(number), "%s.%d", extension.name.c_str(), error.minor_code);
		XGetErrorDatabaseText(connection, "XRequest", number, "", name, sizeof(name));
		return name[0] != '\0' ? std::string(name) : std::string(number);
	}
	snprintf(number, sizeof(number), "extension request %d.%d", error.request_code,
		error.minor_code);
	return number;
}

// Xlib's default would end the program for any error; a toolkit says what
// went wrong and goes on, once for each kind of error.
int ReportError(Display* connection, XErrorEvent* error)
{
	std::lock_guard<std::mutex> hold(sLock);
	for (Trap* trap : sTraps) {
		if (trap->connection == connection && trap->serial == error->serial) {
			trap->refused = true;
			return 0;
		}
	}
	if (Expected(*error))
		return 0;
	for (const ErrorKind& kind : sReported) {
		if (kind.error == error->error_code && kind.request == error->request_code
			&& kind.minor == error->minor_code) {
			return 0;
		}
	}
	sReported.push_back(ErrorKind{error->error_code, error->request_code, error->minor_code});
	char description[256] = "";
	XGetErrorText(connection, error->error_code, description, sizeof(description));
	fprintf(stderr, "X error: %s in %s on resource 0x%lx\n", description,
		RequestName(connection, *error).c_str(), error->resourceid);
	return 0;
}

// Every thread that talks to a lost server ends up here.
int ConnectionLost(Display* display)
{
	EndWithoutDisplay("display connection lost");
}

bool AllDigits(const std::string& text)
{
	return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
		return c >= '0' && c <= '9';
	});
}

}  // namespace

void InstallX11ErrorHandlers()
{
	XSetIOErrorHandler(ConnectionLost);
	XSetErrorHandler(ReportError);
}

void NameX11Extension(int major, const char* name)
{
	std::lock_guard<std::mutex> hold(sLock);
	sExtensions.push_back(ExtensionName{major, name});
}

bool X11RequestAccepted(Display* connection, const std::function<void()>& send)
{
	Trap trap = {connection, 0, false};
	// The number is the request's own only while no other thread can send between.
	XLockDisplay(connection);
	trap.serial = NextRequest(connection);
	{
		std::lock_guard<std::mutex> hold(sLock);
		sTraps.push_back(&trap);
	}
	send();
	XUnlockDisplay(connection);
	// The answer comes before the reply to the round trip, on whichever thread reads it.
	XSync(connection, False);
	std::lock_guard<std::mutex> hold(sLock);
	sTraps.erase(std::find(sTraps.begin(), sTraps.end(), &trap));
	return !trap.refused;
}

std::string X11OpenFailure(const char* name, int error)
{
	// [protocol/][host]:number[.screen]
	const std::string display = name;
	const size_t colon = display.rfind(':');
	const std::string notADisplay = "that is not a display name ([host]:number[.screen])";
	if (colon == std::string::npos)
		return notADisplay;
	const std::string numbers = display.substr(colon + 1);
	const size_t dot = numbers.find('.');
	const std::string number = numbers.substr(0, dot);
	const std::string screen = dot == std::string::npos ? "0" : numbers.substr(dot + 1);
	if (!AllDigits(number) || !AllDigits(screen))
		return notADisplay;

	std::string host = display.substr(0, colon);
	if (host.find('/') != std::string::npos)
		host = host.substr(host.find('/') + 1);
	if (!host.empty() && host != "unix") {
		addrinfo* found = NULL;
		if (getaddrinfo(host.c_str(), NULL, NULL, &found) != 0)
			return "the host " + host + " is unknown";
		freeaddrinfo(found);
	}
	// A server that answers on screen 0 may have fewer screens than asked
	// for. Asked first: errno after a connection that was made but refused
	// can be left over from anything Xlib tried on the way.
	const long asked = strtol(screen.c_str(), NULL, 10);
	if (asked > 0) {
		std::string first = display.substr(0, colon + 1) + number + ".0";
		if (Display* other = XOpenDisplay(first.c_str())) {
			int count = ScreenCount(other);
			XCloseDisplay(other);
			if (asked >= count) {
				return "the server has no screen " + screen + " (it has "
					+ std::to_string(count) + ")";
			}
			return "the server refused the connection";
		}
	}
	switch (error) {
		case ECONNREFUSED:
		case ENOENT:
			return "no X server answers there";
		case EHOSTUNREACH:
		case ENETUNREACH:
		case ETIMEDOUT:
		case EACCES:
		case EPERM:
			return strerror(error);
	}
	return "the server refused the connection";
}

}  // namespace display
}  // namespace qb
