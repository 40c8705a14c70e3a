// SPDX-License-Identifier: MIT
#include <Handler.h>

#include <Looper.h>

#include "app/HandlerRegistry.h"
#include "app/LooperPort.h"

// Ties a handler to a registry token for its whole life, passes messages it does not handle along
// the next-handler chain, and locks its looper by way of the token.
BHandler::BHandler(const char* name)
	: fToken(qb::RegisterHandler(this)),
	  fName(name != NULL ? name : ""),
	  fLooper(NULL),
	  fNextHandler(NULL)
{
}

BHandler::~BHandler()
{
	// Must happen while the token is still registered: RemoveHandler clears the port recorded
	// under it and takes this pointer out of the looper's list.
	if (fLooper != NULL)
		fLooper->RemoveHandler(this);
	qb::UnregisterHandler(fToken);
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != NULL)
		fNextHandler->MessageReceived(message);
}

void BHandler::SetName(const char* name)
{
	fName = name != NULL ? name : "";
}

const char* BHandler::Name() const
{
	return fName.empty() ? NULL : fName.c_str();
}

void BHandler::SetNextHandler(BHandler* handler)
{
	if (handler != this)
		fNextHandler = handler;
}

bool BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	// Through the registry, not fLooper: another thread may be moving the
	// handler or deleting its looper right now.
	std::shared_ptr<qb::LooperPort> port = qb::PortOfHandler(fToken);
	if (!port)
		return B_BAD_VALUE;
	status_t status = port->Lock(timeout);
	if (status != B_OK)
		return status;
	// The handler may have changed loopers while this thread waited, so membership is checked
	// again under the lock.
	if (!qb::IsHandlerInPort(fToken, port.get())) {
		port->Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void BHandler::UnlockLooper()
{
	if (fLooper != NULL)
		fLooper->Unlock();
}
