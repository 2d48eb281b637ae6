// The event script's types, as the host's code names them.
#pragma once

#include "eventscript/EventScript.h"

namespace vishost {

using selv::eventscript::DialogAction;
using selv::eventscript::DialogLinesAfter;
using selv::eventscript::DialogVerb;
using selv::eventscript::DialogVerbName;
using selv::eventscript::InputEvent;
using selv::eventscript::InputKind;
using selv::eventscript::InputKindName;
using selv::eventscript::LeavePoint;
using selv::eventscript::LoadEventScript;
using selv::eventscript::ParseEventScript;
using selv::eventscript::PointerPlace;

}  // namespace vishost
