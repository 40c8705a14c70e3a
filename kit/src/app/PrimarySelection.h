// SPDX-License-Identifier: MIT
// The primary selection: the text last selected, pasted with the middle
// button. Kept in the process, and offered to other X clients as PRIMARY
// where there is an X server; what they select is not read back.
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
