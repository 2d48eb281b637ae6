// Text quoted for a message or a log line: "..." with \" and \\ escaped,
// control characters as \xNN, so a line shows exactly what it holds.
#pragma once

#include <string>
#include <string_view>

namespace selv::eventscript {

std::string Quoted(std::string_view text);

}  // namespace selv::eventscript
