#pragma once

#include <QString>

// The Windows shell routines the programs were written against, answered by the desktop here:
// folders by CSIDL number, the trash, launching, the version text. They keep no state.

constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_COMMON_APPDATA = 35;
constexpr int SW_SHOWNORMAL = 1;

// Moves a file or folder, with everything in it, to the trash; true on success, never raises.
// The trash takes a path of any length.
bool DeleteToRecycleBin(const QString& path);

// The application-data folder of that number, without a trailing separator: CSIDL_APPDATA is the
// XDG data home, CSIDL_COMMON_APPDATA the XDG cache home; '' for any other number or when the
// environment names no folder.
QString GetSpecialFolderPath(int csidl);
// Per-user and shared application-data folders, created when missing; the program's folder (with
// its trailing separator) when there is none.
QString GetUserDataFolder();
QString GetCommonDataFolder();

// The program's version parts selected by the mask: 1 major, 2 minor, 4 release, 8 build, joined by ".".
QString GetFileVersionText(quint8 mask);

// Opens a file, folder or address with its default program, or starts a program with parameters.
// The show command is accepted for the callers' sake; windows open in their normal state.
void LaunchFile(const QString& fileName, const QString& parameters, const QString& folder,
                int showCommand = SW_SHOWNORMAL);
