#include "EnumFiles.h"

#include "CompareText.h"
#include "MessageSeam.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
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

void TEnumFiles::run() {
    if (!OnFile || Directory.isEmpty())
        return;
    // Nothing may leave the thread body: an escaping exception would end the process.
    try {
        GetFiles(Directory, OnFile, [this] { return isInterruptionRequested(); });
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
            if (fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone since it was listed
            const bool isLink = S_ISLNK(st.st_mode);
            if (isLink) {
                struct stat target;
                if (fstatat(dfd, name, &target, 0) == 0)
                    st = target;
                if (S_ISDIR(st.st_mode))
                    continue; // never through a link: it may lead back up the tree
            }
            if (S_ISDIR(st.st_mode)) { // a file system that does not type its entries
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
