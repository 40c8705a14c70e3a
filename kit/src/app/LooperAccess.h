// SPDX-License-Identifier: MIT
// Kit-internal access to a looper's port.
#ifndef QB_LOOPER_ACCESS_H
#define QB_LOOPER_ACCESS_H

#include <Looper.h>

namespace qb {

struct LooperAccess {
	static const std::shared_ptr<LooperPort>& PortOf(const BLooper* looper)
	{
		return looper->fPort;
	}
};

}

#endif
