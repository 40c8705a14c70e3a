// SPDX-License-Identifier: MIT
// The kit's way from a BFont to the canvas's face of that family, style and size.
#ifndef QB_INTERFACE_FONT_ACCESS_H
#define QB_INTERFACE_FONT_ACCESS_H

#include <Font.h>

#include "render/Render.h"

namespace qb {

// NULL only when no font at all is installed; the canvas then draws no text.
render::FontFace* FaceOf(const BFont& font);

}  // namespace qb

#endif
