// SPDX-License-Identifier: MIT
// Every live handler by token, with the port of the looper it belongs to.
// Messengers and queued messages name handlers by token, so a deleted handler
// is recognised without touching its memory.
#ifndef QB_HANDLER_REGISTRY_H
#define QB_HANDLER_REGISTRY_H

#include <OS.h>
#include <SupportDefs.h>

#include <memory>

class BHandler;
class BLooper;

namespace qb {

class LooperPort;

// Aims a message at whatever handler the looper prefers.
const int32 kPreferredHandlerToken = -2;

int32 RegisterHandler(BHandler* handler);
void UnregisterHandler(int32 token);
// Records that the handler joined the looper of port (NULL: left it).
void SetHandlerPort(int32 token, const std::shared_ptr<LooperPort>& port);
// The port of the looper the handler belongs to, NULL if none.
std::shared_ptr<LooperPort> PortOfHandler(int32 token);
// The handler named by token if it belongs to the looper of port, else NULL.
BHandler* HandlerInPort(int32 token, const LooperPort* port);
// Whether token names a live handler that belongs to the looper of port.
bool IsHandlerInPort(int32 token, const LooperPort* port);

// Which looper runs on which thread.
void SetLooperThread(thread_id thread, BLooper* looper);
void ClearLooperThread(thread_id thread);
BLooper* LooperOnThread(thread_id thread);

}

#endif
