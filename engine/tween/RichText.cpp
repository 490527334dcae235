/*
 * Walks rich text from left to right as a run of tags and UTF-8 code points, so that typing
 * effects can cut it without breaking either. TagLengthAt alone decides what a tag is; the
 * counting functions skip what it accepts and otherwise step over one code point. PrefixEnds takes
 * the offsets from CharacterEnds and moves them past closing tags.
 */
#include "engine/tween/RichText.h"

namespace kx::RichText {

namespace {

constexpr size_t kMaxTagLength = 128;

bool IsTagStartChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#'; }

// Bytes taken by the code point that starts at `pos` (a stray continuation byte counts alone).
size_t CodePointLength(std::string_view text, size_t pos) {
  size_t n = 1;
  while (pos + n < text.size() && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) ++n;
  return n;
}

bool IsClosingTag(std::string_view text, size_t pos) {
  return pos + 1 < text.size() && text[pos] == '<' && text[pos + 1] == '/';
}

}  // namespace

size_t TagLengthAt(std::string_view text, size_t pos) {
  if (pos >= text.size() || text[pos] != '<') return 0;
  size_t i = pos + 1;
  if (i < text.size() && text[i] == '/') ++i;
  if (i >= text.size() || !IsTagStartChar(text[i])) return 0;
  // The '>' must come within 127 bytes of the '<'; otherwise the '<' counts as an ordinary
  // character.
  for (; i < text.size() && i - pos < kMaxTagLength; ++i) {
    char c = text[i];
    if (c == '>') return i - pos + 1;
    if (c == '<' || c == '\n') return 0;
  }
  return 0;
}

int VisibleLength(std::string_view text) {
  int count = 0;
  for (size_t i = 0; i < text.size();) {
    if (size_t tag = TagLengthAt(text, i)) {
      i += tag;
      continue;
    }
    i += CodePointLength(text, i);
    ++count;
  }
  return count;
}

// Steps exactly as VisibleLength does, so `out` always ends with VisibleLength(text) + 1 entries.
void CharacterEnds(std::string_view text, std::vector<uint32_t>& out) {
  out.clear();
  out.push_back(0);
  for (size_t i = 0; i < text.size();) {
    if (size_t tag = TagLengthAt(text, i)) {
      i += tag;
      continue;
    }
    i += CodePointLength(text, i);
    out.push_back(static_cast<uint32_t>(i));
  }
}

void PrefixEnds(std::string_view text, std::vector<uint32_t>& out) {
  CharacterEnds(text, out);
  // For "<b>ab</b>c" the offsets 0, 4, 5, 10 become 0, 4, 9, 10.
  for (size_t k = 1; k < out.size(); ++k) {
    size_t end = out[k];
    while (IsClosingTag(text, end)) {
      size_t tag = TagLengthAt(text, end);
      // "</" can also begin plain text, as in "</ "; without this break `end` would stay put and
      // the loop would never finish.
      if (tag == 0) break;
      end += tag;
    }
    out[k] = static_cast<uint32_t>(end);
  }
}

}  // namespace kx::RichText
