#pragma once

// Kind of a loaded picture, as the window stores it.
enum TImageType {
    itImage,  // a local file
    itWeb,    // downloaded
    itScript, // while a script item runs; its picture address then sets the kind
    itFolder, // declared, never set
};
