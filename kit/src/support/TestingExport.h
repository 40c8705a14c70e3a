// SPDX-License-Identifier: MIT
// The testing library is a library of its own that drives windows through a
// few of the kit's internals. Those, and no other internals, leave the shared
// kit: this mark says which they are, and that they are not the kit's API.
#ifndef QB_SUPPORT_TESTING_EXPORT_H
#define QB_SUPPORT_TESTING_EXPORT_H

#include <SupportDefs.h>

#define QB_EXPORT_FOR_TESTING QB_EXPORT

#endif
