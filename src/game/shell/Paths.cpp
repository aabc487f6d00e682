/*
 * Turns short asset keys into asset ids by adding folder, extension and library. Most helpers end
 * in getPath, which takes a named library as given and otherwise searches the current level, then
 * the shared library, then the plain assets folder. Song audio takes another path: the title
 * becomes a folder name, which is checked before it enters an id. Atlas loaders combine a picture
 * and a description found by these same rules.
 */
#include "game/shell/Paths.h"

#include <algorithm>
#include <cctype>

#include "game/shell/Caching.h"
#include "game/shell/CoolUtil.h"
#include "game/settings/SaveSlotData.h"
#include "platform/assets/AssetLibraries.h"
#include "pxe/PxG.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/math/PxRandom.h"

namespace game {

// Empty until a level is set; getPath then skips both the level and the shared library.
std::optional<std::string> Paths::currentLevel;

namespace {

// "shared" and "images/a.png" give "shared:assets/shared/images/a.png".
std::string inLibrary(const std::string& library, const std::string& file) {
  return library + ":assets/" + library + "/" + file;
}

// The picture of a character atlas when the setting asks for the preloading
// screen's image map. Nothing ever fills that map, so a miss falls back on
// the plain picture rather than leaving the character without frames.
pxe::PxGraphicAsset characterPicture(const std::string& key, const std::string& plainId, bool cacheImages) {
  // The result is either a loaded graphic or an asset id; the atlas reader accepts both.
  if (cacheImages)
    if (auto cached = Paths::imageCached(key)) return cached;
  return plainId;
}

}  // namespace

std::shared_ptr<pxe::PxAtlasFrames> Paths::readAtlas(AtlasReader reader, const std::string& extension,
                                                     const std::string& key, const Library& library, bool isCharacter,
                                                     const Library& characterPictureLibrary) {
  // Read on every call: the setting may change while the game runs.
  const bool cacheImages = SaveSlotData::readBool("cacheImages");
  // Picture and description are looked up separately, so without a library one may come from the
  // level and the other from the shared library.
  if (!isCharacter) return reader(image(key, library), file("images/" + key + extension, "TEXT", library));
  return reader(characterPicture(key, image("characters/" + key, characterPictureLibrary), cacheImages),
                file("images/characters/" + key + extension, "TEXT", library));
}

// The name becomes both library prefix and folder in ids, so its case matters.
void Paths::setCurrentLevel(const std::string& name) { currentLevel = CoolUtil::lowerCase(name); }

std::string Paths::getLibraryPath(const std::string& file, const Library& library) {
  const std::string name = library.value_or("preload");
  // These two names carry no prefix: "data/a.txt" becomes "assets/data/a.txt".
  if (name == "preload" || name == "default") return "assets/" + file;
  return inLibrary(name, file);
}

std::string Paths::getPath(const std::string& file, const std::string& type, const Library& library) {
  // A named library is not tested for the file, so a missing one shows only when the id is used.
  if (library) return getLibraryPath(file, library);
  if (currentLevel) {
    // For level "week2" and "images/bg.png" the order is "week2:assets/week2/images/bg.png",
    // "shared:assets/shared/images/bg.png", then "assets/images/bg.png", the last without a test.
    std::string levelPath = inLibrary(*currentLevel, file);
    if (kit::AssetLibraries::exists(levelPath, type)) return levelPath;
    std::string sharedPath = inLibrary("shared", file);
    if (kit::AssetLibraries::exists(sharedPath, type)) return sharedPath;
  }
  return getLibraryPath(file);
}

std::string Paths::image(const std::string& key, const Library& library) {
  // The type matters to the search: an id counts as found only if it exists as that type.
  return getPath("images/" + key + ".png", "IMAGE", library);
}

std::string Paths::file(const std::string& file, const std::string& type, const Library& library) {
  return getPath(file, type, library);
}

std::string Paths::txt(const std::string& key, const Library& library) {
  return getPath("data/" + key + ".txt", "TEXT", library);
}

std::string Paths::json(const std::string& key, const Library& library) {
  return getPath("data/" + key + ".json", "TEXT", library);
}

std::string Paths::lua(const std::string& key, const Library& library) {
  return getPath("data/" + key + ".lua", "TEXT", library);
}

std::string Paths::music(const std::string& key, const Library& library) {
  return getPath("music/" + key + "." + SOUND_EXT, "MUSIC", library);
}

std::string Paths::sound(const std::string& key, const Library& library) {
  return getPath("sounds/" + key + "." + SOUND_EXT, "SOUND", library);
}

std::string Paths::soundRandom(const std::string& key, int min, int max, const Library& library) {
  // The number goes straight after the key: "hit" with 2 drawn asks for "hit2".
  return sound(key + std::to_string(pxe::PxG::random->int_(min, max)), library);
}

std::string Paths::video(const std::string& key, const Library& library) {
  return getPath("videos/" + key + ".mp4", "BINARY", library);
}

std::string Paths::songFolder(const std::string& song) {
  std::string folder = song;
  // Spaces and case are settled before the comparisons below, so "Quarry Clash" becomes
  // "quarry-clash" and then "quarryclash".
  std::replace(folder.begin(), folder.end(), ' ', '-');
  folder = CoolUtil::lowerCase(folder);
  if (folder == "quarry-clash") return "quarryclash";
  if (folder == "lumen-fair") return "lumen";
  return folder;
}

std::optional<std::string> Paths::titleProblem(const std::string& title) {
  if (title.empty()) return "it is empty";
  // Room left for "-hard.json" and the like within the system's 255 bytes.
  if (title.size() > MAX_NAME) return "it is longer than " + std::to_string(MAX_NAME) + " bytes";
  // Unsigned, because bytes from 0x80 up, as in UTF-8 text, could otherwise be negative and pass
  // for control characters.
  for (unsigned char c : title) {
    // Tested ahead of the range below, which includes 0, to give it its own message.
    if (c == 0) return "it holds a NUL character";
    if (c < 0x20 || c == 0x7F) return "it holds a control character";
  }
  return std::nullopt;
}

std::optional<std::string> Paths::nameProblem(const std::string& name) {
  // A name obeys the title rules and more: it must be a single path component. "AC/DC" passes as a
  // title but not as a name.
  if (auto problem = titleProblem(name)) return problem;
  if (name == "." || name == "..") return "it is \".\" or \"..\"";
  for (unsigned char c : name) {
    if (c == '/' || c == '\\') return "it holds a path separator";
    if (c == ':') return "it holds a library prefix (\":\")";
  }
  return std::nullopt;
}

std::optional<std::string> Paths::checkedSongFolder(const std::string& song) {
  // The check is on the converted folder, since that is what enters the path, not the title as
  // typed.
  std::string folder = songFolder(song);
  if (nameProblem(folder)) return std::nullopt;
  return folder;
}

// The empty file name leaves a closing slash, "songs:assets/songs/", to which inst and voices
// append directly.
std::string Paths::songs() { return inLibrary("songs", ""); }

std::string Paths::inst(const std::string& song) {
  const auto folder = checkedSongFolder(song);
  // A refused title gives an empty string, which callers must handle; whether the file exists is
  // not tested.
  return folder ? songs() + *folder + "/Inst." + SOUND_EXT : std::string();
}

std::string Paths::voices(const std::string& song) {
  const auto folder = checkedSongFolder(song);
  return folder ? songs() + *folder + "/Voices." + SOUND_EXT : std::string();
}

// Fonts skip the level search and come from the plain assets folder.
std::string Paths::font(const std::string& key) { return getLibraryPath("fonts/" + key); }

std::string Paths::replays() { return getLibraryPath("replays"); }

std::string Paths::stepManiaSongs() { return getLibraryPath("sm"); }

std::string Paths::convertedChart(const std::string& songFolderId) { return songFolderId + "/" + CONVERTED_CHART; }

std::shared_ptr<pxe::PxAtlasFrames> Paths::getSparrowAtlas(const std::string& key, const Library& library,
                                                           bool isCharacter) {
  return readAtlas(pxe::PxAtlasFrames::fromSparrow, ".xml", key, library, isCharacter, library);
}

std::shared_ptr<pxe::PxAtlasFrames> Paths::getPackerAtlas(const std::string& key, const Library& library,
                                                          bool isCharacter) {
  // A packer character's picture is searched without the library (level,
  // shared, default); only its description comes from the library.
  return readAtlas(pxe::PxAtlasFrames::fromSpriteSheetPacker, ".txt", key, library, isCharacter, std::nullopt);
}

std::shared_ptr<pxe::PxGraphic> Paths::imageCached(const std::string& key) {
  // Uses find, because indexing the map would add an empty entry for each missed key.
  auto it = Caching::bitmapData.find(key);
  return it == Caching::bitmapData.end() ? nullptr : it->second;
}

}  // namespace game
