#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/chart/SongData.h"
#include "game/chart/TimingStruct.h"

namespace game {

// Which section of a chart holds a song time, for a lookup every frame.
// A section spans its start and end times as the tempo segments map them
// (each taken to its beat and back); the first section in list order whose
// span holds the time is the one found. The spans are worked out once, and
// again only when the chart's section list, the section times or the tempo
// segments change; a lookup then takes logarithmic time, however the spans
// lie.
class SectionLookup {
 public:
  // The section of `song` whose span holds `ms`; none when no span does.
  std::optional<SectionData> at(const SongData& song, double ms);
  // The sections of `song` in list order (its sections()), kept between
  // calls while the list stays the same.
  const std::vector<SectionData>& sections(const SongData& song);

 private:
  void refresh(const SongData& song);
  bool stale(const SongData& song) const;

  // What the spans were worked out from. The list is held, so that another
  // list cannot come to sit at its address.
  std::shared_ptr<kit::ValueArray> list_;
  size_t listSize_ = 0;
  uint64_t timingChanges_ = 0, sectionTimeChanges_ = 0;
  bool built_ = false;

  std::vector<SectionData> sections_;
  std::unique_ptr<FirstSpanIndex> spans_;
};

}  // namespace game
