// SPDX-License-Identifier: MIT
#include "app/HandlerRegistry.h"

#include <mutex>
#include <unordered_map>

namespace qb {

namespace {

// Maps tokens to live handlers and threads to loopers, in one table under one mutex. A token is
// registered without a port; SetHandlerPort binds it when its handler joins a looper and unbinds
// it on leaving, and lookups compare that port. The mutex is released before a handler pointer is
// returned, so it does not keep the handler alive for the caller.
struct HandlerEntry {
	BHandler* handler;
	// The raw pointer is compared; the weak one hands the port out.
	const LooperPort* port;
	std::weak_ptr<LooperPort> portRef;
};

struct Registry {
	std::mutex mutex;
	// Counts up from 1. Unregistering gives no number back, so a stale token finds no entry
	// instead of a newer handler.
	int32 nextToken = 1;
	std::unordered_map<int32, HandlerEntry> handlers;
	std::unordered_map<thread_id, BLooper*> looperThreads;
};

// Never destroyed: looper threads may still look handlers up while the
// process exits.
Registry& TheRegistry()
{
	static Registry* registry = new Registry;
	return *registry;
}

}

int32 RegisterHandler(BHandler* handler)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	int32 token = registry.nextToken++;
	registry.handlers[token] = HandlerEntry{handler, NULL, std::weak_ptr<LooperPort>()};
	return token;
}

void UnregisterHandler(int32 token)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	registry.handlers.erase(token);
}

void SetHandlerPort(int32 token, const std::shared_ptr<LooperPort>& port)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	auto entry = registry.handlers.find(token);
	if (entry != registry.handlers.end()) {
		// Both fields change together; a NULL port clears both, and the handler then matches no
		// looper's port.
		entry->second.port = port.get();
		entry->second.portRef = port;
	}
}

std::shared_ptr<LooperPort> PortOfHandler(int32 token)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	auto entry = registry.handlers.find(token);
	if (entry == registry.handlers.end())
		return std::shared_ptr<LooperPort>();
	// Empty when no port was set or the port is already gone; otherwise the result keeps the port
	// alive while the caller uses it.
	return entry->second.portRef.lock();
}

BHandler* HandlerInPort(int32 token, const LooperPort* port)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	auto entry = registry.handlers.find(token);
	// Only the address of port is compared; it is not dereferenced.
	if (entry == registry.handlers.end() || entry->second.port != port)
		return NULL;
	return entry->second.handler;
}

bool IsHandlerInPort(int32 token, const LooperPort* port)
{
	return HandlerInPort(token, port) != NULL;
}

void SetLooperThread(thread_id thread, BLooper* looper)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	registry.looperThreads[thread] = looper;
}

void ClearLooperThread(thread_id thread)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	registry.looperThreads.erase(thread);
}

BLooper* LooperOnThread(thread_id thread)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> lock(registry.mutex);
	auto entry = registry.looperThreads.find(thread);
	return entry != registry.looperThreads.end() ? entry->second : NULL;
}

}
