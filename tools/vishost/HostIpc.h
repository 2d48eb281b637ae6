// The host window's answers to the plug-in's questions (WM_USER, the question in lParam). The
// only one a test host knows is 335, the host's settings folder: the address of a text in this
// process, or 0 as a host that does not know it; and, to try the plug-in's caution, an address
// that cannot be read or a text that runs into memory that cannot be read. Every question is
// logged (`host-ipc lparam=N answer=KIND`).
#pragma once

#include <windows.h>

#include "EventLog.h"
#include "Options.h"

namespace vishost {

// Prepares the answers; call once before the host window is created.
void ConfigureHostIpc(const Options& options, EventLog& log);

// For the host window's procedure: true, with the result, when `message` is a question.
bool AnswerHostIpc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace vishost
