#pragma once

#include <QString>

class TImageCache;

// What the options dialog shows of the settings and stores back.

// Bytes in whole megabytes of 1048576 bytes, a half going to the even neighbour.
qint64 BytesToMegabytes(qint64 bytes);
qint64 MegabytesToBytes(qint64 megabytes);

// The cache's size line: "Counting..." until its folder has been counted, else "12 MB in 34 files".
QString CacheSizeText(bool ready, qint64 bytes, qint64 files);
// The same for the cache as it stands; its count may still be running.
QString CacheSizeText(const TImageCache& cache);
// The size line right after "Clear cache": "0 MB".
QString ClearedCacheSizeText(qint64 bytes);

// The play panel mode's radio items are "Show", "Show if window size enough", "Do not show":
// items 0, 1, 2 stand for the show modes 0, 2, 1. -1 is no item, or no mode to store.
int ShowModeRadioItem(int showMode);
int RadioItemShowMode(int item);
