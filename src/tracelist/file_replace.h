#pragma once
// Replacing a file's contents so that a failure never destroys the old file:
// the new contents go to a fresh file in the same folder, which is renamed
// over the target only once every byte is written and the file is closed.
#include <string>
#include <string_view>

// False when anything failed (the folder is missing or not writable, the
// target exists but may not be written, a write, the flush to disk, the
// close or the rename failed); the target is then as it was and no temporary
// file is left behind. A symbolic link is kept: the file it points to is
// replaced.
bool ReplaceFileContents(const std::string& path, std::string_view contents);
