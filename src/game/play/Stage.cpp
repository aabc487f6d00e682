/*
 * Turns one row of StageTable into live sprites and exposes the result to scripts. The constructor
 * looks up the row, takes its zoom, caches its extra images, then builds each sprite and files the
 * same shared object in up to three places: a named field, `swagBacks` and `toAdd`. Because the
 * object is shared, a change made through one of them shows in the others. `layInFront` and
 * `slowBacks` are left empty by the constructor.
 */
#include "game/play/Stage.h"

#include "game/lua/ModCharts.h"
#include "game/play/StageTable.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace game {
namespace {

kit::Value spriteList(const Stage::SpriteList& sprites) {
  kit::ValueArray list;
  for (const auto& s : sprites) list.emplace_back(s);
  return kit::Value(std::move(list));
}

// A value that is not an array gives an empty list, so a script that assigns null to `toAdd`
// empties it.
Stage::SpriteList spritesOf(const kit::Value& v) {
  Stage::SpriteList out;
  if (auto list = v.asArray())
    for (const auto& item : *list) out.push_back(item.as<pxe::PxSprite>());
  return out;
}

std::string imagePath(const std::string& key) { return Paths::getPath("images/" + key + ".png", "IMAGE", "mirelok"); }

// The order matters: frames must be loaded before animations can pick from them by prefix, and
// animations must exist before they are played. An optional that the row leaves out is skipped, so
// the sprite keeps its own default for that property.
std::shared_ptr<pxe::PxSprite> buildSprite(const StageSprite& row) {
  auto sprite = std::make_shared<pxe::PxSprite>(row.x, row.y);
  if (row.atlas)
    sprite->set_frames(Paths::getSparrowAtlas(row.image, "mirelok"));
  else
    sprite->loadGraphic(imagePath(row.image));
  for (const auto& a : row.animations) sprite->animation->addByPrefix(a.name, a.prefix, 24, a.looped);
  // A later entry replaces an earlier one. The `floorbye` row plays "startbreak" and then
  // "staticbreak", so the second is the one left running.
  for (const auto& [name, frame] : row.plays) sprite->animation->play(name, false, false, frame);
  if (row.scroll) sprite->scrollFactor->set(*row.scroll, *row.scroll);
  if (row.inactive) sprite->set_active(false);
  if (row.scale) sprite->scale->set(*row.scale, *row.scale);
  if (row.alpha) sprite->set_alpha(*row.alpha);
  if (row.flipX) sprite->set_flipX(true);
  if (row.velocity) sprite->velocity->set(row.velocity->first, row.velocity->second);
  // Centring uses the sprite's size, so it follows the loading.
  if (row.centred) sprite->screenCenter();
  sprite->set_antialiasing(SaveSlotData::readBool("antialiasing"));
  return sprite;
}

}  // namespace

KIT_BIND(Stage, kit::Object, "game.play.Stage") {
  // Scripts see an absent stage name as null, and writing null makes it absent again. Assigning a
  // name changes only the text; no scenery is rebuilt.
  b.custom(
      "curStage", [](const Stage& s) { return s.curStage ? kit::Value(*s.curStage) : kit::Value(); },
      [](Stage& s, const kit::Value& v) {
        s.curStage = v.isNull() ? std::nullopt : std::optional<std::string>(v.asString());
      });
  b.field("camZoom", &Stage::camZoom);
  b.field("hideLastBG", &Stage::hideLastBG);
  b.field("tweenDuration", &Stage::tweenDuration);
  b.field("firsttime", &Stage::firsttime);
  b.custom(
      "toAdd", [](const Stage& s) { return spriteList(s.toAdd); },
      [](Stage& s, const kit::Value& v) { s.toAdd = spritesOf(v); });
  b.custom(
      "swagBacks",
      [](const Stage& s) {
        kit::ValueMap map;
        for (const auto& [key, sprite] : s.swagBacks) map.emplace(key, kit::Value(sprite));
        return kit::Value(std::move(map));
      },
      [](Stage& s, const kit::Value& v) {
        // Cleared first, so an assignment replaces the whole map instead of merging into it.
        s.swagBacks.clear();
        if (auto map = v.asMap())
          for (const auto& [key, item] : *map) s.swagBacks[key] = item.as<pxe::PxSprite>();
      });
  b.custom(
      "layInFront",
      [](const Stage& s) {
        kit::ValueArray layers;
        for (const auto& layer : s.layInFront) layers.push_back(spriteList(layer));
        return kit::Value(std::move(layers));
      },
      [](Stage& s, const kit::Value& v) {
        auto list = v.asArray();
        // The number of layers is fixed at three. A shorter script list empties the rest and a
        // longer one is cut: a list of one entry fills layer 0 and clears layers 1 and 2.
        for (size_t i = 0; i < s.layInFront.size(); ++i)
          s.layInFront[i] = list && i < list->size() ? spritesOf((*list)[i]) : Stage::SpriteList{};
      });
  // Bound with a getter alone. The step numbers become text keys, so the sprites of step 400 are
  // found under "400".
  b.custom("slowBacks", [](const Stage& s) {
    kit::ValueMap map;
    for (const auto& [step, sprites] : s.slowBacks) map.emplace(std::to_string(step), spriteList(sprites));
    return kit::Value(std::move(map));
  });
  // Pointers to members let one loop bind all the named sprites. A new sprite field needs an entry
  // here before scripts can reach it by name.
  for (const auto& [name, field] :
       std::initializer_list<std::pair<const char*, Stage::SpritePtr Stage::*>>{
           {"redlightcool", &Stage::redlightcool}, {"rocks", &Stage::rocks},
           {"bgdrell", &Stage::bgdrell},           {"bgdrell2", &Stage::bgdrell2},
           {"blac", &Stage::blac},                 {"daTrelgo", &Stage::daTrelgo},
           {"dorvpelk", &Stage::dorvpelk},         {"daPellian", &Stage::daPellian},
           {"floorbye", &Stage::floorbye},         {"biglight", &Stage::biglight},
           {"floorbye_static", &Stage::floorbye_static}, {"pellian", &Stage::pellian},
           {"dodgespikes", &Stage::dodgespikes},   {"breaking", &Stage::breaking},
           {"trail1", &Stage::trail1},             {"trail2", &Stage::trail2},
           {"bg", &Stage::bg},                     {"pipes", &Stage::pipes},
           {"wowdark", &Stage::wowdark},           {"trelgo", &Stage::trelgo},
           {"background", &Stage::background},     {"vorpRoom", &Stage::vorpRoom},
           {"meteor1", &Stage::meteor1},           {"meteor2", &Stage::meteor2},
           {"meteor3", &Stage::meteor3},           {"sky", &Stage::sky},
           {"beam", &Stage::beam},                 {"rok", &Stage::rok},
           {"pillar1", &Stage::pillar1},           {"pillar2", &Stage::pillar2},
           {"ground", &Stage::ground},             {"thumpVG", &Stage::thumpVG}})
    b.field(name, field);
}

// The lookup reads `curStage` because `name` has already been moved from. An unknown name stays in
// `curStage` even though the default scenery is built for it.
Stage::Stage(std::optional<std::string> name) : curStage(std::move(name)) {
  const StageRow& row = StageTable::find(curStage);
  camZoom = row.camZoom;
  // Loaded now so that whoever uses them later finds them cached.
  if (pxe::PxG::bitmap)
    for (const auto& key : row.precached) pxe::PxG::bitmap->add(imagePath(key));
  for (const auto& spriteRow : row.sprites) {
    auto sprite = buildSprite(spriteRow);
    // For a sprite marked `inNoCollection` this field is the only reference that remains after the
    // loop, so such a row needs a field or its sprite is lost.
    if (spriteRow.field) this->*spriteRow.field = sprite;
    if (!spriteRow.inNoCollection) {
      swagBacks[spriteRow.key] = sprite;
      toAdd.push_back(sprite);
    }
    if (spriteRow.bounce == StageSprite::Bounce::Below) ModCharts::bounceLoop11(sprite, spriteRow.bounceSeconds);
    if (spriteRow.bounce == StageSprite::Bounce::Above) ModCharts::bounceLoop2(sprite, spriteRow.bounceSeconds);
  }
}

}  // namespace game
