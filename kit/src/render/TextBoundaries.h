// SPDX-License-Identifier: MIT
// Where text may be cut for a caret, a deletion or a word move: grapheme
// clusters (a base character with the marks and joined characters that
// belong to it) and words, from the Unicode properties HarfBuzz knows.
// Offsets are bytes of UTF-8.
#ifndef QB_RENDER_TEXT_BOUNDARIES_H
#define QB_RENDER_TEXT_BOUNDARIES_H

#include <SupportDefs.h>

namespace qb {
namespace render {

// The end of the cluster that starts at offset; length at the end.
int32 NextClusterBoundary(const char* text, int32 length, int32 offset);
// The start of the cluster that ends at offset; 0 at the start.
int32 PreviousClusterBoundary(const char* text, int32 length, int32 offset);

// Letters, digits, marks and the underscore: what a word is made of.
bool IsWordCharacter(uint32 codePoint);

}  // namespace render
}  // namespace qb

#endif
