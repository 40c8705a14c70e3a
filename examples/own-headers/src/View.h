// SPDX-License-Identifier: MIT
// The program's own view of a message: how it shows one. Its name is the
// kit's View.h; the kit's headers never take it for theirs.
#ifndef OWN_VIEW_H
#define OWN_VIEW_H

#include "Message.h"

#include <string>

inline std::string Describe(const Message& message)
{
	return std::string(message.urgent ? "urgent: " : "") + message.text;
}

#endif
