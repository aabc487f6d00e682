/*
 * Describes the scenery of the stages as plain data, without loading anything. Each row gives a
 * name, a camera zoom, images to cache early and the sprites from back to front, and the Stage
 * constructor turns the row that find() returns into objects. Both functions hand out references
 * to static data built on first use, so a caller can keep them without copying. The initialisers
 * name their members and must follow the declaration order of StageSprite.
 */
#include "game/play/StageTable.h"

namespace game {
namespace {

using Bounce = StageSprite::Bounce;

// The back room of the vorpex stages, and of every unknown stage.
StageSprite vorpexRoom() {
  // Shared by the "vorpexstage" row and the fallback in find(), so a change here alters both. The
  // flash animation is only registered; the idle loop is what runs at the start.
  return {.field = &Stage::vorpRoom,
          .key = "vorpRoom",
          .image = "vorpexweek/vorpexbg",
          .atlas = true,
          .x = -1400,
          .y = -325,
          .scale = 1.33,
          .animations = {{"vorproomflash", "bg flash", false}, {"vorproomidle", "bg static", true}},
          .plays = {{"vorproomidle", 0}}};
}

// The dark overlay the play screen fades over three of the stages.
StageSprite darkOverlay(double alpha) {
  // `alpha` is the starting darkness: 0.5 for "reri", practically invisible for "ostrand" and
  // "calvorne". The position is left at zero because centring replaces it.
  return {.field = &Stage::wowdark, .key = "wowdark", .image = "calvorne/blackdark2", .alpha = alpha, .centred = true};
}

std::vector<StageRow> buildRows() {
  std::vector<StageRow> rows;
  // Both backgrounds have the same position, scale and scroll, so the second covers the first
  // exactly once its alpha is raised from 0. "breaking" already loops while hidden, so it appears
  // in mid-cycle unless it is restarted.
  rows.push_back(
      {"drellwinter",
       0.58,
       {},
       {{.field = &Stage::bgdrell, .key = "bgdrell", .image = "drellwinter/drellwibg1", .x = -1350, .y = -820,
         .scroll = 0.95, .scale = 1.1, .inactive = true},
        {.field = &Stage::bgdrell2, .key = "bgdrell2", .image = "drellwinter/drellwibg2", .x = -1350, .y = -820,
         .scroll = 0.95, .scale = 1.1, .inactive = true, .alpha = 0},
        {.field = &Stage::breaking, .key = "breaking", .image = "drellwinter/breaking", .atlas = true, .x = -356,
         .y = -320, .scroll = 0.95, .scale = 1.3, .alpha = 0, .animations = {{"brak", "brak", true}},
         .plays = {{"brak", 0}}}}});
  // A zoom of 0.3 shows about 3.3 times as much of the world each way as a zoom of 1, hence the
  // large scales and distant positions. `trail2` is the image of `trail1` mirrored, and both start
  // hidden. `pipes` stands in this list but goes into neither collection, so its place here does
  // not decide when it is drawn.
  rows.push_back(
      {"ostrand",
       0.3,
       {},
       {{.field = &Stage::blac, .key = "blac", .image = "ostrand/BIGBLACKCUBE", .scroll = 0.95, .scale = 3.2,
         .inactive = true},
        {.field = &Stage::redlightcool, .key = "redlightcool", .image = "ostrand/bglight", .x = 200, .y = 1150,
         .scroll = 0.95, .scale = 1.7},
        {.field = &Stage::biglight, .key = "biglight", .image = "ostrand/line", .x = -1262, .y = -1600,
         .scroll = 1.1, .scale = 1.7, .inactive = true},
        {.field = &Stage::trail1, .key = "trail1", .image = "ostrand/trail", .atlas = true, .x = 2067, .y = -869,
         .scale = 1.7, .alpha = 0, .animations = {{"trail", "trail", true}}, .plays = {{"trail", 0}}},
        {.field = &Stage::trail2, .key = "trail2", .image = "ostrand/trail", .atlas = true, .x = -1396, .y = -657,
         .scale = 1.7, .alpha = 0, .flipX = true, .animations = {{"trail", "trail", true}}, .plays = {{"trail", 0}}},
        {.field = &Stage::rocks, .key = "rocks", .image = "ostrand/floating_rocks", .x = -300, .y = -600,
         .scroll = 0.95, .scale = 1.7, .inactive = true, .bounce = Bounce::Below, .bounceSeconds = 10},
        {.field = &Stage::dorvpelk, .key = "dorvpelk", .image = "ostrand/pelliandorv", .atlas = true, .x = 2270,
         .y = -710, .scale = 1.75, .animations = {{"dorvpelk", "dorvpelk", true}}, .plays = {{"dorvpelk", 0}},
         .bounce = Bounce::Above, .bounceSeconds = 8},
        {.field = &Stage::bg, .key = "bg", .image = "ostrand/epic_island", .x = -1491, .y = 688, .scroll = 0.95,
         .scale = 1.7, .inactive = true},
        {.field = &Stage::pipes, .key = "pipes", .image = "ostrand/pipes", .x = -60, .y = 540, .scroll = 0.95,
         .scale = 1.7, .inactive = true, .inNoCollection = true},
        darkOverlay(0.0000001)}});
  // The meteors start moving as soon as they are updated, at a velocity in pixels per second:
  // `meteor1` goes from (600, -2000) to (200, -1000) in two seconds. The row sets no end to that
  // motion. They come before the pillars and the ground, so they pass behind them. `thumpVG` comes
  // after the dark overlay and is therefore not dimmed by it.
  rows.push_back(
      {"reri",
       0.4,
       {},
       {{.field = &Stage::sky, .key = "sky", .image = "hellbg/sky", .x = -1600, .y = -730, .inactive = true},
        {.field = &Stage::beam, .key = "beam", .image = "hellbg/beam", .x = -3100, .y = -2350, .scroll = 0.75,
         .scale = 0.85, .inactive = true},
        {.field = &Stage::meteor1, .key = "meteor1", .image = "hellbg/meteor", .atlas = true, .x = 600, .y = -2000,
         .scroll = 0.85, .velocity = std::pair{-200.0, 500.0}, .animations = {{"burn", "meteor thing", true}},
         .plays = {{"burn", 0}}},
        {.field = &Stage::meteor2, .key = "meteor2", .image = "hellbg/meteor", .atlas = true, .x = -250, .y = -1350,
         .scroll = 0.7, .scale = 0.72, .velocity = std::pair{-200.0, 650.0},
         .animations = {{"burn", "meteor thing", true}}, .plays = {{"burn", 0}}},
        {.field = &Stage::meteor3, .key = "meteor3", .image = "hellbg/meteor", .atlas = true, .x = 800, .y = -1500,
         .scroll = 0.75, .scale = 0.6, .velocity = std::pair{-200.0, 650.0},
         .animations = {{"burn", "meteor thing", true}}, .plays = {{"burn", 0}}},
        {.field = &Stage::rok, .key = "rok", .image = "hellbg/floatingrocks", .x = -250, .y = -650, .scroll = 0.8,
         .inactive = true, .bounce = Bounce::Above, .bounceSeconds = 10},
        {.field = &Stage::pillar1, .key = "pillar1", .image = "hellbg/pillar", .x = -1500, .y = -600, .scroll = 0.95,
         .inactive = true},
        {.field = &Stage::pillar2, .key = "pillar2", .image = "hellbg/pillar2", .x = -225, .y = -250, .scroll = 0.95,
         .inactive = true},
        {.field = &Stage::ground, .key = "ground", .image = "hellbg/mainland", .x = -1750, .y = -200, .scroll = 0.95,
         .inactive = true},
        {.field = &Stage::dodgespikes, .key = "dodgespikes", .image = "hellbg/dodgespikes", .atlas = true, .x = 790,
         .y = 95, .scroll = 0.95, .scale = 1.0, .alpha = 0, .animations = {{"spike", "dodge spikes", false}},
         .plays = {{"spike", 0}}},
        darkOverlay(0.5),
        {.field = &Stage::thumpVG, .key = "thumpVG", .image = "hellbg/redVGveins", .alpha = 0}}});
  // A stage without scenery still needs its row: without it find() would return the fallback, with
  // the vorpex room and a zoom of 0.55 in place of 0.9.
  rows.push_back({"lost", 0.9, {}, {}});
  // "rocks", "homeFront" and "bigrock" have no field and are reached through `swagBacks`.
  // `daTrelgo`, `daPellian`, `pellian` and `trelgo` have animations but no entry in `plays`, so
  // nothing moves until one is started. The tiny alphas lie far below 1/255, one step of an 8-bit
  // channel, so those sprites cannot be seen, yet their alpha is not zero. Both `floorbye`
  // animations start at frame 24, one second in at 24 frames per second.
  rows.push_back(
      {"calvorne",
       0.45,
       {},
       {{.field = &Stage::background, .key = "background", .image = "calvorne/cameraview/remakebg", .x = -580,
         .y = -450, .scroll = 0.95, .scale = 1.8, .inactive = true},
        // A key without a field: the field `rocks` stays empty here.
        {.key = "rocks", .image = "calvorne/cameraview/remakebg3", .x = -480, .y = -400, .scroll = 1.0, .scale = 1.8,
         .inactive = true, .bounce = Bounce::Below, .bounceSeconds = 10},
        {.field = &Stage::daTrelgo, .key = "daTrelgo", .image = "calvorne/trelgo_fight", .atlas = true, .x = -1200,
         .y = -200, .scale = 0.8, .animations = {{"trelgo", "agent trelgo fight", false}}},
        {.field = &Stage::daPellian, .key = "daPellian", .image = "calvorne/pellian_fight", .atlas = true,
         .x = -1350, .y = -310, .scale = 0.8, .animations = {{"pellian", "pellian agent fight", false}}},
        {.field = &Stage::pellian, .key = "pellian", .image = "calvorne/pellian_bop", .atlas = true, .x = -130,
         .y = -240, .scale = 1.0, .alpha = 0.000001, .animations = {{"pellian_idle", "pellian bop", true}}},
        {.field = &Stage::trelgo, .key = "trelgo", .image = "calvorne/trelgo_bop", .atlas = true, .x = 400,
         .y = -225, .scale = 1.0, .alpha = 0.000001, .animations = {{"trelgo_idle", "trelgo bop", true}}},
        {.key = "homeFront", .image = "calvorne/cameraview/remakebg2", .x = -750, .y = -200, .scroll = 0.97,
         .scale = 1.8, .inactive = true},
        {.field = &Stage::floorbye, .key = "floorbye", .image = "calvorne/breakfloor", .atlas = true, .x = -1552,
         .y = 296, .alpha = 0.00000001,
         .animations = {{"startbreak", "breakfloor", true}, {"staticbreak", "staticbreak", true}},
         .plays = {{"startbreak", 24}, {"staticbreak", 24}}},
        {.field = &Stage::floorbye_static, .key = "floorbye_static", .image = "calvorne/breakfloor", .atlas = true,
         .x = -940, .y = 679, .alpha = 0.0000000001},
        {.key = "bigrock", .image = "calvorne/cameraview/remakebg4", .x = -640, .y = -200, .scroll = 0.94,
         .scale = 1.8, .inactive = true},
        darkOverlay(0.0000001)}});
  // Builds the same room as the fallback, but with a zoom of 0.45 and two more images put into the
  // cache.
  rows.push_back({"vorpexstage", 0.45, {"vorpexweek/mirelok", "vorpexweek/vorpex"}, {vorpexRoom()}});
  return rows;
}

}  // namespace

// Built on the first call and constant afterwards, so references to its rows stay valid until the
// program ends.
const std::vector<StageRow>& StageTable::rows() {
  static const std::vector<StageRow> table = buildRows();
  return table;
}

// Scans the rows in order and takes the first match. "Ostrand" with a capital matches nothing and
// gets the fallback, as does an absent name. The fallback is not part of rows(), so code that
// walks the table does not meet it.
const StageRow& StageTable::find(const std::optional<std::string>& name) {
  static const StageRow fallback{"", 0.55, {}, {vorpexRoom()}};
  if (name)
    for (const auto& row : rows())
      if (row.name == *name) return row;
  return fallback;
}

}  // namespace game
