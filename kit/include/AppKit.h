// SPDX-License-Identifier: MIT
// The Application Kit's headers, for programs that include the kit whole.
#ifndef _APP_KIT_H
#define _APP_KIT_H

#include <AppDefs.h>
#include <Application.h>
#include <Handler.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>

#endif
