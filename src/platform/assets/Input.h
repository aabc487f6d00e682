#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kit {

// The kinds of file the game takes from outside: whatever a player can
// download, replace or share. Every read of one through the asset store
// (and every read of a save slot or a replay) names its kind, and the kind
// carries the one size bound for it: two readers of one kind cannot hold it
// to two bounds, and a reader cannot forget its bound. The game's inventory
// of outside inputs (game/shell/InputInventory.h) lists, kind by kind, who
// reads it, the numbers it takes and their ranges, what a refusal does and
// the test that holds it.
enum class Input : uint8_t {
  Manifest,
  Font,
  Picture,
  EngineFile,
  Atlas,
  Chart,
  StepMania,
  Script,
  ScriptPicture,
  Sound,
  TextList,
  Replay,
  SaveSlot,
  OffsetFile,
  Video,
};

struct InputKind {
  Input input;
  const char* name;
  // The most a file of this kind may hold when it is read whole, or handed
  // by its path to a decoder that opens it itself (a video); 0 for a kind
  // that is never read whole: its decoder reads it in pieces and bounds what
  // it makes, or only its name is taken.
  size_t maxBytes;
};

// One row a kind, in the enum's order. Each bound is taken from what the
// files of the kind really hold, far past the largest real one: a bound
// left out would let one file take all memory.
inline constexpr InputKind kInputKinds[] = {
    // A library manifest lists names only; real ones are a few kB.
    {Input::Manifest, "library manifest", size_t(16) << 20},
    // The largest fonts (a full CJK face) are some 20 MB.
    {Input::Font, "font", size_t(64) << 20},
    // Decoded in pieces as it is read, its sides and pixels checked on
    // the header.
    {Input::Picture, "picture", 0},
    // The engine's own pictures and shaders under pxe/: icons of a few kB.
    {Input::EngineFile, "engine file", size_t(4) << 20},
    // Sparrow (.xml) and packer (.txt) descriptions: 20,000 frames of a
    // few hundred bytes.
    {Input::Atlas, "atlas description", size_t(8) << 20},
    // A chart (.json), the converted chart of a StepMania song too: the
    // densest real charts are a few MB.
    {Input::Chart, "chart", size_t(32) << 20},
    // A StepMania file: real ones are under 1 MB.
    {Input::StepMania, "StepMania file", size_t(8) << 20},
    // A song's script (modchart.lua): real ones are some kB.
    {Input::Script, "song script", size_t(8) << 20},
    // A picture a song's script shows, read whole: the largest PNG file of
    // the 16 million pixels a script's picture may have (8 bytes a pixel,
    // deflate's worst overhead). The reader holds it tighter, to what the
    // header's sides allow.
    {Input::ScriptPicture, "script picture", size_t(160) << 20},
    // Music and sounds (.ogg): streamed or decoded in pieces.
    {Input::Sound, "sound", 0},
    // A text list (the title's intro text, ...): some lines.
    {Input::TextList, "text list", size_t(4) << 20},
    // A replay: the keys of a chart at its note limit are some MB.
    {Input::Replay, "replay", size_t(16) << 20},
    // A save slot (in the save folder, not the tree): scores and settings.
    {Input::SaveSlot, "save slot", size_t(16) << 20},
    // A song folder's "<ms>.offset" file: only its name is read.
    {Input::OffsetFile, "offset file", 0},
    // A cut-scene or background video (.mp4, .webm), handed by its path to
    // the video decoder, which reads it in pieces: a minute of full-HD
    // video is some 100 MB.
    {Input::Video, "video", size_t(1) << 30},
};

inline constexpr size_t kInputKindCount = sizeof(kInputKinds) / sizeof(kInputKinds[0]);

constexpr const InputKind& inputKind(Input input) { return kInputKinds[static_cast<size_t>(input)]; }
constexpr size_t inputBytes(Input input) { return inputKind(input).maxBytes; }
constexpr std::span<const InputKind> inputKinds() { return kInputKinds; }

namespace detail {
constexpr bool kindsInOrder() {
  for (size_t i = 0; i < kInputKindCount; ++i)
    if (static_cast<size_t>(kInputKinds[i].input) != i) return false;
  return true;
}
}  // namespace detail
static_assert(detail::kindsInOrder(), "one row a kind, in the enum's order");
static_assert(static_cast<size_t>(Input::Video) + 1 == kInputKindCount, "a row for every kind");

}  // namespace kit
