#pragma once
// Character counting for typing effects over rich text. A tag such as <color=#ff0000>, </color> or
// <b> counts as no character and is never cut; a lone '<' ("a < b") is an ordinary character.
// Characters are UTF-8 code points, so a multi-byte letter is never split either.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kx::RichText {

// The length of the tag starting at `pos`, or 0 when there is none there.
size_t TagLengthAt(std::string_view text, size_t pos);

// Visible characters, tags excluded.
int VisibleLength(std::string_view text);

// For each k in 0..VisibleLength(text): the byte length of the shortest prefix holding k visible
// characters, extended over closing tags that follow directly (so "<b>ab</b>c" at k = 2 is "<b>ab</b>").
void PrefixEnds(std::string_view text, std::vector<uint32_t>& out);

// For each k in 0..VisibleLength(text): the byte offset just past the k-th visible character
// (0 for k = 0); what follows it is the text still to be typed over.
void CharacterEnds(std::string_view text, std::vector<uint32_t>& out);

}  // namespace kx::RichText
