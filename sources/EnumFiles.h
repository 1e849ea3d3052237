#pragma once

#include <QString>
#include <QThread>
#include <functional>
#include <sys/stat.h>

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

    // Walks one folder and, through itself, its sub-folders; returns the number of files reported
    // there. The entries of each folder come in name order (case ignored, then case regarded). A
    // folder that cannot be listed yields nothing; an entry gone before it is reported is skipped.
    // An exception while a folder is listed (a callback's included) ends that folder's listing and
    // is reported in a message box naming the entry; the enclosing folders go on. Symbolic links
    // to folders are not followed, so a link back up the tree cannot make the walk endless. Stops
    // early once stopped (when given) returns true. Needs no thread: any caller may walk.
    static int GetFiles(const QString& folder, const TGetFileAction& onFile,
                        const std::function<bool()>& stopped = {});

protected:
    void run() override; // Execute
};

// The DOS date-time (local time) of a moment given in seconds since the epoch; -1 outside the
// years 1980 to 2107.
qint32 DosDateTimeOfSeconds(qint64 secondsSinceEpoch);
