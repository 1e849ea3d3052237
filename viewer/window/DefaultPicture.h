#pragma once

#include <QImage>

// The picture a window shows until its first picture arrives: a quiet dusk landscape, 400 x 300,
// drawn by the program itself.
QImage DefaultPicture();
