#pragma once

#include <QString>

// What a playlist item names, tested in this order.
enum class TItemKind {
    Web,    // starts with "http" (case regarded)
    Script, // extension ".script" in any case
    File,   // an existing file
    Folder, // an existing folder
    None,   // anything else, the empty line included
};
TItemKind ItemKind(const QString& item);
