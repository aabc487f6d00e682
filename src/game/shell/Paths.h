#pragma once

#include <memory>
#include <optional>
#include <string>

namespace pxe {
class PxAtlasFrames;
class PxGraphic;
struct PxGraphicAsset;
}  // namespace pxe

namespace game {

using Library = std::optional<std::string>;

// The asset path scheme: every asset id the game loads is made here.
// "assets/<file>" lies in the library "default"; "<lib>:assets/<lib>/<file>"
// in library <lib>. Without a library, a file is looked for in the current
// level's library, then in "shared", then taken from "default" unchecked.
//
// Threads: `currentLevel` belongs to the frame loop; loader threads only
// call the helpers with an explicit library (and inst/voices), which never
// read it.
class Paths {
 public:
  Paths() = delete;

  static constexpr const char* SOUND_EXT = "ogg";

  // The week library of the song being played, lower case; unset until the
  // first setCurrentLevel.
  static std::optional<std::string> currentLevel;
  static void setCurrentLevel(const std::string& name);

  // "assets/<file>" for no library, "preload" or "default"; otherwise
  // "<library>:assets/<library>/<file>".
  static std::string getLibraryPath(const std::string& file, const Library& library = "preload");
  static std::string getPath(const std::string& file, const std::string& type, const Library& library);

  static std::string image(const std::string& key, const Library& library = std::nullopt);
  static std::string file(const std::string& file, const std::string& type = "TEXT",
                          const Library& library = std::nullopt);
  static std::string txt(const std::string& key, const Library& library = std::nullopt);
  static std::string json(const std::string& key, const Library& library = std::nullopt);
  static std::string lua(const std::string& key, const Library& library = std::nullopt);
  static std::string music(const std::string& key, const Library& library = std::nullopt);
  static std::string sound(const std::string& key, const Library& library = std::nullopt);
  // sound(key + n) with n drawn from min to max (inclusive) by PxG::random.
  static std::string soundRandom(const std::string& key, int min, int max, const Library& library = std::nullopt);
  static std::string video(const std::string& key, const Library& library = std::nullopt);
  // The folder of the song tracks, one sub-folder a song (songFolder), in
  // the "songs" library.
  static std::string songs();
  // The song tracks of the "songs" library, not looked up. A song whose
  // name cannot name a folder (nameProblem) has none: the empty id, which
  // names no file.
  static std::string inst(const std::string& song);
  static std::string voices(const std::string& song);
  static std::string font(const std::string& key);
  // The folder of recorded replays, "assets/replays". The game writes it, so
  // no library lists its files: it is reached through the asset store alone.
  static std::string replays();
  // The folder of the StepMania songs, "assets/sm", one sub-folder a song;
  // like the replays, reached through the asset store alone.
  static std::string stepManiaSongs();
  // The chart converted from the StepMania file of such a song folder, kept
  // in the folder: "<folder>/converted.json".
  static std::string convertedChart(const std::string& songFolderId);
  static constexpr const char* CONVERTED_CHART = "converted.json";

  // The folder of a song's tracks: blanks to "-", lower case, and the two
  // renamed folders ("quarry-clash" -> "quarryclash", "lumen-fair" -> "lumen").
  static std::string songFolder(const std::string& song);
  // songFolder(song) when it can name a folder of the tree (nameProblem);
  // nothing when it cannot: a song name comes from a file, and is a name,
  // never a path.
  static std::optional<std::string> checkedSongFolder(const std::string& song);
  // Why a name taken from outside files (a song list entry, a chart's song,
  // a file a StepMania file names) cannot name one file or folder of the
  // tree: empty, too long for a file name with the game's suffixes, "." or
  // "..", a separator or a library prefix, a control character or NUL.
  // Nothing when it can.
  static std::optional<std::string> nameProblem(const std::string& name);
  static constexpr size_t MAX_NAME = 200;
  // Why a name shown to the player (a song's title) cannot be one: empty,
  // longer than MAX_NAME, a control character or NUL. A title may hold what
  // a file name may not ("AC/DC"); it becomes a path only through
  // nameProblem.
  static std::optional<std::string> titleProblem(const std::string& title);

  // Atlas frames of "images/<key>" with its Sparrow (.xml) or packer (.txt)
  // description. Characters come from "images/characters/"; with the
  // "cacheImages" setting on, their picture is looked up in the preloading
  // screen's image map first.
  static std::shared_ptr<pxe::PxAtlasFrames> getSparrowAtlas(const std::string& key,
                                                             const Library& library = std::nullopt,
                                                             bool isCharacter = false);
  static std::shared_ptr<pxe::PxAtlasFrames> getPackerAtlas(const std::string& key,
                                                            const Library& library = std::nullopt,
                                                            bool isCharacter = false);
  // The graphic stored under the key in Caching::bitmapData, or null.
  static std::shared_ptr<pxe::PxGraphic> imageCached(const std::string& key);

 private:
  using AtlasReader = std::shared_ptr<pxe::PxAtlasFrames> (*)(const pxe::PxGraphicAsset&,
                                                              const std::optional<std::string>&);
  static std::shared_ptr<pxe::PxAtlasFrames> readAtlas(AtlasReader reader, const std::string& extension,
                                                       const std::string& key, const Library& library,
                                                       bool isCharacter, const Library& characterPictureLibrary);
};

}  // namespace game
