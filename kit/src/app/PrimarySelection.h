// SPDX-License-Identifier: MIT
// The primary selection: the text last selected, pasted with the middle
// button. Kept in the process for now; a display that shares it with other
// programs takes it from here.
#ifndef QB_APP_PRIMARY_SELECTION_H
#define QB_APP_PRIMARY_SELECTION_H

#include <string>

namespace qb {

// Safe from any thread.
void SetPrimarySelection(const std::string& text);
// False when nothing was selected yet.
bool GetPrimarySelection(std::string* text);

}  // namespace qb

#endif
