#pragma once

#include "Dialogs.h"

namespace oseditor {

// The application's last resort for a failure nobody handled, shared with the picture program.
using ::HandleCurrentException;
using ::ShowException;

} // namespace oseditor
