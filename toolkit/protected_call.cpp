#include "toolkit/protected_call.h"

#include <QWidget>
#include <cstdio>
#include <utility>

#include "toolkit/core/exceptions.h"
#include "toolkit/core/text_rules.h"

namespace toolkit {

namespace {

ExceptionHandler& installedHandler() {
  static ExceptionHandler handler;
  return handler;
}

// Without an application to show it, what escaped goes to standard error.
void reportToStandardError(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const EAbort&) {
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "%s\n", kUnknownErrorText);
  }
}

}  // namespace

void handleEscaped(std::exception_ptr e) {
  // A handler that threw in the middle of a drag leaves no grab behind.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  const ExceptionHandler& handler = installedHandler();
  if (handler) {
    handler(std::move(e));
  } else {
    reportToStandardError(e);
  }
}

bool runProtected(const std::function<void()>& code) {
  try {
    code();
    return true;
  } catch (...) {
    handleEscaped(std::current_exception());
    return false;
  }
}

ExceptionHandler setExceptionHandler(ExceptionHandler handler) {
  return std::exchange(installedHandler(), std::move(handler));
}

}  // namespace toolkit
