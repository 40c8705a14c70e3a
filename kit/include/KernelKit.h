// SPDX-License-Identifier: MIT
// The Kernel Kit's headers, for programs that include the kit whole.
#ifndef _KERNEL_KIT_H
#define _KERNEL_KIT_H

#include <OS.h>

#endif
