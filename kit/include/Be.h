// SPDX-License-Identifier: MIT
// Every kit at once, as many programs for the platform begin.
#ifndef _BE_H
#define _BE_H

#include <AppKit.h>
#include <InterfaceKit.h>
#include <KernelKit.h>
#include <SupportKit.h>

#endif
