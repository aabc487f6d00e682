#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace game {

// Reports what the player is doing to the chat client. A presence thread
// starts the client and services its callbacks every two seconds; screens
// call changePresence when the activity changes; the document root shuts it
// down when the application exits.
class DiscordClient {
 public:
  DiscordClient() = delete;

  // The chat client's id of this application (a setting of the build).
  static constexpr const char* CLIENT_ID = "814588678700924999";
  static constexpr std::chrono::milliseconds SERVICE_INTERVAL{2000};
  // The wait between servicings; set before initialize (tests shorten it to
  // see reconnection, or lengthen it to see shutdown end the wait).
  static std::chrono::milliseconds serviceInterval;

  // Starts the presence thread and returns at once; a second call while it
  // runs does nothing.
  static void initialize();
  // Stops the presence thread (waking it from its wait) and joins it, then
  // shuts the client down. Safe to call more than once or without start.
  static void shutdown();
  static bool running();
  // How many servicings the thread has done; once it has done one, it is
  // waiting for the next.
  static int servicings();

  static void onReady();
  static void onError(int code, const std::string& message) {}
  static void onDisconnected(int code, const std::string& message) {}

  // With hasStartTimestamp the start is now; a positive endTimestamp is a
  // length in milliseconds counted from that start. Both go out in whole
  // seconds, cut toward zero.
  static void changePresence(const std::string& details, const std::optional<std::string>& state,
                             const std::optional<std::string>& smallImageKey = std::nullopt,
                             bool hasStartTimestamp = false, std::optional<double> endTimestamp = std::nullopt);

  // Milliseconds since 1970-01-01 UTC; tests set their own clock.
  static std::function<double()> clock;
};

// What is left of a scoreboard login: nothing ever logs in, so the
// scoreboard and medal calls it guards never happen.
class OnlineScores {
 public:
  OnlineScores() = delete;
  static inline bool isLoggedIn = false;
};

}  // namespace game
