// SPDX-License-Identifier: MIT
// The program's own message, under the name of the kit's Message.h.
#ifndef OWN_MESSAGE_H
#define OWN_MESSAGE_H

#include <string>

struct Message {
	std::string text;
	bool urgent;
};

#endif
