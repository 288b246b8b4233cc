#pragma once
// A dump whose value changes are read only when they are needed: the database
// holds its hierarchy from the start and asks for the changes of the nets
// that are shown.
#include <vector>

class SignalDatabase;

class ChangeSource {
public:
    virtual ~ChangeSource() = default;
    // Appends the changes of `records` (indices into db.records, each once)
    // to `db`, skipping records read before. 0, or -1 with db.message set.
    virtual int ReadChanges(SignalDatabase& db, const std::vector<int>& records) = 0;
    // True when the changes of `record` are in the database.
    virtual bool HasChanges(int record) const = 0;
};
