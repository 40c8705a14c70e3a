// SPDX-License-Identifier: MIT
// The Support Kit's headers, for programs that include the kit whole.
#ifndef _SUPPORT_KIT_H
#define _SUPPORT_KIT_H

#include <List.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#endif
