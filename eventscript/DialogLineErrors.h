// What a `dlg` line that cannot be played is told, in the same words by
// every program that plays them (the renderer, the live window, vishost):
// each returns the message's text, without the line it names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "eventscript/EventScript.h"

namespace selv::eventscript {

// The text with its control characters as \xNN, so that a message shows
// what the line held.
std::string Shown(std::string_view text);

std::string NoSuchControl(std::string_view name);
std::string HiddenControl(std::string_view name);
std::string CoveredControl(std::string_view name, std::string_view panel);
// A control of this kind (as a dump names kinds) that the verb does not take.
std::string VerbNotTaken(std::string_view name, std::string_view kind, DialogVerb verb);
std::string ItemPastTheEnd(int item, std::string_view list, size_t count);
std::string DumpNotWritten(std::string_view path);

}  // namespace selv::eventscript
