// Private-profile writes that never leave a settings file cut short. The
// file is shared with other plug-ins, and the system rewrites all of it for
// every key: the key is written into a copy of the file beside it, the copy is
// checked to hold everything the file held, and only then replaces the file.
#pragma once

#include <span>
#include <string>

#include "platform/Platform.h"

namespace selv::win32 {

// Keys of one section, in order, into one copy that replaces the file
// once; false when they could not be written (the file is then as it was).
bool WriteProfileStringsSafely(const std::string& section, std::span<const ProfileEntry> entries,
                               const std::string& file);

}  // namespace selv::win32
