#pragma once

#include "MessageSeam.h"

class QWidget;

// Shows the request as a real modal box over parent (none: a window of its own) and returns the button
// chosen. An empty caption takes the application's display name; a request without buttons gets OK.
int ShowRealMessageBox(const TMessageBoxRequest& request, QWidget* parent = nullptr);
