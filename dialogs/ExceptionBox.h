#pragma once

#include <exception>
#include <functional>

class QWidget;

// The application's last resort for a failure nobody handled: its message in an error box (through
// the message seam), owned by the window where it happened when there is one. The program goes on.
void ShowException(const std::exception& error, QWidget* owner = nullptr);
// The same for the exception being handled; call it inside a catch block.
void HandleCurrentException(QWidget* owner = nullptr);
// Runs an event's handler; what it raises ends the handler and is shown as above, so a failure
// never leaves the event loop.
void Guarded(QWidget* owner, const std::function<void()>& handler);
