// Reading a settings file of millions of blank lines, as a broken or hostile list.ini may be, with
// our INI reader and with Qt's QSettings on the same file.
//
//   bench_ini make OUT MB          MB mebibytes of CR LF lines, then one section with one key
//   bench_ini ours FILE [write]    reads the key (and writes one) with TIniFile
//   bench_ini qsettings FILE       reads the key with QSettings

#include "IniFile.h"

#include <QSettings>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Make(const char* fileName, long megabytes) {
    FILE* out = std::fopen(fileName, "wb");
    if (!out)
        return 1;
    const std::string block(1 << 20, '\n');
    std::string crlf;
    for (size_t i = 0; i < block.size() / 2; ++i)
        crlf += "\r\n";
    for (long i = 0; i < megabytes; ++i)
        std::fwrite(crlf.data(), 1, crlf.size(), out);
    std::fputs("[S]\r\nk=found\r\n", out);
    return std::fclose(out) == 0 ? 0 : 1;
}

int Ours(const char* fileName, bool write) {
    TIniFile ini(QString::fromLocal8Bit(fileName));
    if (ini.ReadString("S", "k", "") != "found")
        return 1;
    if (write)
        ini.WriteString("S", "k2", "added");
    return 0;
}

int Peer(const char* fileName) {
    QSettings settings(QString::fromLocal8Bit(fileName), QSettings::IniFormat);
    return settings.value("S/k").toString() == "found" ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 4)
        return Make(argv[2], std::atol(argv[3]));
    if (mode == "ours" && (argc == 3 || argc == 4))
        return Ours(argv[2], argc == 4);
    if (mode == "qsettings" && argc == 3)
        return Peer(argv[2]);
    std::fprintf(stderr, "usage: bench_ini make OUT MB | ours FILE [write] | qsettings FILE\n");
    return 2;
}
