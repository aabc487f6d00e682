#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pxe {
class PxFramesCollection;
}

namespace game {

class Character;

// Where a character's frames come from.
enum class CharacterAtlasForm {
  // A picture of the big-sheet cache under a key, cut by a description of
  // the library "mirelok"; the picture stays for the whole run.
  BigSheet,
  // "images/characters/<name>" (.png and .xml) of the library "shared".
  CharacterSheet,
  // "images/<name>" (.png and .xml) of a library.
  PlainSheet,
  // "images/characters/<name>" as a picture and packer text.
  PackerSheet,
};

struct CharacterAtlas {
  CharacterAtlasForm form = CharacterAtlasForm::CharacterSheet;
  // The cache key, sheet name or image key.
  std::string name;
  // BigSheet: the sheet description under "images/"; PlainSheet: the library.
  std::string source;
};

// One animation of a row: by prefix when `indices` is empty, else by indices.
struct CharacterAnimation {
  std::string name;
  std::string prefix;
  std::vector<int> indices;
  bool looped = false;
};

struct CharacterOffset {
  std::string name;
  double x = 0, y = 0;
};

// One character id: its atlas, animations (all at 24 frames per second, in
// registration order), offsets (inline, or from the id's offsets file) and
// the row's extra steps with its starting animation.
struct CharacterRow {
  std::string id;
  CharacterAtlas atlas;
  std::vector<CharacterAnimation> animations;
  bool offsetsFile = false;
  std::vector<CharacterOffset> offsets;
  std::function<void(Character&)> finish;
};

// The frames of an atlas form; null when the picture or description is
// missing (the loaders report which).
std::shared_ptr<pxe::PxFramesCollection> loadCharacterAtlas(const CharacterAtlas& atlas);

class CharacterTable {
 public:
  CharacterTable() = delete;

  // The row of an id (exact, case-sensitive), or null.
  static const CharacterRow* find(const std::string& id);
  static const std::vector<CharacterRow>& rows();
};

}  // namespace game
