#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

// The chat client's presence record; empty texts and zero numbers are
// "not given".
struct PresenceRecord {
  std::string state;
  std::string details;
  int64_t startTimestamp = 0;  // seconds since 1970-01-01 UTC
  int64_t endTimestamp = 0;
  std::string largeImageKey;
  std::string largeImageText;
  std::string smallImageKey;
  std::string smallImageText;
  std::string partyID;
  int partySize = 0;
  int partyMax = 0;
  std::string matchSecret;
  std::string joinSecret;
  std::string spectateSecret;
  int instance = 0;

  bool operator==(const PresenceRecord&) const = default;
};

struct PresenceHandlers {
  std::function<void()> onReady;
  std::function<void(int code, const std::string& message)> onError;
  std::function<void(int code, const std::string& message)> onDisconnected;
};

// Activity reporting to a chat client. No chat library is available on this
// platform, so this one talks to nobody: it behaves as a client that
// connects at once (the first runCallbacks after start calls onReady),
// keeps the last presence it was given and records every call, so that the
// game's use of it can be checked. It writes nothing outside the process
// (no URL-protocol registration).
//
// Thread-safe: one thread services callbacks while another updates.
class Presence {
 public:
  enum class Call { Start, RunCallbacks, Update, Shutdown };

  static void start(const std::string& applicationId, PresenceHandlers handlers);
  // Runs the pending handlers on the calling thread.
  static void runCallbacks();
  static void update(const PresenceRecord& presence);
  static void shutdown();

  static bool started();
  static std::string applicationId();
  // The presence last given since start; an empty record when none.
  static PresenceRecord current();
  static std::vector<Call> calls();
  static std::vector<PresenceRecord> updates();
  // Forgets everything (tests).
  static void reset();
};

}  // namespace kit
