/*
 * Runs one small operation over matching attributes of two formats, so merging and intersecting
 * share a single attribute list.
 */
#include "platform/text/TextFormat.h"

namespace kit {
namespace {

// Applies `op` to every attribute of two formats, in declaration order.
template <class Op>
void eachAttribute(TextFormat& to, const TextFormat& from, Op op) {
  // An attribute missing from this list would be ignored by both merge and keepCommon.
  op(to.font, from.font);
  op(to.size, from.size);
  op(to.color, from.color);
  op(to.bold, from.bold);
  op(to.italic, from.italic);
  op(to.underline, from.underline);
  op(to.kerning, from.kerning);
  op(to.align, from.align);
  op(to.leading, from.leading);
  op(to.letterSpacing, from.letterSpacing);
}

}  // namespace

void TextFormat::merge(const TextFormat& other) {
  eachAttribute(*this, other, [](auto& to, const auto& from) {
    if (from) to = from;
  });
}

void TextFormat::keepCommon(const TextFormat& other) {
  eachAttribute(*this, other, [](auto& to, const auto& from) {
    // Two unset values compare equal; a set value against an unset one differs and is cleared.
    if (to != from) to.reset();
  });
}

}  // namespace kit
