// A text list ("data/*.txt", a character's offsets file): split into lines,
// each line read as an offsets entry, and its first field checked as the
// song name of a free-play list entry.
#include "../FuzzSupport.h"
#include "game/play/Character.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/Paths.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  for (const std::string& line : game::CoolUtil::splitLines(fuzz::text(data, size))) {
    game::Paths::nameProblem(game::Paths::songFolder(line.substr(0, line.find(':'))));
    size_t begin = 0;
    for (size_t blank; (blank = line.find(' ', begin)) != std::string::npos; begin = blank + 1)
      game::parseOffsetNumber(line.substr(begin, blank - begin));
    game::parseOffsetNumber(line.substr(begin));
  }
  return 0;
}
