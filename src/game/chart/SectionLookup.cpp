/*
 * Keeps a chart's sections and their time spans, and answers lookups from them. sections() and
 * at() both go through refresh(), which rebuilds only when stale() finds the list or a change
 * counter different from what the last rebuild noted.
 */
#include "game/chart/SectionLookup.h"

#include "game/chart/TimingStruct.h"

namespace game {

bool SectionLookup::stale(const SongData& song) const {
  const auto list = song.get("notes").asArray();
  // built_ matters for a song without a section list, which would otherwise match the initial null
  // list_ and size 0. The size catches entries added to or removed from the same list in place.
  return !built_ || list != list_ || (list ? list->size() : 0) != listSize_ ||
         TimingStruct::changes() != timingChanges_ || SongData::sectionTimeChanges() != sectionTimeChanges_;
}

void SectionLookup::refresh(const SongData& song) {
  if (!stale(song)) return;
  list_ = song.get("notes").asArray();
  listSize_ = list_ ? list_->size() : 0;
  timingChanges_ = TimingStruct::changes();
  sectionTimeChanges_ = SongData::sectionTimeChanges();
  built_ = true;

  sections_ = song.sections();
  std::vector<FirstSpanIndex::Span> spans;
  spans.reserve(sections_.size());
  const TimingLookup timing;
  for (const SectionData& section : sections_) {
    // The last section's endless end lies in no segment: its span maps to
    // a point before the song and holds no time.
    const double start = timing.timeFromBeat(timing.beatFromTime(section.startTime()));
    const double end = timing.timeFromBeat(timing.beatFromTime(section.endTime()));
    // Each section gets a span, even an empty one, so a span's index is also its section's index
    // in at().
    spans.push_back({start, end, false});
  }
  spans_ = std::make_unique<FirstSpanIndex>(spans);
}

// The returned reference shows new contents after a rebuild, for instance once another song is
// asked for.
const std::vector<SectionData>& SectionLookup::sections(const SongData& song) {
  refresh(song);
  return sections_;
}

std::optional<SectionData> SectionLookup::at(const SongData& song, double ms) {
  refresh(song);
  const int64_t i = spans_ ? spans_->first(ms) : -1;
  if (i < 0) return std::nullopt;
  return sections_[static_cast<size_t>(i)];
}

}  // namespace game
