#pragma once
// The game's own blocky face, drawn when no font file can be used: capital letters, digits and
// punctuation on a 5 by 7 grid.
#include <cstdint>

namespace kx::builtin_face {

constexpr int kColumns = 5;  // bits of a row, the leftmost the highest
constexpr int kRows = 7;     // from the top; the last row sits on the baseline
constexpr int kAdvance = 6;  // grid cells from one pen position to the next
constexpr int kDescent = 2;  // grid cells below the baseline in a line

// The rows of a character's glyph. Small letters are drawn as capitals; characters the face does not
// have are drawn as a question mark; a space has no rows set.
const uint8_t* Rows(uint32_t codepoint);

}  // namespace kx::builtin_face
