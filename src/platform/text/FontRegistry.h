#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Input.h"
#include "platform/text/Font.h"

namespace kit {

// The fonts text fields can draw with. A font is known by two names: the
// asset id of its file ("assets/fonts/vcr.ttf") and the family name it was
// registered under ("VCR OSD Mono"). A text format may name either. The name
// stored inside the font file plays no part once a family name is given, so
// any font file can stand in for any family.
//
// Thread-safe: loaders may register fonts while the frame loop lays out text.
class FontRegistry {
 public:
  // The largest font file read. Fonts with every CJK glyph (a collection of
  // several weights) run to 20-30 MB; a file past this is no font the game
  // draws with, and it is held whole in memory while in use.
  static constexpr size_t MAX_FONT_BYTES = inputBytes(Input::Font);

  // Registers the font file behind an asset id under `family` and every
  // alias: each name draws with the same font. A file is read and held once
  // in the process however many libraries, ids and names give it: one that
  // a name already holds takes the new names too (its fontName() stays the
  // family it was first loaded under), and its bytes go with its last name.
  // Null, with one logged line, when the id is missing or the file is no
  // font; a family registered again is replaced.
  static std::shared_ptr<Font> registerFont(const std::string& assetId, const std::string& family,
                                            const std::vector<std::string>& aliases = {});
  // The same for a file outside the asset tree (engine resources).
  static std::shared_ptr<Font> registerFile(const std::filesystem::path& file, const std::string& family);

  // True when the asset id names a registered font or a font file
  // (.ttf, .otf, .ttc) in the asset store.
  static bool exists(const std::string& assetId);
  // The font behind an asset id. A font file that was never registered is
  // loaded under the family name stored inside it. Null when there is none.
  static std::shared_ptr<Font> getFont(const std::string& assetId);
  // The font registered under a family name (exact, case-sensitive), or null.
  static std::shared_ptr<Font> findFamily(const std::string& family);

  // The font a text format's font name draws with: the family of that name,
  // else the font asset of that id, else the default font. A name that finds
  // nothing is reported once, on its first use. An empty name selects the
  // default font without a report.
  static std::shared_ptr<Font> resolve(const std::string& name);
  // The default font: the family set here when it is registered, otherwise
  // the first font registered. Null while no font is registered.
  static std::shared_ptr<Font> defaultFont();
  static void setDefaultFamily(const std::string& family);
  static std::string defaultFamily();

  // Counts every change of the set of fonts, so that laid-out text can tell
  // when its fonts may have changed.
  static uint64_t generation();
  // Forgets every font and every report (tests).
  static void clear();
};

}  // namespace kit
