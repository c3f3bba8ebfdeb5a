// The texts the toolkit derives by rule: the error box's text from an
// exception message, the application title from the executable's path, and
// a caption as assistive technology reads it; and the fixed texts of an
// error from outside the toolkit. Pure functions; showing them is their
// callers' business.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// What is shown of an exception from outside the toolkit's own family: the
// caption of its box, and the text when it does not even say what it is.
inline constexpr const char* kForeignErrorCaption = "Application Error";
inline constexpr const char* kUnknownErrorText = "An error of unknown kind occurred.";

// The message with "." appended when its last character's code is greater
// than that of "." (so a message ending in a letter, a digit, "?" or ":" gets
// one; one ending in ".", "!", a blank, a quote, "," or "-" does not). UTF-8;
// the last character is the last code point, so a Cyrillic letter gets one.
std::string errorBoxText(std::string_view message);

// What follows the last "/" of the path, cut at its first ".", with every
// character after the first in lower case. A name that begins with "." gives
// an empty title. The path is UTF-8; undecodable bytes become U+FFFD.
std::string titleFromExecutablePath(std::string_view path);

// A caption as it is read: a single "&" marks the next character as the
// mnemonic and goes, "&&" stands for one "&". UTF-8 ("&" is one byte).
std::string withoutMnemonic(std::string_view caption);

}  // namespace toolkit
