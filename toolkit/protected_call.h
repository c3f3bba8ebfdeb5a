// Protected calls: code of ours that Qt called (a handler, a check) runs so
// that nothing thrown crosses Qt's frames. What escapes goes to the
// installed exception handler; with none, to standard error.
#pragma once

#include <exception>
#include <functional>

namespace toolkit {

// Runs `code`; what it throws releases the mouse grab and goes to the
// exception handler. Returns false if something was thrown.
bool runProtected(const std::function<void()>& code);

// Hands an exception that escaped our code to the exception handler, as
// runProtected does; for the event core's last net.
void handleEscaped(std::exception_ptr e);

using ExceptionHandler = std::function<void(std::exception_ptr)>;
// Installs the handler that shows what escapes a protected region; returns
// the one it replaces. With none installed, what escapes is written to
// standard error, never dropped in silence.
ExceptionHandler setExceptionHandler(ExceptionHandler handler);

}  // namespace toolkit
