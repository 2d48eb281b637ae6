// The `dlg` lines of an events script played into the configuration
// dialog's model, as the user would act on the real dialog: the pointer,
// the mouse buttons, typing, the focus, keys and the dump of its state.
#pragma once

#include <string>
#include <vector>

#include "tools/vishost/EventScript.h"

namespace selv {
class TAboutBoxDlg;
}

namespace selv::render {

// Plays one line; returns what is wrong with it for this dialog (no such
// control, a hidden one, one that a showing panel covers where the pointer
// would go onto it, a verb the control does not take, an item past the end,
// a dump that cannot be written), or "" when it was played.
// shellRequests: the targets handed to the shell so far, for the dump.
std::string PlayDialogLine(TAboutBoxDlg& dialog, const vishost::DialogAction& action,
                           const std::vector<std::string>& shellRequests);

// Plays the lines of one opening in order, inside the dialog's modal loop.
// Returns "" when every line was played and the last one left the dialog
// closed; otherwise the one message, naming the line.
std::string PlayDialogLines(TAboutBoxDlg& dialog, const std::vector<vishost::InputEvent>& lines,
                            const std::vector<std::string>& shellRequests);

}  // namespace selv::render
