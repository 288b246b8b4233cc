#pragma once
// The configuration (".do") file: the display list as text, one line per row,
// nets by their dotted name with their radix tag, comments by their text.
#include <string>

class SignalDatabase;
class TraceList;

struct ConfigReadResult {
    bool opened = false;   // false: "Can't open %s for read"
    int rowsAdded = 0;
    int netsNotFound = 0;  // net lines that matched no net of the design
};

// Writes `traces` to `path` through a temporary file in the same folder that
// replaces the target only when complete. False when anything failed; the
// previous file is then untouched.
bool WriteConfigFile(const std::string& path, const TraceList& traces);

// Appends the rows of the file at `path` to `traces`, finding nets by name in
// `db` whatever filters its cursor holds (they are left as they were). Lines
// of any length are read, each without its line end (LF or CR LF); a line of
// no known tag is passed over without being held. The cursor is left at the
// scope of the last net line. A path that is not a regular file (checked
// without waiting on a FIFO), or a file that cannot be read to its end (a read
// error, or a line longer than the memory left), gives `opened` false and
// changes nothing.
ConfigReadResult ReadConfigFile(const std::string& path, SignalDatabase& db, TraceList& traces);

// The path up to (not including) its last "/" or "\"; unchanged without either.
std::string DirectoryOf(const std::string& path);
