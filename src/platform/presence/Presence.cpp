/*
 * Reports a presence record to a chat client on the same machine over a non-blocking Unix socket.
 * One shared State, guarded by its mutex, holds the connection, the bytes waiting in both
 * directions and the events read. runCallbacks drives it: it connects and queues the handshake,
 * flushes, receives, sends the pending presence, then runs the handlers once the lock is released.
 * update stores a record and sends it at once if the connection can take it. A failed connection
 * is cleared by drop, so the next runCallbacks connects anew. start must come first, since both
 * calls return early without it.
 */
#include "platform/presence/Presence.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace kit {
namespace {

using json = nlohmann::json;

enum Opcode : uint32_t { Handshake = 0, Frame = 1, Close = 2, Ping = 3, Pong = 4 };

constexpr int kSocketSlots = 10;

// What was read, to be handed to the handlers outside the lock.
struct PresenceEvent {
  enum Kind { Ready, Error, Disconnected } kind;
  // Ready leaves code and message at these defaults.
  int code = 0;
  std::string message{};
};

// Functions taking a State& expect the caller to hold the mutex and never lock it themselves. The
// mutex is not recursive, so they must not call a Presence method that locks; socketFolder and
// activityCommand touch no state and can be called.
struct State {
  std::mutex mutex;
  bool started = false;
  std::string applicationId;
  PresenceHandlers handlers;
  PresenceRecord current;

  // -1 means no connection; ready is then false and both buffers are empty.
  int fd = -1;
  bool ready = false;
  std::string inbox;
  // After a partial send this starts in the middle of a frame, so it may be appended to but only
  // overwritten when empty.
  std::string outbox;
  // The latest presence not yet sent.
  std::optional<PresenceRecord> pending;
  // Incremented before use, so the first command carries 1; it keeps counting across reconnections
  // and only reset sets it back.
  int64_t nonce = 0;
  std::vector<PresenceEvent> events;
};

State& state() {
  static State s;
  return s;
}

// Both header numbers are written lowest byte first whatever the machine's byte order. Opcode 1
// with a 300-byte payload (0x12C) gives 01 00 00 00 2C 01 00 00, then the payload.
std::string frame(uint32_t opcode, const std::string& payload) {
  std::string out(8, '\0');
  const uint32_t length = static_cast<uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<char>((opcode >> (8 * i)) & 0xFF);
    out[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  }
  return out + payload;
}

// Goes from the highest byte down: 2C 01 00 00 becomes 0x12C, 300. The unsigned cast keeps bytes
// above 0x7F from being sign-extended into the upper bits. The caller makes sure that four bytes
// exist from `at`.
uint32_t readLittleEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Ends the connection; the disconnect handler hears of it at the next servicing.
void drop(State& s, int code, const std::string& message) {
  // A second drop of the same connection does nothing, so each lost connection yields one
  // Disconnected event.
  if (s.fd < 0) return;
  ::close(s.fd);
  s.fd = -1;
  s.ready = false;
  // Half a frame left in either buffer would shift the framing of the next connection. The pending
  // presence is kept and goes out after the next handshake.
  s.inbox.clear();
  s.outbox.clear();
  s.events.push_back({PresenceEvent::Disconnected, code, message});
}

// The first slot with a chat client listening; -1 when none is (no message:
// a machine without the chat client is the normal case).
int connectToChatClient() {
  const std::filesystem::path folder = Presence::socketFolder();
  for (int slot = 0; slot < kSocketSlots; ++slot) {
    const std::string path = (folder / ("discord-ipc-" + std::to_string(slot))).string();
    sockaddr_un address{};
    // The path must fit with its terminating zero. Slot numbers have one digit, so all the paths
    // are equally long and trying further slots would not help.
    if (path.size() >= sizeof(address.sun_path)) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return fd;
    ::close(fd);
  }
  return -1;
}

// Sends what the socket takes now; the rest waits for the next call.
void flush(State& s) {
  while (s.fd >= 0 && !s.outbox.empty()) {
    // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE, which by default ends
    // the process; here it comes back as an error and leads to drop.
    const ssize_t n = ::send(s.fd, s.outbox.data(), s.outbox.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      s.outbox.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      drop(s, errno, std::strerror(errno));
    }
  }
}

// One presence at a time: a newer one replaces a pending one rather than
// queueing behind it while the chat client is not reading.
void sendPending(State& s) {
  // Waiting for an empty outbox keeps the record replaceable: once framed into the outbox, a newer
  // update can no longer take its place.
  if (s.fd < 0 || !s.ready || !s.pending || !s.outbox.empty()) return;
  s.outbox = frame(Frame, Presence::activityCommand(*s.pending, ::getpid(), ++s.nonce));
  s.pending.reset();
  flush(s);
}

void handleFrame(State& s, uint32_t opcode, const std::string& payload) {
  switch (opcode) {
    case Frame: {
      // With exceptions turned off, bad JSON gives a discarded value, which is not an object and
      // so takes the same path as a valid non-object.
      const json message = json::parse(payload, nullptr, false);
      if (!message.is_object()) {
        drop(s, -1, "unreadable message from the chat client");
        return;
      }
      // A missing or non-string "evt" becomes an empty text, which matches neither event below,
      // and the message is ignored.
      const std::string event = message.value("evt", json()).is_string() ? message["evt"].get<std::string>() : "";
      const json data = message.value("data", json::object());
      if (event == "READY") {
        s.ready = true;
        s.events.push_back({PresenceEvent::Ready});
      } else if (event == "ERROR") {
        // value() throws on anything but an object, hence the check first; a missing or mistyped
        // code becomes 0 and a missing text stays empty.
        const json code = data.is_object() ? data.value("code", json()) : json();
        const json text = data.is_object() ? data.value("message", json()) : json();
        s.events.push_back(
            {PresenceEvent::Error, code.is_number_integer() ? code.get<int>() : 0, text.is_string() ? text.get<std::string>() : ""});
      }
      return;
    }
    // An unparsable payload is accepted here: the connection ends either way, with code 0 and no
    // text.
    case Close: {
      const json data = json::parse(payload, nullptr, false);
      const json code = data.is_object() ? data.value("code", json()) : json();
      const json text = data.is_object() ? data.value("message", json()) : json();
      drop(s, code.is_number_integer() ? code.get<int>() : 0, text.is_string() ? text.get<std::string>() : "");
      return;
    }
    case Ping:
      // Sent as it comes, so that only what the socket will not take waits.
      s.outbox += frame(Pong, payload);
      flush(s);
      // Measured after the flush, so only what the socket refused counts. A pong to a 65536-byte
      // ping takes 65544 bytes: three unsent ones make 196632 and fit, a fourth makes 262176 and
      // exceeds 262144.
      if (s.fd >= 0 && s.outbox.size() > Presence::kMaxUnsentBytes) {
        logWarning("the chat client does not read what it is sent: " + std::to_string(s.outbox.size()) +
                   " bytes wait to be sent, more than " + std::to_string(Presence::kMaxUnsentBytes) +
                   "; the connection is dropped and made again");
        drop(s, -1, "the chat client does not read its answers");
      }
      return;
    default:
      return;
  }
}

// Takes in what the chat client sent, one message at a time and never more
// of the socket than the message being read needs: its header first, then
// exactly the length the header gives. A header announcing more than a
// message may hold ends the connection on the spot, before any of its
// payload is read, so the inbox never holds more than one message at the
// bound. At most kMaxMessagesPerServicing messages are taken; the rest stay
// in the socket for the next servicing.
void receive(State& s) {
  constexpr size_t kHeader = 8;
  char buffer[4096];
  int taken = 0;
  while (s.fd >= 0 && taken < Presence::kMaxMessagesPerServicing) {
    const size_t length = s.inbox.size() >= kHeader ? readLittleEndian(s.inbox, 4) : 0;
    // For a 5000-byte payload the reads ask for 8, then 4096, then 904 bytes. This is never 0
    // here, because a complete message is handled and cleared in the pass that completes it; a
    // zero-length recv would return 0 and look like a closed connection.
    const size_t want = s.inbox.size() < kHeader ? kHeader - s.inbox.size() : kHeader + length - s.inbox.size();
    const ssize_t n = ::recv(s.fd, buffer, std::min(want, sizeof(buffer)), MSG_DONTWAIT);
    if (n > 0) {
      s.inbox.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      drop(s, 0, "the chat client closed the connection");
      return;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return;
    } else {
      drop(s, errno, std::strerror(errno));
      return;
    }
    if (s.inbox.size() < kHeader) continue;
    const uint32_t announced = readLittleEndian(s.inbox, 4);
    if (announced > Presence::kMaxMessageBytes) {
      logWarning("message from the chat client refused, it announces " + std::to_string(announced) +
                 " bytes, more than " + std::to_string(Presence::kMaxMessageBytes) +
                 "; the connection is dropped and made again");
      drop(s, -1, "oversized message from the chat client");
      return;
    }
    if (s.inbox.size() < kHeader + announced) continue;
    const uint32_t opcode = readLittleEndian(s.inbox, 0);
    std::string payload = s.inbox.substr(kHeader);
    s.inbox.clear();
    // Only whole messages count towards the limit, not partial reads.
    ++taken;
    handleFrame(s, opcode, payload);
  }
}

}  // namespace

// The first variable that is set and not empty wins, even if its folder holds no socket; the later
// ones are not tried.
std::filesystem::path Presence::socketFolder() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return "/tmp";
}

// Groups such as timestamps or assets are attached only when something was put in them, so an
// empty record yields an activity with nothing but "instance".
std::string Presence::activityCommand(const PresenceRecord& p, int64_t processId, int64_t nonce) {
  json activity = json::object();
  auto text = [](json& into, const char* key, const std::string& value) {
    if (!value.empty()) into[key] = value;
  };
  text(activity, "state", p.state);
  text(activity, "details", p.details);
  json timestamps = json::object();
  if (p.startTimestamp != 0) timestamps["start"] = p.startTimestamp;
  if (p.endTimestamp != 0) timestamps["end"] = p.endTimestamp;
  if (!timestamps.empty()) activity["timestamps"] = timestamps;
  json assets = json::object();
  text(assets, "large_image", p.largeImageKey);
  text(assets, "large_text", p.largeImageText);
  text(assets, "small_image", p.smallImageKey);
  text(assets, "small_text", p.smallImageText);
  if (!assets.empty()) activity["assets"] = assets;
  json party = json::object();
  text(party, "id", p.partyID);
  // The pair goes out whole when either number is given: size 3 with maximum 0 is sent as [3, 0].
  if (p.partySize != 0 || p.partyMax != 0) party["size"] = {p.partySize, p.partyMax};
  if (!party.empty()) activity["party"] = party;
  json secrets = json::object();
  text(secrets, "match", p.matchSecret);
  text(secrets, "join", p.joinSecret);
  text(secrets, "spectate", p.spectateSecret);
  if (!secrets.empty()) activity["secrets"] = secrets;
  activity["instance"] = p.instance != 0;
  json command = {{"cmd", "SET_ACTIVITY"},
                  {"args", {{"pid", processId}, {"activity", activity}}},
                  {"nonce", std::to_string(nonce)}};
  return command.dump();
}

// Opens no connection; the next runCallbacks does that.
void Presence::start(const std::string& applicationId, PresenceHandlers handlers) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  s.started = true;
  s.applicationId = applicationId;
  s.handlers = std::move(handlers);
  s.current = {};
}

void Presence::runCallbacks() {
  std::vector<PresenceEvent> events;
  PresenceHandlers handlers;
  {
    std::lock_guard lock(state().mutex);
    auto& s = state();
    if (!s.started) return;
    if (s.fd < 0) {
      s.fd = connectToChatClient();
      // The outbox is empty whenever there is no connection, so the handshake is the first thing
      // sent. A presence cannot overtake it, since sendPending waits for ready.
      if (s.fd >= 0) s.outbox = frame(Handshake, json{{"v", 1}, {"client_id", s.applicationId}}.dump());
    }
    flush(s);
    // Receiving before sendPending lets a READY read now release the waiting presence in this same
    // call.
    receive(s);
    sendPending(s);
    flush(s);
    // The swap empties the shared list, so each event is delivered once. The handlers are copied
    // because a shutdown or start during the calls below may replace the stored ones.
    events.swap(s.events);
    handlers = s.handlers;
  }
  // Outside the lock: the ready handler sends a presence.
  for (const PresenceEvent& e : events) {
    if (e.kind == PresenceEvent::Ready && handlers.onReady) handlers.onReady();
    if (e.kind == PresenceEvent::Error && handlers.onError) handlers.onError(e.code, e.message);
    if (e.kind == PresenceEvent::Disconnected && handlers.onDisconnected) handlers.onDisconnected(e.code, e.message);
  }
}

// A record given before start is ignored, not kept for later.
void Presence::update(const PresenceRecord& presence) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  if (!s.started) return;
  s.current = presence;
  s.pending = presence;
  sendPending(s);
}

namespace {
// Unlike drop, this records no event and also discards the pending presence. The application id,
// current record and nonce survive, so after a shutdown current() still returns the last record.
void closeAndForget(State& s) {
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.ready = false;
  s.inbox.clear();
  s.outbox.clear();
  s.pending.reset();
  s.events.clear();
  s.started = false;
  s.handlers = {};
}
}  // namespace

void Presence::shutdown() {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  closeAndForget(s);
}

bool Presence::started() {
  std::lock_guard lock(state().mutex);
  return state().started;
}

bool Presence::ready() {
  std::lock_guard lock(state().mutex);
  return state().ready;
}

std::string Presence::applicationId() {
  std::lock_guard lock(state().mutex);
  return state().applicationId;
}

PresenceRecord Presence::current() {
  std::lock_guard lock(state().mutex);
  return state().current;
}

// Counts frame headers too, but not a pending presence that has not been framed yet.
size_t Presence::unsentBytes() {
  std::lock_guard lock(state().mutex);
  return state().outbox.size();
}

void Presence::reset() {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  closeAndForget(s);
  s.applicationId.clear();
  s.current = {};
  s.nonce = 0;
}

}  // namespace kit
