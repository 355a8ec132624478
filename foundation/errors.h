#pragma once
// Errors that the foundation raises. Windows catch them at the command level and
// show the message; nothing here logs.

#include <stdexcept>
#include <string>

namespace sf {

// A text or number that cannot be converted: an impossible 8-digit date
// (20110230), a minus sign inside digits. The parsers never raise it.
struct ConversionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A text holding a character that Shift-JIS (CP932) cannot represent, or bytes
// that are not valid CP932.
struct EncodingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file that could not be read or written; the message names the file.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace sf
