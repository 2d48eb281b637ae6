// vishost under Wine in ways the suite's shared session does not give: inside a wrapper command
// (a file size limit that cuts writes short as a full disk does).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Subprocess.h"

namespace e2e {

// `wrapper... wine vishost.exe args...` in `workDir`.
ProcessResult RunVishostWrapped(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env,
                                const std::filesystem::path& workDir);

// A wrapper that limits the files the command writes to `bytes`, a write past the limit failing
// as on a full disk (the signal for it ignored).
std::vector<std::string> FileSizeLimit(long bytes);

}  // namespace e2e
