#include "EnumFiles.h"

#include "CompareText.h"
#include "MessageSeam.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Closes the listing however the folder's walk ends.
struct ListingCloser {
    DIR* dir;
    ~ListingCloser() { closedir(dir); }
};

bool IsDotEntry(const char* name) {
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

enum class TEntryKind { Skip, Folder, File };

// Sizes an entry of an untyped or non-folder kind: a file (through a link too), a folder, or one to
// skip: gone since it was listed, or a link to a folder, never followed as it may lead back up the tree.
TEntryKind StatEntry(int dfd, const char* name, struct stat& st, bool& isLink) {
    if (fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return TEntryKind::Skip;
    isLink = S_ISLNK(st.st_mode);
    if (isLink) {
        struct stat target;
        if (fstatat(dfd, name, &target, 0) == 0)
            st = target;
        if (S_ISDIR(st.st_mode))
            return TEntryKind::Skip;
    }
    return S_ISDIR(st.st_mode) ? TEntryKind::Folder : TEntryKind::File;
}

TSearchRec MakeSearchRec(const char* name, const QString& decodedName, const struct stat& st, bool isLink) {
    TSearchRec rec;
    rec.Time = DosDateTimeOfSeconds(st.st_mtim.tv_sec);
    rec.Size = st.st_size;
    rec.Name = decodedName;
    rec.FindData = st;
    if (S_ISDIR(st.st_mode))
        rec.Attr |= faDirectory;
    if (name[0] == '.')
        rec.Attr |= faHidden;
    if (!(st.st_mode & S_IWUSR))
        rec.Attr |= faReadOnly;
    if (isLink)
        rec.Attr |= faSymLink;
    return rec;
}

} // namespace

qint32 DosDateTimeOfSeconds(qint64 secondsSinceEpoch) {
    const time_t t = static_cast<time_t>(secondsSinceEpoch);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return -1;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return -1;
    const quint32 date = quint32(year - 1980) << 9 | quint32(local.tm_mon + 1) << 5 | quint32(local.tm_mday);
    // A leap second (60) still fits the 5 bits of seconds / 2.
    const quint32 time =
        quint32(local.tm_hour) << 11 | quint32(local.tm_min) << 5 | quint32(local.tm_sec / 2);
    return static_cast<qint32>(date << 16 | time);
}

namespace {

qint64 FloorDiv(qint64 a, qint64 b) {
    return a / b - (a % b < 0);
}

// The civil date of a day counted from 1970-01-01 (proleptic Gregorian).
void CivilFromDays(qint64 days, int& year, int& month, int& day) {
    days += 719468;
    const qint64 era = FloorDiv(days, 146097);
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shifted = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    year = int(yearOfEra + era * 400 + (month <= 2));
}

qint32 PackDos(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1980 || year > 2107)
        return -1;
    const quint32 date = quint32(year - 1980) << 9 | quint32(month) << 5 | quint32(day);
    const quint32 time = quint32(hour) << 11 | quint32(minute) << 5 | quint32(second / 2);
    return static_cast<qint32>(date << 16 | time);
}

// The zone's offset at that moment when the formula above gives what the zone itself says there.
bool ZoneOffset(qint64 seconds, long& offset) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return false;
    offset = local.tm_gmtoff;
    qint64 days = 0;
    int year = 0, month = 0, day = 0;
    days = FloorDiv(seconds + offset, 86400);
    CivilFromDays(days, year, month, day);
    const qint64 inDay = seconds + offset - days * 86400;
    return year == local.tm_year + 1900 && month == local.tm_mon + 1 && day == local.tm_mday &&
           inDay == local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

} // namespace

TDosClock::TDosClock() = default;

qint32 TDosClock::Stamp(qint64 seconds) {
    const qint64 hourNumber = FloorDiv(seconds, 3600);
    if (hourNumber <= Unknown || hourNumber > INT32_MAX)
        return DosDateTimeOfSeconds(seconds);
    Hour& hour = FHours[size_t(hourNumber) & (FHours.size() - 1)];
    if (hour.Number != qint32(hourNumber)) {
        // The hour holds one offset when its first and last second have the same one; a zone
        // does not change and change back within an hour.
        long first = 0, last = 0;
        const bool known = ZoneOffset(hourNumber * 3600, first) &&
                           ZoneOffset(hourNumber * 3600 + 3599, last) && first == last && first > -86400 &&
                           first < 86400;
        hour.Number = qint32(hourNumber);
        hour.Offset = known ? qint32(first) : Unknown;
    }
    if (hour.Offset == Unknown)
        return DosDateTimeOfSeconds(seconds);
    const qint64 local = seconds + hour.Offset;
    const qint64 dayNumber = FloorDiv(local, 86400);
    Day& day = FDays[size_t(dayNumber) & (FDays.size() - 1)];
    if (day.Number != qint32(dayNumber)) {
        int y = 0, m = 0, d = 0;
        CivilFromDays(dayNumber, y, m, d);
        day.Number = qint32(dayNumber);
        day.Date = PackDos(y, m, d, 0, 0, 0);
    }
    if (day.Date == -1)
        return -1;
    const int inDay = int(local - dayNumber * 86400);
    const int hours = inDay / 3600, minutes = inDay / 60 % 60, secs = inDay % 60;
    return day.Date | qint32(quint32(hours) << 11 | quint32(minutes) << 5 | quint32(secs / 2));
}

void TEnumFiles::run() {
    if ((!OnFile && !OnFolderFiles) || Directory.isEmpty())
        return;
    // Nothing may leave the thread body: an escaping exception would end the process.
    try {
        const auto stopped = [this] {
            return isInterruptionRequested();
        };
        if (OnFolderFiles)
            GetFolderFiles(Directory, OnFolderFiles, stopped);
        else
            GetFiles(Directory, OnFile, stopped);
    } catch (...) {
        if (OnError) {
            try {
                OnError();
            } catch (...) {
            }
        }
    }
    if (OnFinal) {
        try {
            OnFinal();
        } catch (...) {
        }
    }
}

namespace {

struct Listed {
    size_t Name; // where the name starts in the folder's name buffer
    QString Decoded;
    unsigned char Type;
};

// Name order, case ignored, then case regarded.
bool NameLess(const Listed& a, const Listed& b) {
    if (const int c = CompareIgnoringCase(a.Decoded, b.Decoded); c != 0)
        return c < 0;
    return a.Decoded < b.Decoded;
}

int ListFolder(int folderFd, const QString& folder, const TGetFileAction& onFile,
               const std::function<bool()>& stopped) {
    DIR* dir = fdopendir(folderFd);
    if (!dir) {
        close(folderFd);
        return 0;
    }
    ListingCloser closer{dir};
    const int dfd = dirfd(dir);
    int count = 0;
    bool Continue = true;
    QString entryName;
    try {
        // The file system lists in an order of its own (hash order on most); files come by name.
        std::vector<Listed> entries;
        std::string names; // every name, each ended by a zero: one allocation for the folder
        while (const dirent* entry = readdir(dir)) {
            if (IsDotEntry(entry->d_name))
                continue;
            entries.push_back({names.size(), QFile::decodeName(entry->d_name), entry->d_type});
            names.append(entry->d_name);
            names.push_back('\0');
        }
        std::sort(entries.begin(), entries.end(), NameLess);

        for (const Listed& listed : entries) {
            if (!Continue || (stopped && stopped()))
                break;
            const char* name = names.c_str() + listed.Name;
            entryName = listed.Decoded;

            if (listed.Type == DT_DIR) {
                const int sub = openat(dfd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
                if (sub >= 0)
                    count += ListFolder(sub, folder + u'/' + entryName, onFile, stopped);
                continue;
            }

            struct stat st;
            bool isLink = false;
            const TEntryKind kind = StatEntry(dfd, name, st, isLink);
            if (kind == TEntryKind::Skip)
                continue;
            if (kind == TEntryKind::Folder) { // a file system that does not type its entries
                const int sub = openat(dfd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
                if (sub >= 0)
                    count += ListFolder(sub, folder + u'/' + entryName, onFile, stopped);
                continue;
            }

            ++count;
            Continue = true;
            onFile(folder + u'/' + entryName, count, MakeSearchRec(name, entryName, st, isLink), Continue);
        }
    } catch (...) {
        ShowMessage(QStringLiteral("Error in getfiles with ") + folder + u'/' + entryName);
    }
    return count;
}

} // namespace

int TEnumFiles::GetFiles(const QString& folder, const TGetFileAction& onFile,
                         const std::function<bool()>& stopped) {
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    return ListFolder(fd, folder, onFile, stopped);
}

namespace {

constexpr size_t MaxListed = 4096;

// What one folder of a count holds while its sub-folders are walked.
struct FolderListing {
    TFolderFiles Files;
    std::string SubFolders; // names, each ended by a zero
};

int ListFolderFiles(int folderFd, std::vector<std::unique_ptr<FolderListing>>& levels, size_t depth,
                    const TFolderFilesAction& onFiles, const std::function<bool()>& stopped) {
    DIR* dir = fdopendir(folderFd);
    if (!dir) {
        close(folderFd);
        return 0;
    }
    ListingCloser closer{dir};
    const int dfd = dirfd(dir);
    FolderListing& here = *levels[depth];
    TFolderFiles& files = here.Files;
    files.Files.clear();
    files.Names.clear();
    here.SubFolders.clear();
    int count = 0;
    std::string_view entryName;
    const auto handOver = [&] {
        if (files.Files.empty())
            return;
        size_t done = 0;
        try {
            onFiles(files, done);
        } catch (...) {
            done = std::min(done, files.Files.size() - 1);
            entryName = files.NameOf(files.Files[done]);
            count += int(done) + 1;
            throw;
        }
        count += int(files.Files.size());
        files.Files.clear();
        files.Names.clear();
    };
    try {
        while (const dirent* entry = readdir(dir)) {
            // A folder of very many files is handed over in parts, so that what waits stays small.
            if (files.Files.size() >= MaxListed)
                handOver();
            const char* name = entry->d_name;
            if (IsDotEntry(name))
                continue;
            const size_t length = std::strlen(name);
            if (entry->d_type == DT_DIR) {
                here.SubFolders.append(name, length + 1);
                continue;
            }
            struct stat st;
            bool isLink = false;
            const TEntryKind kind = StatEntry(dfd, name, st, isLink);
            if (kind == TEntryKind::Skip)
                continue;
            if (kind == TEntryKind::Folder) { // a file system that does not type its entries
                here.SubFolders.append(name, length + 1);
                continue;
            }
            files.Files.push_back(
                {quint32(files.Names.size()), quint32(length), st.st_size, st.st_mtim.tv_sec, isLink});
            files.Names.append(name, length + 1);
        }

        // Each sub-folder's files are handed over before this folder's own: a folder that holds
        // only sub-folders (the cache folder) keeps nothing listed while they are walked but their
        // names.
        if (levels.size() == depth + 1)
            levels.push_back(std::make_unique<FolderListing>());
        for (size_t at = 0; at < here.SubFolders.size();) {
            if (stopped && stopped())
                return count;
            const char* sub = here.SubFolders.c_str() + at;
            const size_t length = std::strlen(sub);
            at += length + 1;
            entryName = std::string_view(sub, length);
            const int fd = openat(dfd, sub, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
                continue;
            TFolderFiles& below = levels[depth + 1]->Files;
            below.Folder.assign(files.Folder).append(sub, length).push_back('/');
            count += ListFolderFiles(fd, levels, depth + 1, onFiles, stopped);
        }
        entryName = {};

        if (stopped && stopped())
            return count;
        handOver();
    } catch (...) {
        std::string folder = files.Folder;
        folder.pop_back();
        ShowMessage(QStringLiteral("Error in getfiles with ") + QFile::decodeName(folder.c_str()) + u'/' +
                    QFile::decodeName(std::string(entryName).c_str()));
    }
    return count;
}

} // namespace

int TEnumFiles::GetFolderFiles(const QString& folder, const TFolderFilesAction& onFiles,
                               const std::function<bool()>& stopped) {
    const QByteArray path = QFile::encodeName(folder);
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::vector<std::unique_ptr<FolderListing>> levels;
    levels.push_back(std::make_unique<FolderListing>());
    levels[0]->Files.Folder.assign(path.constData(), size_t(path.size())).push_back('/');
    return ListFolderFiles(fd, levels, 0, onFiles, stopped);
}
