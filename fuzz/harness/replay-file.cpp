// A replay file as the replay menu and the replay loader read it: its
// header streamed from the file, then the whole record. A record read must
// be written and read back, and its header read from what was written.
#include <cstdlib>

#include "../FuzzSupport.h"
#include "game/chart/Replay.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path f = fuzz::scratch() / "replays";
    std::filesystem::create_directories(f);
    game::Replay::setFolder(f);
    return f;
  }();
  fuzz::writeFile(folder / "input.brelReplay", data, size);
  game::Replay::LoadHeader("input.brelReplay");
  auto replay = game::Replay::LoadReplay("input.brelReplay");
  if (replay) {
    const std::string text = replay->replay.toText();
    fuzz::writeFile(folder / "again.brelReplay", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    auto again = game::Replay::LoadReplay("again.brelReplay");
    auto header = game::Replay::LoadHeader("again.brelReplay");
    // What the game writes, it must read, the same.
    if (!again || !header || again->replay != replay->replay || header->songName != replay->replay.songName)
      std::abort();
  }
  return 0;
}
