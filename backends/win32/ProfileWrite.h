// Private-profile writes that never leave a settings file cut short or
// stripped of what the system cannot parse. The file is shared with other
// plug-ins, and the system rewrites all of it for every key from what it
// understood of it: the keys are written here into a copy of the file's
// bytes beside it, the copy is checked on the disk, and only then replaces
// the file.
#pragma once

#include <span>
#include <string>

#include "platform/Platform.h"

namespace selv::win32 {

enum class ProfileWrite {
  kWritten,
  // Not written; the file is as it was.
  kFailed,
  // The file is there but cannot be read whole (locked, not a file, too
  // large), so a rewrite could not keep what it holds: it is left alone.
  kUnsafe,
};

// Keys of one section, in order, into one copy that replaces the file once.
ProfileWrite WriteProfileStringsSafely(const std::string& section, std::span<const ProfileEntry> entries,
                                       const std::string& file);

// Whether the file is there but cannot be read whole (see kUnsafe).
bool ProfileFileUnsafe(const std::string& file);

}  // namespace selv::win32
