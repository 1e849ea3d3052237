/*
 * Converts between the options dialog's widgets and the stored values. It turns cache byte counts
 * into rounded megabytes and the size line, and maps play panel radio items to show modes through
 * one table. The table is searched to go from a mode to an item and indexed to go from an item to
 * a mode.
 */
#include "OptionsValues.h"

#include "Fitting.h"
#include "ImageCache.h"
#include "ShowMode.h"

namespace {
constexpr qint64 BytesPerMegabyte = 1 << 20;
constexpr int ShowModeOfItem[] = {smShow, smSizeAllows, smHide};
} // namespace

qint64 BytesToMegabytes(qint64 bytes) {
    return DivideRoundHalfEven(bytes, BytesPerMegabyte);
}

qint64 MegabytesToBytes(qint64 megabytes) {
    return megabytes * BytesPerMegabyte;
}

QString CacheSizeText(bool ready, qint64 bytes, qint64 files) {
    if (!ready)
        return QStringLiteral("Counting...");
    return ClearedCacheSizeText(bytes) + QStringLiteral(" in ") + QString::number(files) +
           QStringLiteral(" files");
}

QString CacheSizeText(const TImageCache& cache) {
    if (!cache.Ready())
        return CacheSizeText(false, 0, 0);
    return CacheSizeText(true, cache.CacheSize(), cache.FileCount());
}

QString ClearedCacheSizeText(qint64 bytes) {
    return QString::number(BytesToMegabytes(bytes)) + QStringLiteral(" MB");
}

int ShowModeRadioItem(int showMode) {
    for (int item = 0; item < int(std::size(ShowModeOfItem)); ++item)
        if (ShowModeOfItem[item] == showMode)
            return item;
    return -1;
}

int RadioItemShowMode(int item) {
    return item >= 0 && item < int(std::size(ShowModeOfItem)) ? ShowModeOfItem[item] : -1;
}
