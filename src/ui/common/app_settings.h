#pragma once
// The per-user settings: the directories last used for VCD files
// ("FilePath") and configuration files ("DoFilePath"), and the viewer's own
// choices (recent files, text size, time ruler). They live in the
// store of organisation "Ostrevane", application "Quorlin", as top-level keys
// (a plain [General] section of the INI file).
//
// A store that cannot be used (not a regular file, unreadable, a lock of
// another kind beside it, or a failed write) never blocks or stops the
// program: it is reported once on standard error, reading gives the
// defaults and writing leaves it as it is.
#include <QVariant>
#include <string>
#include <vector>

inline constexpr const char* kVcdDirKey = "FilePath";
inline constexpr const char* kConfigDirKey = "DoFilePath";
inline constexpr const char* kRecentFilesKey = "RecentFiles";
inline constexpr const char* kTextSizeKey = "TextSizeStep";
inline constexpr const char* kTimeRulerKey = "TimeRuler";

// A stored value, or `fallback` when none is stored or the store is unusable.
QVariant ReadSetting(const char* key, const QVariant& fallback);
void WriteSetting(const char* key, const QVariant& value);

// File names are stored as text when they are UTF-8 and as their bytes
// otherwise, so every name reads back byte for byte.

// The stored directory, or the home directory when none is stored.
std::string ReadDirectorySetting(const char* key);
void WriteDirectorySetting(const char* key, const std::string& directory);

// A stored list of file names (none when nothing is stored).
std::vector<std::string> ReadPathsSetting(const char* key);
void WritePathsSetting(const char* key, const std::vector<std::string>& paths);
