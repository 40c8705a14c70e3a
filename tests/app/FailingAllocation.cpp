// SPDX-License-Identifier: MIT
#include "FailingAllocation.h"

#include <atomic>
#include <new>

namespace {

// 0: nothing armed; sizes of 0 bytes are never failed.
std::atomic<size_t> sFailingSize(0);

}

void FailNextNothrowArrayAllocation(size_t bytes)
{
	sFailingSize = bytes;
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
	size_t armed = size;
	if (size != 0 && sFailingSize.compare_exchange_strong(armed, 0))
		return NULL;
	try {
		return ::operator new[](size);
	} catch (const std::bad_alloc&) {
		return NULL;
	}
}
