// SPDX-License-Identifier: MIT
// A message built and read with the message's header alone: the kit's own
// codes and the type codes come with it.
#include <Message.h>

bool IsQuitWithReason(const BMessage& message)
{
	type_code type;
	return message.what == B_QUIT_REQUESTED && message.GetInfo("reason", &type) == B_OK
		&& type == B_STRING_TYPE;
}

BMessage QuitWithReason(const char* reason)
{
	BMessage message(B_QUIT_REQUESTED);
	message.AddString("reason", reason);
	return message;
}
