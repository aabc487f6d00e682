#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pxe {
class PxState;
}

namespace game {

// What every screen that starts a song shares: filling the play screen's
// statics for a playlist and reading its first chart, and making the play
// screen itself.
class SongLaunch {
 public:
  SongLaunch() = delete;

  // The message a chart that cannot be read shows; the screen stays usable.
  static constexpr const char* LOAD_FAILED = "Failed to load the song! Does the JSON exist?";

  // Sets the playlist, difficulty, story flag and a normal playback rate,
  // clears the judgement counts and the run totals, and reads the chart
  // `chartName` from `folder` into PlayState::SONG. A chart that cannot be
  // read shows the alert and gives false; the statics then hold no chart.
  static bool prepare(const std::vector<std::string>& playlist, int difficulty, bool storyMode,
                      const std::string& chartName, const std::string& folder);

  // A new play screen; `playScreenFactory`, when set, makes it instead.
  static std::shared_ptr<pxe::PxState> newPlayState();
  static inline std::function<std::shared_ptr<pxe::PxState>()> playScreenFactory;

  // Through the loading gate (week library, music stopped) to a new play
  // screen whose song end returns to the main menu; without a play screen
  // the alert says so and a fresh main menu opens.
  static void switchToPlayState();
};

}  // namespace game
