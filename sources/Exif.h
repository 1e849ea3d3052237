#pragma once

#include <QString>
#include <QtGlobal>

// Reads a few tags from the EXIF block of a JPEG file. Only one layout is understood: the APP1
// segment right behind the start-of-image marker (or behind a JFIF segment of length 16), a
// little-endian TIFF header and the first directory right behind it. Numbers are always read
// little-endian; segments are not searched for. One object per thread.
class TExif {
public:
    TExif();

    // Fills the tags from the file. A file that does not exist leaves every value as it is.
    // Throws EInOutError when the file cannot be opened, is too short for the fixed header and
    // directory reads, or names a position of 2 GiB or more; the values read until then stay.
    void ReadFromFile(const QString& FileName);

    const QString& ImageDesc() const { return FImageDesc; }
    const QString& Make() const { return FMake; }
    const QString& Model() const { return FModel; }
    quint8 Orientation() const { return FOrientation; }
    const QString& OrientationDesk() const { return FOrientationDesk; }
    const QString& Copyright() const { return FCopyright; }
    bool Valid() const { return FValid; }
    const QString& DateTime() const { return FDateTime; }
    const QString& DateTimeOriginal() const { return FDateTimeOriginal; }
    const QString& DateTimeDigitized() const { return FDateTimeDigitized; }
    const QString& UserComments() const { return FUserComments; }

private:
    class Source; // the open file, read through a small window

    void ClearTags();
    void ReadTags(Source& f);
    QString ReadExifString(Source& f, qint64 position, quint32 count);

    QString FImageDesc;
    QString FMake;
    QString FModel;
    quint8 FOrientation = 1;
    QString FOrientationDesk;
    QString FCopyright;
    bool FValid = false;
    QString FDateTime;
    QString FDateTimeOriginal;
    QString FDateTimeDigitized;
    QString FUserComments;
    quint32 idfp = 0; // position of the Exif sub-directory from the TIFF header; 0 = none
};

// The orientation (1 to 8) that an APP1 segment's EXIF block gives its picture: 1 when the block has
// none or a value outside 1 to 8. segment holds the bytes behind the segment's length ("Exif", two
// zero bytes, the TIFF header). Unlike TExif it follows the byte order the header names and the
// directory's own offset and entry count, as cameras and phones write both orders; nothing outside
// the segment is read.
int ExifOrientation(const uchar* segment, qsizetype size);
