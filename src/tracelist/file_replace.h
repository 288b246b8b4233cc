#pragma once
// Replacing a file's contents so that a failure never destroys the old file
// where that can be helped: the new contents go to a fresh file in the same
// folder, which is renamed over the target only once every byte is written
// and the file is closed. The replaced file keeps its owner, group and mode.
//
// Where a rename would change more than the contents, the file is written in
// place instead, and checked (written, flushed to disk, its size compared):
// when the folder takes no new file, when the file has other hard links
// (they would keep the old contents), and when its owner or group cannot be
// given to a new file (another user's file).
#include <string>
#include <string_view>

// False when anything failed (the folder is missing, the target exists but
// may not be written or is not a regular file, a write, the flush to disk, the
// close or the rename failed). After a failed atomic replace the target is as
// it was and no temporary file is left behind. A symbolic link is kept and
// written through: the file it points to is replaced, or created when the
// link dangles.
bool ReplaceFileContents(const std::string& path, std::string_view contents);
