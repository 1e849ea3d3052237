#pragma once

namespace oseditor {

// Routes the message-box and file-dialog seams to real dialogs; the program calls it once at start.
void InstallSystemDialogs();

} // namespace oseditor
