#pragma once

#include <QString>
#include <QThread>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// Attribute bits of a search record.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faDirectory = 0x10;
constexpr int faSymLink = 0x400;

// What the listing tells of one entry.
struct TSearchRec {
    qint32 Time = -1; // last write as a DOS date-time in local time; -1 when it has none
    qint64 Size = 0;
    int Attr = 0;
    QString Name;
    struct stat FindData {}; // the entry's own status (of the target, for a link)
};

// Called for every file with its full path and its number. Setting Continue to false ends the
// listing of the folder that holds the file.
using TGetFileAction =
    std::function<void(const QString& FileName, int Num, const TSearchRec& fl, bool& Continue)>;
using TFinalAction = std::function<void()>;

// One file as a count lists it: what the listing asked of it, and where its name is.
struct TListedFile {
    quint32 Name; // offset of the zero-ended name in the folder's name buffer
    quint32 NameLength;
    qint64 Size;
    qint64 Seconds; // last write, in seconds since the epoch
    bool Link;      // a symbolic link, described by its target when that can be reached
};

// The files of one folder, named as the file system spells them.
struct TFolderFiles {
    std::string Folder; // with its trailing separator
    std::vector<TListedFile> Files;
    std::string Names;
    std::string_view NameOf(const TListedFile& file) const {
        return {Names.data() + file.Name, file.NameLength};
    }
};

// Called with every folder's files at once; Done counts the files handled, so that an exception
// names the file it came from.
using TFolderFilesAction = std::function<void(const TFolderFiles& files, size_t& Done)>;
using TErrorAction = std::function<void()>;

// Walks a folder tree on its own thread and reports every file it finds, whatever its name or
// attributes. Configure the fields, then start() it; the callbacks run on the walking thread.
// One object serves one walk and does not delete itself.
class TEnumFiles : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

    QString Directory; // without a trailing separator
    TGetFileAction OnFile;
    TFinalAction OnFinal;
    TErrorAction OnError; // called, before OnFinal, when the walk fails as a whole
    // In place of OnFile, for a count that needs no order and no text: each folder's files at once
    // (see GetFolderFiles).
    TFolderFilesAction OnFolderFiles;

    // Walks one folder and, through itself, its sub-folders; returns the number of files reported
    // there. The entries of each folder come in name order (case ignored, then case regarded). A
    // folder that cannot be listed yields nothing; an entry gone before it is reported is skipped.
    // An exception while a folder is listed (a callback's included) ends that folder's listing and
    // is reported in a message box naming the entry; the enclosing folders go on. Symbolic links
    // to folders are not followed, so a link back up the tree cannot make the walk endless. Stops
    // early once stopped (when given) returns true. Needs no thread: any caller may walk.
    static int GetFiles(const QString& folder, const TGetFileAction& onFile,
                        const std::function<bool()>& stopped = {});

    // Walks the tree as GetFiles does, but hands over the files of each folder together (in parts
    // of at most 4096), in the order the file system lists them, the last part after the folder's
    // sub-folders have been walked; returns the number of files handed over. An exception from the
    // callback ends the folder's listing as in GetFiles, the message naming the file that Done
    // points at.
    static int GetFolderFiles(const QString& folder, const TFolderFilesAction& onFiles,
                              const std::function<bool()>& stopped = {});

protected:
    void run() override; // Execute
};

// The DOS date-time (local time) of a moment given in seconds since the epoch; -1 outside the
// years 1980 to 2107.
qint32 DosDateTimeOfSeconds(qint64 secondsSinceEpoch);

// DosDateTimeOfSeconds for the many times of one count: the time zone is asked once for each hour
// met, and only where its offset from UTC holds for that whole hour is the rest worked out here.
// Holds what the zone said when it was asked: one clock serves one count.
class TDosClock {
public:
    TDosClock();
    qint32 Stamp(qint64 secondsSinceEpoch);

private:
    static constexpr qint32 Unknown = INT32_MIN; // an hour not asked, or one whose offset changes
    struct Hour {
        qint32 Number = Unknown; // hours since the epoch
        qint32 Offset = Unknown; // seconds east of UTC
    };
    struct Day {
        qint32 Number = Unknown; // local days since the epoch
        qint32 Date = -1;        // its DOS date, -1 outside the years 1980 to 2107
    };
    std::array<Hour, 1 << 14> FHours;
    std::array<Day, 1 << 10> FDays;
};
