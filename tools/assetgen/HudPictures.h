#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Canvas.h"

namespace assetgen::HudPictures {

// The play screen's pictures drawn as what they show, on clear ground so
// that the layout's other pictures and texts stay visible around them.

// An image entry with "word": the word in bold type filling the picture,
// in "wordColour" (RRGGBB, white when absent) with a dark outline; "pixel":
// true draws it without anti-aliasing.
bool drawsWord(const nlohmann::json& entry);
Canvas word(const nlohmann::json& entry);

// An image entry with "bar": [left, right]: a bar with a 4-pixel dark rim
// and its inside shading from the left colour to the right one.
bool drawsBar(const nlohmann::json& entry);
Canvas bar(const nlohmann::json& entry);

// A health icon: a round face in the colour of the character's id; a
// losing face frowns and is darker.
void face(Canvas& canvas, int x, int y, int w, int h, const std::string& id, bool losing);

}  // namespace assetgen::HudPictures
