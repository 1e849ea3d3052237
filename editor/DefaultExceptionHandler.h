#pragma once

#include <exception>

namespace oseditor {

// The application's last resort for a failure nobody handled: its message in an error box (through
// the message seam). The program goes on.
void ShowException(const std::exception& error);
// The same for the exception being handled; call it inside a catch block.
void HandleCurrentException();

} // namespace oseditor
