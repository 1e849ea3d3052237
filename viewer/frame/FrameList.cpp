/*
 * Lists a frames folder for the properties dialog. ReadFrameList collects the sorted entry names
 * and adds a thumbnail for each entry with a TopLeft.jpg, stopping at the first tile that throws.
 * FrameRowOf finds a window's frame among the rows by its last path part.
 */
#include "FrameList.h"

#include "CompareText.h"
#include "JpegDecoder.h"
#include "PathParts.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>

QImage LoadFrameThumbnail(const QString& jpegPath, int maxSide) {
    const QImage picture = LoadFrameTile(jpegPath, maxSide);
    QImage thumbnail(FrameThumbnailSide, FrameThumbnailSide, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    QPainter painter(&thumbnail);
    // Drawn unscaled at the origin, so anything past 24 pixels is cut off and a smaller picture
    // leaves white around it.
    painter.drawImage(0, 0, picture);
    return thumbnail;
}

TFrameList ReadFrameList(const QString& framesFolder, int maxSide) {
    TFrameList list;
    QString folder = framesFolder;
    // A trailing slash is dropped, except from a lone "/", which stays the root.
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const QDir dir(folder);
    if (!dir.exists())
        return list;
    QStringList names = dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    names.removeIf([](const QString& name) { return name.startsWith(u'.'); });
    // Names equal without case fall back to plain comparison, so "A" sorts before "a" and the
    // order is repeatable.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = CompareIgnoringCase(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    for (const QString& name : names) {
        // The row is added before its thumbnail loads, so a failing tile leaves its row without a
        // picture.
        list.Rows.append({name, {}});
        const QString corner = dir.filePath(name + QStringLiteral("/TopLeft.jpg"));
        if (!QFileInfo(corner).isFile())
            continue;
        try {
            list.Rows.back().Thumbnail = LoadFrameThumbnail(corner, maxSide);
        } catch (const Exception&) {
            list.Error = QStringLiteral("Error in read with ") + folder;
            break;
        }
    }
    return list;
}

qsizetype FrameRowOf(const QList<TFrameRow>& rows, const QString& imageFrame) {
    const QString name = pathparts::FileNamePart(imageFrame);
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].Name == name)
            return i;
    return -1;
}
