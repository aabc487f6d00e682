#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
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

// Activity reporting to the desktop chat client over its local socket
// ("discord-ipc-0" to "-9" in the runtime folder: $XDG_RUNTIME_DIR, else
// $TMPDIR, $TMP, $TEMP, else /tmp). Every message is a frame: a
// little-endian 32-bit opcode and payload length, then JSON. The client
// first sends a handshake with the application id; the chat client answers
// with a READY dispatch; presences go out as SET_ACTIVITY commands.
//
// Nothing here blocks or waits for the chat client, and nothing is written
// outside the socket (no URL-protocol registration). All connection work
// happens in runCallbacks: with no chat client listening it fails quietly
// and tries again at the next call, so the servicing loop is the retry loop.
// A presence given before the chat client is ready, or while it is not
// reading, is kept (the latest one) and sent once it can be.
//
// Thread-safe: one thread services callbacks while another updates. The
// handlers run on the thread of runCallbacks, outside every lock.
class Presence {
 public:
  // Far more than any answer of the chat client; a longer message is
  // garbage, refused on its header (with a line), and the connection made
  // again.
  static constexpr uint32_t kMaxMessageBytes = 64 * 1024;
  // Messages taken in by one servicing. The chat client sends a few in a
  // session (its answer to the handshake, an error now and then, pings);
  // what comes past this waits in the socket for the next servicing, so a
  // client that floods the socket cannot hold the servicing thread.
  static constexpr int kMaxMessagesPerServicing = 32;
  // Bytes waiting to be sent that the socket has not taken: the handshake,
  // a presence and the answers to pings. Room for several answers to the
  // largest ping; a chat client that lets more pile up is not reading what
  // it is sent, and is dropped (with a line) and connected to again.
  static constexpr size_t kMaxUnsentBytes = 256 * 1024;

  static void start(const std::string& applicationId, PresenceHandlers handlers);
  // Connects when not connected, reads what the chat client sent, sends
  // what is waiting, then runs the handlers for what was read.
  static void runCallbacks();
  static void update(const PresenceRecord& presence);
  // Closes the connection; handlers are dropped without being called.
  static void shutdown();

  static bool started();
  // Connected and the chat client has answered the handshake.
  static bool ready();
  static std::string applicationId();
  // The presence last given since start; an empty record when none.
  static PresenceRecord current();
  // Closes any connection and forgets everything (tests).
  static void reset();
  // Bytes waiting to be sent that the socket has not taken yet (tests).
  static size_t unsentBytes();

  // The folder searched for the chat client's socket.
  static std::filesystem::path socketFolder();
  // The SET_ACTIVITY command for a record, as sent (nonce and process id
  // given): texts and numbers that are not given are left out.
  static std::string activityCommand(const PresenceRecord& presence, int64_t processId, int64_t nonce);
};

}  // namespace kit
