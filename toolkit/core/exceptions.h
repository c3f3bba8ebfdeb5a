// The failures the toolkit and the program raise. Every handler the toolkit
// calls runs inside a protected region that shows an Exception in the error
// box and drops an EAbort silently; nothing else catches them.
#pragma once

#include <exception>
#include <string>
#include <utility>

// Messages are UTF-8.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Ends the handling of the current event without telling the user anything.
class EAbort : public Exception {
 public:
  using Exception::Exception;
};

// A stored resource (a form definition, an icon) that is not there.
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// A masked box left with a required position blank.
class EDBEditError : public Exception {
 public:
  using Exception::Exception;
};
