#include "display/Display.h"

#include <atomic>
#include <stdlib.h>
#include <string.h>

namespace qb {
namespace display {

static std::atomic<bool> sForceHeadless(false);

void ForceHeadless()
{
	sForceHeadless = true;
}

Backend* BackendForNewWindow()
{
	const char* choice = getenv("QB_DISPLAY");
	if (sForceHeadless || (choice != NULL && strcmp(choice, "headless") == 0))
		return HeadlessBackend();
	return SdlBackend();
}

}  // namespace display
}  // namespace qb
