/*
 * Describes the game's inputs as data, each with its bounds, value ranges, refusal and tests, and
 * words that data as Markdown tables for a README. makeInventory fills the rows, taking many
 * limits from constants of the code concerned, so that a changed constant changes the text too;
 * inputInventory builds them once and hands out a view. inventoryTable picks rows or values for a
 * named table and lets boundText and rangeText word them, and withInventoryTables puts the result
 * between the markers of a README's text. The rows only describe limits: changing a number here
 * changes the tables and not what the game accepts.
 */
#include "game/shell/InputInventory.h"

#include <cmath>

#include "game/chart/ChartLimits.h"
#include "game/chart/Highscore.h"
#include "game/chart/ReplayData.h"
#include "game/chart/smTools/SMFile.h"
#include "game/lua/ScriptBudget.h"
#include "game/menus/Alphabet.h"
#include "game/menus/FreeplayState.h"
#include "game/menus/LoadReplayState.h"
#include "game/settings/BrelEngineData.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/audio/AudioData.h"
#include "platform/audio/VorbisDecoder.h"
#include "platform/core/Parse.h"
#include "platform/gfx/BitmapData.h"
#include "platform/presence/Presence.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"

namespace game {
namespace {

using kit::Input;
namespace cl = chartlimits;

// 20000 as "20,000", as the README writes counts past four digits.
std::string grouped(double number) {
  std::string digits = kit::numberText(number);
  // Four digits or fewer stay as they are, and so does a text with a sign, a point or an exponent,
  // where counting from the right end would put commas in wrong places.
  if (digits.size() <= 4 || digits.find_first_not_of("0123456789") != std::string::npos) return digits;
  // Working from the right keeps the positions still to come valid: "1234567" becomes "1234,567"
  // at 7, then "1,234,567" at 4, and stops at 1. Stopping at 3 keeps "100,000" from getting a
  // leading comma.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Picks the largest unit that divides the size exactly, so the text never rounds a bound: 4194304
// gives "4 MB", 1536 gives "1536 bytes". Zero would pass the first test as "0 GB", and boundText
// returns before it gets here with one.
std::string bytesText(size_t bytes) {
  if (bytes % (size_t(1) << 30) == 0) return std::to_string(bytes >> 30) + " GB";
  if (bytes % (size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes % 1024 == 0) return std::to_string(bytes >> 10) + " kB";
  return std::to_string(bytes) + " bytes";
}

// A time in milliseconds as a player reads it, and its unit apart: "-10"
// and "s", "1" and "hour"; 0 has no unit.
std::pair<std::string, std::string> timeText(double ms) {
  // Zero has to be caught first, as it would pass the next test and read "0 hours". Its empty unit
  // tells rangeText to use the unit of the other end.
  if (ms == 0) return {"0", ""};
  // Hours are tried before seconds because a whole number of hours is also a whole number of
  // seconds. So 7200000 gives "2" and "hours", 90000 gives "90" and "s", and 1500 stays "1500" and
  // "ms". The absolute value makes -3600000 read "-1 hour".
  if (std::fmod(ms, 3600000) == 0) return {kit::numberText(ms / 3600000), std::abs(ms) == 3600000 ? "hour" : "hours"};
  if (std::fmod(ms, 1000) == 0) return {kit::numberText(ms / 1000), "s"};
  return {kit::numberText(ms), "ms"};
}

// Copies the ends and the unit from the limit itself. It doesn't set `whole`, which is why limits
// on whole numbers, such as a note's lane, are written out field by field in the rows.
InputValue range(std::string what, const cl::Range& r, std::string note = {}, ReadmeTable table = ReadmeTable::None) {
  return {.what = std::move(what),
          .low = r.low,
          .high = r.high,
          .unit = r.unit,
          .note = std::move(note),
          .table = table};
}

// The unit "count" is a signal to rangeText, which then prints the high end alone: 20000 reads
// "20,000", with neither the low end nor ", whole". Note that the table comes before the note
// here, the other way round from range.
InputValue count(std::string what, double most, ReadmeTable table = ReadmeTable::None, std::string note = {}) {
  return {.what = std::move(what), .low = 0, .high = most, .unit = "count", .whole = true, .note = std::move(note),
          .table = table};
}

// The low end of 1 makes an empty name out of range. With 255 bytes the range reads "1 to 255
// bytes, whole", followed by the note.
InputValue nameOf(std::string what, double bytes, std::string note = {}) {
  return {.what = std::move(what), .low = 1, .high = bytes, .unit = "bytes", .whole = true, .note = std::move(note)};
}

// The save slot's scores, and each option that takes a number with the
// range of its row in the settings' table (anything else reads as its
// default).
std::vector<InputValue> saveSlotValues() {
  std::vector<InputValue> values = {count("score entries", double(Highscore::MAX_ENTRIES)),
                                    nameOf("a score's key", double(Highscore::MAX_KEY_BYTES))};
  using Kind = OptionRange::Kind;
  for (const BrelEngineData::Setting& setting : BrelEngineData::settings()) {
    const OptionRange& r = setting.range;
    // Settings of other kinds are left out, so a new kind with numeric ends has to be added to
    // this test before its options show in the inventory.
    if (r.kind != Kind::NUMBER && r.kind != Kind::WHOLE && r.kind != Kind::TRUTH) continue;
    // No unit is set, so an option from 1 to 10 of kind WHOLE reads "1 to 10, whole (else its
    // default)". A TRUTH option counts as whole as well.
    values.push_back({.what = std::string("the option `") + setting.key + "`",
                      .low = r.low,
                      .high = r.high,
                      .whole = r.kind != Kind::NUMBER,
                      .note = " (else its default)"});
  }
  return values;
}

// The order of the rows, and of the values in a row, is the order of the lines in the tables. A
// row joins the "bounds" table by having a `readmeFile`, a value joins one of the other two
// through its `table`. `sources` and `test` are plain text that the compiler can't check, so
// renaming a source file or a test means editing them here by hand.
std::vector<InputRow> makeInventory() {
  constexpr auto Numbers = ReadmeTable::Numbers;
  constexpr auto StepMania = ReadmeTable::StepMania;
  const double nameBytes = double(Paths::MAX_NAME);
  std::vector<InputRow> rows;
  // There is no `bound` text, so boundText gives just the byte limit of Input::Chart. Each value
  // but the song's name goes to the numbers table. The section's length and the lane take their
  // ends from the chart limits like the others, but are spelled out because they need `whole`.
  rows.push_back({
      .input = "a chart",
      .kind = Input::Chart,
      .sources = "src/game/chart/Song.cpp src/game/chart/SongData.cpp src/game/menus/LoadReplayState.cpp",
      .values =
          {
              range("tempo: the chart's, each section's tempo change, each `BPM Change` event, each `#BPMS` entry",
                    cl::kTempo, "", Numbers),
              range("the chart's scroll speed, a `Scroll Speed Change` event's factor", cl::kScrollSpeed, "", Numbers),
              {.what = "a section's length (`lengthInSteps`)",
               .low = cl::kSectionSteps.low,
               .high = cl::kSectionSteps.high,
               .unit = cl::kSectionSteps.unit,
               .whole = true,
               .table = Numbers},
              range("where a tempo change sits", cl::kChangeBeat, "; `#BPMS` entries in beat order", Numbers),
              range("a note's time", cl::kNoteTime, " (a note before 0 plays at 0)", Numbers),
              {.what = "a note's lane",
               .low = cl::kLane.low,
               .high = cl::kLane.high,
               .whole = true,
               .note = " (8 to 15: the notes of the other type)",
               .table = Numbers},
              range("a hold's length", cl::kHoldLength, "; a hold ends with the music at the latest", Numbers),
              count("notes of a chart", double(cl::kMaxNotes), Numbers),
              count("events of a chart", double(cl::kMaxEvents), Numbers),
              count("sections of a chart", double(cl::kMaxSections), Numbers),
              count("hold pieces the play screen makes (one per step a hold lasts)", double(cl::kMaxHoldPieces),
                    Numbers, " (more are left out, with one line)"),
              nameOf("the song's name (its folder)", nameBytes, " (no `/`, `\\`, `:`, `..` or control character)"),
              count("values of a chart's text (numbers, texts, lists, records)", double(cl::kMaxChartValues), Numbers),
          },
      .refusal = "a song-wide number out of range refuses the file with one line naming the file, the field and the "
                 "value; a note's leaves out the note (one line for all of them); the song is not played",
      .test = "ChartNumbersTest.EachNumberOfAChartIsHeldToItsRange, InputRangesTest, "
              "SongFileTest.AChartFileOfTheLargestSizeIsReadAndOneByteMoreIsRefused",
      .readmeFile = "a chart (`.json`)",
  });
  // The kind is SaveSlot because the autosave lives in the slot and falls under the slot's byte
  // limit, while its contents are held to the chart's counts. Without a `readmeFile` it gets no
  // line in the bounds table.
  rows.push_back({
      .input = "the chart editor's autosave (the save slot's \"autosave\")",
      .kind = Input::SaveSlot,
      .sources = "src/game/editor/ChartingState.cpp",
      .values = {count("notes, events and sections", double(cl::kMaxNotes), ReadmeTable::None,
                       " (the chart's counts and ranges)")},
      .refusal = "the autosave is not loaded, with one line; the editor goes on and the autosave is kept",
      .test = "ChartEditorTest",
  });
  // The offset limit is kept in milliseconds and the header gives seconds, hence the division by
  // 1000: an end of 10000 would show as 10 with the unit "s". The tempo and beat of a `#BPMS`
  // entry name no table here, because the chart's row already mentions those entries in its lines
  // of the numbers table.
  rows.push_back({
      .input = "a StepMania file's header",
      .kind = Input::StepMania,
      .sources = "src/game/chart/smTools/SMFile.cpp src/game/chart/smTools/SMHeader.cpp",
      .values =
          {
              {.what = "`#OFFSET`",
               .low = cl::kOffset.low / 1000,
               .high = cl::kOffset.high / 1000,
               .unit = "s",
               .note = " (missing or empty: 0); a note an offset moves before 0 plays at 0, with one line",
               .table = Numbers},
              range("a `#BPMS` entry's tempo", cl::kTempo),
              range("a `#BPMS` entry's beat", cl::kChangeBeat, "; in beat order (two at one beat: the later holds)"),
              count("`#BPMS` entries", double(cl::kMaxTempoChanges), Numbers),
              nameOf("`#TITLE`, the song's name", nameBytes, "; no control character: a name, never a path"),
              nameOf("`#MUSIC`, the music beside the file", nameBytes),
          },
      .refusal = "the file is refused with one line naming it, the field and the value; the song is left out of "
                 "the free-play list",
      .test = "ChartNumbersTest.AStepManiaHeadersNumbersAreHeldToTheirRanges, InputRangesTest, ReadBounds.*",
      .readmeFile = "a StepMania file (`.sm`)",
  });
  // This row supplies the whole stepmania table. Values with `words` are printed exactly as
  // written, since rangeText returns them before it looks at the ends, the unit or the note. The
  // converted chart is given the byte limit of Input::Chart, because it is a chart once it has
  // been made.
  rows.push_back({
      .input = "a StepMania file's notes",
      .kind = Input::StepMania,
      .sources = "src/game/chart/smTools/SMFile.cpp src/game/chart/smTools/SMMeasure.cpp",
      .values =
          {
              {.what = "a row of a `.sm` chart",
               .words = "exactly its columns: 4 for `dance-single`, 8 for `dance-double` (a `\\r` at the end aside)",
               .table = StepMania},
              count("a measure of a `.sm` chart", double(SMFile::MAX_ROWS_PER_MEASURE), StepMania,
                    " rows (192nd notes)"),
              count("the measures of a `.sm` chart", double(SMFile::maxMeasures()), StepMania,
                    ": as many as a chart has sections"),
              count("the notes of a `.sm` chart", double(cl::kMaxNotes), StepMania,
                    ": as many as a chart holds; a file refused is not read again while it is unchanged"),
              {.what = "the tempo list of a `.sm` file (`#BPMS`)",
               .words = "in beat order (two at one beat: the later holds)",
               .table = StepMania},
              {.what = "a `.sm` chart's converted chart",
               .words = bytesText(kit::inputBytes(Input::Chart)) + ", found while it is made: nothing is written past it",
               .table = StepMania},
          },
      .refusal = "the file is refused with one line naming it, the line and what is wrong; the song is left out "
                 "(one refused as it is converted, when it is first selected, has no chart until free play "
                 "opens again without it)",
      .test = "SMFileTest",
  });
  // The kind is Chart and not StepMania: what counts here is the size of the file that is written,
  // which has to stay within what a chart may be.
  rows.push_back({
      .input = "a StepMania song's converted chart (`converted.json`), written",
      .kind = Input::Chart,
      .sources = "src/game/chart/smTools/SMFile.cpp src/game/menus/FreeplayState.cpp",
      .refusal = "not written past the chart's bound, nor through any link (written inside the tree); refused, "
                 "the chart plays from memory, with one line",
      .test = "SMFileTest, FreeplayTest",
  });
  // The 255 is written out, unlike the other name limits in the inventory, which come from
  // constants, so a change to it has to be made here by hand.
  rows.push_back({
      .input = "a StepMania song folder's file names",
      .kind = Input::StepMania,
      .sources = "src/game/menus/FreeplayState.cpp",
      .values = {nameOf("a file name", 255, "; blanks become `_` (renamed in place, never over a file)")},
      .refusal = "a name that cannot be renamed is left, with one line",
      .test = "FreeplayTest",
  });
  // The same chart limit that the StepMania header row divides by 1000 is used undivided here,
  // because the file's name is itself in milliseconds. rangeText then picks hours, seconds or
  // milliseconds for each end if the limit's unit is "ms".
  rows.push_back({
      .input = "a song folder's offset file (`<ms>.offset`), its name read and one written",
      .kind = Input::OffsetFile,
      .sources = "src/game/play/PlayStateChart.cpp",
      .bound = "its name only: a number of milliseconds",
      .values = {range("a song folder's `<ms>.offset` file", cl::kOffset, "", Numbers)},
      .refusal = "an offset out of range or no number: the song plays without an offset, with one line; a link or "
                 "a pipe in its place is refused unopened, with one line; the empty one written never follows a "
                 "link",
      .test = "HostileSongFilesTest.WhatThePlayScreenLeavesInTheTreeNeverFollowsALink, HostileSongFilesTest",
  });
  // With no `bound` and no `values`, the row's limit is purely the byte limit of Input::Script.
  rows.push_back({
      .input = "the song's script (`modchart.lua`)",
      .kind = Input::Script,
      .sources = "src/game/lua/ModchartState.cpp",
      .refusal = "not run, in one message; the game goes back to the main menu",
      .test = "ModchartStateTest, HostileScriptTest",
      .readmeFile = "the song's script (`modchart.lua`)",
  });
  // ScriptLimits{} is built on the spot, so the number shown is the default limit; a script run
  // under other limits would not change it. The same goes for the name length in the next row.
  rows.push_back({
      .input = "a picture a song's script shows (`makeSprite`)",
      .kind = Input::ScriptPicture,
      .sources = "src/game/lua/ModchartState.cpp",
      .bound = "no more than its header's sides allow",
      .values = {{.what = "its pixels", .low = 1, .high = double(ScriptLimits{}.picturePixels),
                  .unit = "pixels", .whole = true}},
      .refusal = "the call fails with an error the log reports; the song plays on",
      .test = "HostileGameCallsTest, HostileScriptTest",
  });
  // There is no `kind`, as these values come from a running script and not from a file; boundText
  // therefore returns the `bound` text alone. The 1000 entries are a literal that no constant
  // keeps in step.
  rows.push_back({
      .input = "what a script passes to the game (names, property keys, tween ids, animation names, chunk names)",
      .sources = "src/game/lua/LuaClass.cpp src/game/lua/LuaObject.cpp src/game/lua/LuaCharacter.cpp "
                 "src/game/lua/LuaSandbox.cpp src/game/lua/ModchartState.cpp",
      .bound = "the script's limits (ScriptLimits) and the sandbox's inventory of library functions",
      .values = {nameOf("a name it passes", double(ScriptLimits{}.nameBytes), "; measured before it is copied"),
                 count("entries of a table it passes, walked", 1000)},
      .refusal = "the call fails with an error the log reports; the song plays on",
      .test = "HostileScriptTest, LuaSandboxTest, AbandonedScriptTest.NamesAreTakenAtTheirBoundAndRefusedOnePast, "
              "AbandonedScriptTest.AGameCallsWalkStopsAtItsEntryLimit",
  });
  // The words "no size bound" read correctly only while inputBytes gives 0 for Input::Sound: with
  // a real size, boundText would put it and " and " in front of them. The lowest and highest rates
  // appear twice, in the sentence and as a value, both from the decoder's constants so that they
  // can't drift apart.
  rows.push_back({
      .input = "music and sounds (`.ogg`)",
      .kind = Input::Sound,
      .sources = "src/platform/audio/Sound.cpp src/platform/audio/VorbisDecoder.cpp src/platform/audio/AudioData.cpp "
                 "src/platform/audio/SoundChannel.cpp src/game/shell/Caching.cpp",
      .bound = "no size bound (it is streamed); " + kit::numberText(kit::VorbisDecoder::kLowestRate) + " to " +
               kit::numberText(kit::VorbisDecoder::kHighestRate) + " Hz, mono or stereo",
      .values = {{.what = "its rate", .low = double(kit::VorbisDecoder::kLowestRate),
                  .high = double(kit::VorbisDecoder::kHighestRate), .unit = "Hz", .whole = true},
                 {.what = "its channels", .low = double(kit::VorbisDecoder::kFewestChannels),
                  .high = double(kit::VorbisDecoder::kMostChannels), .whole = true}},
      .refusal = "the sound is silent, with one line naming it; a song whose music is cut plays on in silence",
      .test = "VorbisDecoder, SoundLoad",
      .readmeFile = "the music (`.ogg`)",
  });
  // The constant is in milliseconds: the sentences divide it by 1000, while the value keeps it
  // whole and leaves the unit to timeText, so that 60000 would read "0 to 60 s". The "10 s" in the
  // two names is typed by hand and doesn't follow a constant.
  rows.push_back({
      .input = "a sound kept whole in memory (an effect, or music that says it lasts 10 s or less)",
      .kind = Input::Sound,
      .sources = "src/platform/audio/AudioData.cpp src/platform/audio/VorbisDecoder.cpp src/game/shell/Caching.cpp",
      .bound = kit::numberText(kit::AudioData::kMostDecodedMs / 1000) +
               " s of audio, whatever the file says: the rest is cut, with one line",
      .values = {{.what = "its decoded length", .low = 0, .high = kit::AudioData::kMostDecodedMs, .unit = "ms"}},
      .refusal = "the first " + kit::numberText(kit::AudioData::kMostDecodedMs / 1000) +
                 " s play, the rest is cut, with one line naming the file",
      .test = "SoundLoad.AWholeSoundStopsAtItsDecodedBound, CachingTest.MusicThatSaysItIsShortIsPreloadedOnlyToTheDecodedBound",
      .readmeFile = "a sound kept whole in memory (an effect, or music that says it lasts 10 s or less)",
  });
  // The `bound` text is a continuation: boundText sets the byte limit of Input::Video and " and "
  // before it, so it has to begin in a way that reads on from a size.
  rows.push_back({
      .input = "a video (the cut-scenes the game names, a script's background video)",
      .kind = Input::Video,
      .sources = "src/platform/video/VideoPlayer.cpp src/platform/video/VideoLocation.cpp "
                 "src/game/shell/MP4Handler.cpp src/game/shell/WebmHandler.cpp",
      .bound = "opened through no link, its size checked on the descriptor the video decoder is handed",
      .refusal = "a missing file, a link, a folder, a pipe or a device in its place, or a file over "
                 "its bound is not played, with one line naming it: a cut-scene is skipped as when it is missing, "
                 "and the game goes on",
      .test = "MP4HandlerTest, WebmHandlerTest, VideoPlayerTest, "
              "RegularFile.TheStoreHandsOnADescriptorOnlyForAPlainFileOfTheTreeWithinItsBound",
      .readmeFile = "a video (a cut-scene, a background video)",
  });
  // The cast comes before the minus sign, so the negative end is worked out in floating point and
  // can't wrap if the constant is unsigned. The refusal texts of this row and the next spell out
  // 16384 instead of using kMaxPictureSide, so both need editing if that constant changes.
  rows.push_back({
      .input = "a Sparrow atlas description (`.xml`)",
      .kind = Input::Atlas,
      .sources = "src/pxe/graphics/frames/PxAtlasReaders.cpp",
      .bound = grouped(double(pxe::PxAtlasFrames::MAX_FRAMES)) + " frames; a frame of negative size, wholly outside its picture or past " +
               kit::numberText(kit::BitmapData::kMaxPictureSide) + " is left out, with one line",
      .values = {count("frames", double(pxe::PxAtlasFrames::MAX_FRAMES)),
                 {.what = "a frame's position and size",
                  .low = -double(kit::BitmapData::kMaxPictureSide),
                  .high = double(kit::BitmapData::kMaxPictureSide),
                  .unit = "pixels"}},
      .refusal = "a frame of negative size, wholly outside its picture or past 16384 is left out, the others kept, one "
                 "line naming the file; over the frames' bound the file is refused whole",
      .test = "AtlasReaders.*",
      .readmeFile = "an atlas description (`.xml`, `.txt`)",
  });
  // Has the same limits as the row before and no `readmeFile`, because that row's README name
  // already covers `.txt` as well as `.xml`.
  rows.push_back({
      .input = "a packer atlas description (`.txt`)",
      .kind = Input::Atlas,
      .sources = "src/pxe/graphics/frames/PxAtlasReaders.cpp",
      .bound = grouped(double(pxe::PxAtlasFrames::MAX_FRAMES)) + " frames",
      .values = {count("frames", double(pxe::PxAtlasFrames::MAX_FRAMES)),
                 {.what = "a frame's position and size",
                  .low = -double(kit::BitmapData::kMaxPictureSide),
                  .high = double(kit::BitmapData::kMaxPictureSide),
                  .unit = "pixels"}},
      .refusal = "a frame of negative size, wholly outside its picture or past 16384 is left out, the others kept, one "
                 "line naming the file; over the frames' bound the file is refused whole",
      .test = "AtlasReaders.*, OffsetFileTest.*",
  });
  // The millions are rounded down so that the sentence never promises more than is allowed: a
  // limit of 67108864 pixels would read "67 million". The value below it keeps the exact number.
  rows.push_back({
      .input = "a picture of the tree (`.png`)",
      .kind = Input::Picture,
      .sources = "src/pxe/graphics/PxGraphic.cpp src/platform/gfx/BitmapData.cpp src/platform/gfx/PngDecoder.cpp",
      .bound = kit::numberText(kit::BitmapData::kMaxPictureSide) + " pixels a side, " +
               kit::numberText(std::floor(double(kit::BitmapData::kMaxPicturePixels) / 1e6)) +
               " million pixels in all",
      .values = {{.what = "a side", .low = 1, .high = double(kit::BitmapData::kMaxPictureSide), .unit = "pixels",
                  .whole = true},
                 {.what = "its pixels", .low = 1, .high = double(kit::BitmapData::kMaxPicturePixels), .unit = "pixels",
                  .whole = true}},
      .refusal = "the picture is not drawn, with one line naming it; the sprite shows nothing",
      .test = "BitmapData",
      .readmeFile = "a picture (`.png`)",
  });
  // The limit is the byte size of Input::EngineFile alone. These files have a kind of their own,
  // so their limit can differ from that of the game's pictures.
  rows.push_back({
      .input = "the engine's own pictures and files (`pxe/`)",
      .kind = Input::EngineFile,
      .sources = "src/pxe/system/PxEmbeddedGraphics.cpp",
      .refusal = "the picture is drawn blank (one transparent pixel), a file reads as empty, with one line",
      .test = "ReadBounds.*, DebugIcons",
  });
  // Being held once is a promise about memory and not a number, so it stands in `bound` after the
  // byte limit and adds no value.
  rows.push_back({
      .input = "a font",
      .kind = Input::Font,
      .sources = "src/platform/text/FontRegistry.cpp",
      .bound = "read and held once in the process however many libraries, ids and names give it",
      .refusal = "the font is not registered, with one line; text is drawn in the default font",
      .test = "ReadBounds.*, FontAssets, "
              "AssetLibraries.AFontFileListedByManyLibrariesIsReadOnceAndEveryNameDrawsWithIt",
      .readmeFile = "a font",
  });
  // Two different outcomes share this row: a bad manifest is refused whole, while too many aliases
  // only lose the surplus names. The alias limit comes from one constant in both the sentence and
  // the value.
  rows.push_back({
      .input = "a library manifest (`manifest/*.json`)",
      .kind = Input::Manifest,
      .sources = "src/platform/assets/AssetLibraries.cpp src/game/shell/LoadingState.cpp",
      .bound = kit::numberText(double(kit::AssetLibrary::MAX_FONT_ALIASES)) +
               " aliases of one font file (more are left out, with one line)",
      .values = {nameOf("a library's or an asset's name", nameBytes),
                 count("aliases of one font file", double(kit::AssetLibrary::MAX_FONT_ALIASES))},
      .refusal = "the manifest is refused whole with one line; its library is missing and its assets are not found; "
                 "a font's names past its aliases are left out, with one line naming the manifest",
      .test = "AssetLibraries.LoadsRegisteredManifestsAndReportsBadOnesInOneLine, "
              "AssetLibraries.AFontIsReadOnceForAllItsNamesAndTakesABoundedCountOfAliases, ReadBounds.*",
      .readmeFile = "a library manifest",
  });
  // The values are gathered from the settings table when the inventory is built, so a new numeric
  // option shows up without an edit here.
  rows.push_back({
      .input = "the save slot",
      .kind = Input::SaveSlot,
      .sources = "src/platform/storage/SharedObject.cpp src/game/settings/BrelEngineData.cpp "
                 "src/game/chart/Highscore.cpp src/game/settings/SaveSlotData.cpp",
      .values = saveSlotValues(),
      .refusal = "a slot over its bound or not JSON is kept aside whole as `<slot>.json.damaged-<n>` and the slot "
                 "starts empty, with one line; an option out of range reads as its default",
      .test = "SharedObject, OptionRangeTest, HighscoreTest, InputRangesTest",
      .readmeFile = "a save slot",
  });
  // The safe frames are written out field by field because they are whole and have no unit, which
  // range can't express. The two counts are kept apart because judged entries and key presses have
  // separate limits.
  rows.push_back({
      .input = "a replay",
      .kind = Input::Replay,
      .sources = "src/game/chart/Replay.cpp src/game/chart/ReplayData.cpp src/game/menus/TitleState.cpp",
      .values = {count("its entries (`songNotes`, `songJudgements`)", double(replaylimits::kMaxJudged),
                       ReadmeTable::None, " (the chart's notes and hold pieces, and the presses)"),
                 count("its key presses (`anaArray`)", double(replaylimits::kMaxPresses)),
                 {.what = "its safe frames (`sf`)", .low = replaylimits::kSafeFrames.low,
                  .high = replaylimits::kSafeFrames.high, .whole = true},
                 nameOf("its song's name", nameBytes)},
      .refusal = "the replay is not played, with one line naming it; the menu goes on",
      .test = "ReplayTest, ReadBounds.*, InputRangesTest",
      .readmeFile = "a replay",
  });
  // Shares the kind, and so the byte limit, with the replay row. Two counts apply in turn: the
  // first limits how many folder entries are looked at, the second how many of those are listed,
  // so the second can't be reached if fewer readable entries were looked at.
  rows.push_back({
      .input = "the replay menu: the replay folder's names, and a StepMania replay's converted chart",
      .kind = Input::Replay,
      .sources = "src/game/menus/LoadReplayState.cpp",
      .bound = "the replay folder's first " + grouped(double(LoadReplayState::kMaxEntries)) +
               " entries looked at and the newest " + grouped(double(LoadReplayState::kMaxListed)) +
               " of them listed, each header read once (one line says what is left out)",
      .values = {count("entries of the replay folder looked at", double(LoadReplayState::kMaxEntries)),
                 count("replays listed", double(LoadReplayState::kMaxListed))},
      .refusal = "a replay that cannot be read is listed and refused when chosen, with one line; the entries "
                 "past a bound are left out, with one line",
      .test = "LoadReplayTest, StepManiaReplayTest",
      .readmeFile = "the replay menu",
  });
  // Stands for text lists in general. Its README name already mentions the title's intro text,
  // which is why the intro's own row further down has no `readmeFile`.
  rows.push_back({
      .input = "a text list (the free-play song list, week and character lists, ...)",
      .kind = Input::TextList,
      .sources = "src/game/shell/CoolUtil.cpp",
      .refusal = "read as an empty list, with one line",
      .test = "ReadBounds.*",
      .readmeFile = "a text list (the title's intro text, ...)",
  });
  // The songs are counted together with the StepMania songs, so this limit is on the finished list
  // and comes on top of the byte limit of the text file.
  rows.push_back({
      .input = "the free-play song list",
      .kind = Input::TextList,
      .sources = "src/game/menus/FreeplayState.cpp",
      .bound = grouped(double(FreeplayState::kMaxSongs)) +
               " songs listed, with the StepMania songs (one line says where it stopped)",
      .values = {count("songs listed", double(FreeplayState::kMaxSongs))},
      .refusal = "the songs past the bound are left out, with one line naming where it stopped",
      .test = "FreeplayTest.TheListStopsAtItsBoundOfSongsWithOneLine",
      .readmeFile = "the free-play song list",
  });
  // Without a `kind` there is no byte limit to print: the number of characters is the whole bound.
  rows.push_back({
      .input = "a line of menu text (a song title, an intro line)",
      .sources = "src/game/menus/Alphabet.cpp",
      .bound = kit::numberText(double(Alphabet::kMaxCharacters)) + " characters shown, the rest cut with one line",
      .values = {count("characters shown", double(Alphabet::kMaxCharacters))},
      .refusal = "the line is cut at its bound, with one line",
      .test = "AlphabetTest.ALineShowsAtMostItsBoundOfCharactersAndSaysSoOnceWhenCut",
      .readmeFile = "a line of menu text (a song title, an intro line)",
  });
  // Kept apart from the general text list because the refusal looks different to the player: the
  // intro simply goes without these lines.
  rows.push_back({
      .input = "the title's intro text",
      .kind = Input::TextList,
      .sources = "src/game/menus/TitleState.cpp",
      .refusal = "the intro shows no lines from it, with one line",
      .test = "ReadBounds.*",
  });
  // The messages come over a socket and not from a file, so there is no `kind` and the sentence
  // has to name its three limits itself: the length of a message, the messages per servicing and
  // the unsent answers. The values repeat them from the same constants.
  rows.push_back({
      .input = "the desktop chat client's messages (activity reports), over its local socket",
      .sources = "src/platform/presence/Presence.cpp",
      .bound = kit::numberText(double(kit::Presence::kMaxMessageBytes)) +
               " bytes a message, refused on its header: nothing past a message's header is taken in before its "
               "length is checked; " +
               kit::numberText(kit::Presence::kMaxMessagesPerServicing) +
               " messages taken in a servicing, the rest left in the socket for the next; " +
               bytesText(kit::Presence::kMaxUnsentBytes) + " of answers waiting to be sent",
      .values = {{.what = "a message's length", .low = 0, .high = double(kit::Presence::kMaxMessageBytes),
                  .unit = "bytes", .whole = true},
                 count("messages taken in one servicing", kit::Presence::kMaxMessagesPerServicing),
                 {.what = "bytes waiting to be sent", .low = 0, .high = double(kit::Presence::kMaxUnsentBytes),
                  .unit = "bytes", .whole = true}},
      .refusal = "an oversized message drops the connection, with one line, and the next servicing connects again; "
                 "so does a chat client that lets more than the bound of answers wait unread; a broken message "
                 "drops it too; the game goes on without it",
      .test = "PresenceTest",
  });
  // Something the game writes rather than reads, listed for its refusal: no `kind`, no values and
  // no README line.
  rows.push_back({
      .input = "a chart saved by the editor, written where the player chose",
      .sources = "src/platform/app/FileReference.cpp",
      .bound = "what the editor made: a chart within the chart's bounds",
      .refusal = "never written over a file without asking; a failed write says why, and nothing is lost",
      .test = "FileReferenceTest",
  });
  return rows;
}

}  // namespace

std::string InputValue::rangeText() const {
  if (!words.empty()) return words;
  // For a count the low end of 0 and `whole` go without saying, so neither is printed.
  if (unit == "count") return grouped(high) + note;
  std::string text;
  if (unit == "ms") {
    auto [lowNumber, lowUnit] = timeText(low);
    auto [highNumber, highUnit] = timeText(high);
    // A unit that both ends share is written once: -10000 and 10000 give "-10 to 10 s", and 0 with
    // 3600000 gives "0 to 1 hour". Ends that differ keep their own, as in "1 s to 1 hour" for 1000
    // and 3600000.
    if (lowUnit.empty() || lowUnit == highUnit)
      text = lowNumber + " to " + highNumber + " " + highUnit;
    else
      text = lowNumber + " " + lowUnit + " to " + highNumber + " " + highUnit;
  } else {
    text = kit::numberText(low) + " to " + kit::numberText(high) + (unit.empty() ? "" : " " + unit);
  }
  // Nothing is put between the range and the note, so a note has to bring its own space or
  // punctuation, as " (..." and "; ..." do in the rows.
  return text + (whole ? ", whole" : "") + note;
}

std::string InputRow::boundText() const {
  // An absent `kind` and a kind without a byte limit both end up as 0 and are treated alike: the
  // `bound` text is then the whole answer, which may be empty. Otherwise 4 MB with the text "20
  // frames" gives "4 MB and 20 frames".
  const size_t bytes = kind ? kit::inputBytes(*kind) : 0;
  if (bytes == 0) return bound;
  return bytesText(bytes) + (bound.empty() ? "" : " and " + bound);
}

std::span<const InputRow> inputInventory() {
  // Built on the first call and kept until the program ends, so the returned view stays valid
  // between calls. C++ makes this first construction safe when several threads arrive together.
  static const std::vector<InputRow> rows = makeInventory();
  return rows;
}

namespace {
// These names are compared as text in inventoryTable, so a new table needs an entry here and a
// branch there.
constexpr const char* kTableNames[] = {"bounds", "stepmania", "numbers"};
// Has to match the README's closing line character for character, or withInventoryTables won't
// find where a table ends.
constexpr const char* kEndMarker = "<!-- end of inventory table -->";
}  // namespace

std::span<const char* const> inventoryTableNames() { return kTableNames; }

// Returns a complete Markdown table ending in a line break, so that the end marker after it stays
// on a line of its own. An unknown name gives an empty text, which withInventoryTables takes as
// the sign to leave the old contents alone.
std::string inventoryTable(const std::string& name) {
  std::string out;
  // The cells are not escaped, so a `|` in a row's text would split its cell in the rendered
  // table.
  auto line = [&](const std::string& a, const std::string& b) { out += "| " + a + " | " + b + " |\n"; };
  if (name == "bounds") {
    line("file", "bound");
    out += "|---|---|\n";
    // One line for each row that has a README name; the others exist in the inventory alone.
    for (const InputRow& row : inputInventory())
      if (!row.readmeFile.empty()) line(row.readmeFile, row.boundText());
  } else if (name == "stepmania" || name == "numbers") {
    const ReadmeTable table = name == "stepmania" ? ReadmeTable::StepMania : ReadmeTable::Numbers;
    line(name == "stepmania" ? "file" : "number", name == "stepmania" ? "limit" : "range");
    out += "|---|---|\n";
    // Here the unit is the value and not the row: a row can give several lines or none, and the
    // values tagged for this table keep their inventory order.
    for (const InputRow& row : inputInventory())
      for (const InputValue& value : row.values)
        if (value.table == table) line(value.what, value.rangeText());
  }
  return out;
}

std::string withInventoryTables(const std::string& readme) {
  std::string out;
  size_t at = 0;
  const std::string open = "<!-- inventory: ";
  while (true) {
    // Each search starts where the one before succeeded, and a miss is passed down the chain, so
    // the single test below covers all four. Every opening marker needs its own end marker,
    // because the search takes the next one it meets, even if that belongs to a later table.
    const size_t marker = readme.find(open, at);
    const size_t nameEnd = marker == std::string::npos ? marker : readme.find(" -->", marker);
    const size_t bodyStart = nameEnd == std::string::npos ? nameEnd : readme.find('\n', nameEnd);
    const size_t end = bodyStart == std::string::npos ? bodyStart : readme.find(kEndMarker, bodyStart);
    if (end == std::string::npos) break;
    const std::string name = readme.substr(marker + open.size(), nameEnd - marker - open.size());
    // Copies up to and including the line break after the opening marker, so the markers survive
    // and the same text can be filled in again later.
    out += readme.substr(at, bodyStart + 1 - at);
    const std::string table = inventoryTable(name);
    // A table name that isn't known keeps what stood between the markers.
    out += table.empty() ? readme.substr(bodyStart + 1, end - bodyStart - 1) : table;
    // Goes on at the end marker and not after it, so that the marker is copied with the following
    // stretch of text.
    at = end;
  }
  // Adds the rest after the last filled table; with no marker at all `at` is still 0 and the text
  // comes back unchanged.
  return out + readme.substr(at);
}

}  // namespace game
