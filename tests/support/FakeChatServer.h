#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

namespace support {

// A stand-in for the desktop chat client: listens on "discord-ipc-0" in a
// fresh folder that becomes the runtime folder ($XDG_RUNTIME_DIR) while it
// lives, and speaks the frame format (little-endian opcode and length, then
// JSON). Reads and accepts wait on the socket, up to a cap that only a
// broken client reaches.
class FakeChatServer {
 public:
  struct Message {
    uint32_t opcode = 0;
    nlohmann::json body;
  };
  static constexpr std::chrono::milliseconds kCap{10000};

  FakeChatServer() {
    char pattern[] = "/tmp/pxe-chat-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntime_ = old;
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    listen();
  }
  ~FakeChatServer() {
    closeConnection();
    stopListening();
    if (oldRuntime_)
      ::setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  FakeChatServer(const FakeChatServer&) = delete;
  FakeChatServer& operator=(const FakeChatServer&) = delete;

  std::filesystem::path socketPath() const { return folder_ / "discord-ipc-0"; }

  void listen() {
    if (listener_ >= 0) return;
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath().string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::listen(listener_, 4);
  }
  // No chat client any more: the socket file goes too.
  void stopListening() {
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    std::filesystem::remove(socketPath());
  }

  // Takes the next connection; false when none came within the cap.
  bool accept(std::chrono::milliseconds cap = kCap) {
    if (!waitReadable(listener_, cap)) return false;
    closeConnection();
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
  }
  bool connected() const { return connection_ >= 0; }
  void closeConnection() {
    if (connection_ >= 0) ::close(connection_);
    connection_ = -1;
  }

  // The next frame; nothing when none came within the cap or the client closed.
  std::optional<Message> read(std::chrono::milliseconds cap = kCap) {
    std::string header, payload;
    if (!readExactly(header, 8, cap)) return std::nullopt;
    const uint32_t opcode = littleEndian(header, 0), length = littleEndian(header, 4);
    if (!readExactly(payload, length, cap)) return std::nullopt;
    return Message{opcode, nlohmann::json::parse(payload, nullptr, false)};
  }
  // True when the client closed its end: what it sent before is skipped
  // up to the end of the stream.
  bool clientClosed(std::chrono::milliseconds cap = kCap) {
    char buffer[4096];
    while (waitReadable(connection_, cap)) {
      const ssize_t n = ::recv(connection_, buffer, sizeof(buffer), 0);
      if (n == 0) return true;
      if (n < 0) return false;
    }
    return false;
  }
  void send(uint32_t opcode, const std::string& payload) {
    const std::string bytes = frameOf(opcode, payload);
    ::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  // A frame as the chat client sends it.
  static std::string frameOf(uint32_t opcode, const std::string& payload) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
      bytes[i] = char((opcode >> (8 * i)) & 0xFF);
      bytes[4 + i] = char((uint32_t(payload.size()) >> (8 * i)) & 0xFF);
    }
    return bytes + payload;
  }
  // `first` once, then `repeated` over and over, for as long as the client
  // takes them, from a thread of its own, until the client closes or the
  // flood is dropped.
  class Flood {
   public:
    Flood(int connection, std::string first, std::string repeated)
        : first_(std::move(first)), repeated_(std::move(repeated)), thread_([this, connection] {
            size_t at = 0;  // of `first`, then of `repeated`
            bool inFirst = !first_.empty();
            while (!stop_) {
              const std::string& bytes = inFirst ? first_ : repeated_;
              const ssize_t n = ::send(connection, bytes.data() + at, bytes.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
              if (n > 0) {
                sent_ += size_t(n);
                at += size_t(n);
                if (at == bytes.size()) {
                  at = 0;
                  inFirst = false;
                }
                continue;
              }
              if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                full_ = true;
                // Woken when the client takes some in; the bound only lets the
                // flood be dropped while the client takes nothing.
                pollfd p{connection, POLLOUT, 0};
                ::poll(&p, 1, 20);
                continue;
              }
              if (n < 0 && errno == EINTR) continue;
              break;  // the client closed its end
            }
            ended_ = true;
          }) {}
    ~Flood() {
      stop_ = true;
      thread_.join();
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;
    size_t sent() const { return sent_; }
    bool waitFull(std::chrono::milliseconds cap = kCap) const { return waitFor(full_, cap); }
    bool waitEnded(std::chrono::milliseconds cap = kCap) const { return waitFor(ended_, cap); }

   private:
    static bool waitFor(const std::atomic<bool>& flag, std::chrono::milliseconds cap) {
      const auto until = std::chrono::steady_clock::now() + cap;
      while (!flag) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return true;
    }
    const std::string first_, repeated_;
    std::atomic<size_t> sent_{0};
    std::atomic<bool> full_{false}, ended_{false}, stop_{false};
    std::thread thread_;
  };
  // A header of `opcode` announcing `announced` bytes, then zeros.
  Flood flood(uint32_t opcode, uint32_t announced) {
    std::string header = frameOf(opcode, "");
    for (int i = 0; i < 4; ++i) header[4 + i] = char((announced >> (8 * i)) & 0xFF);
    return Flood(connection_, std::move(header), std::string(4096, '\0'));
  }
  // Whole messages of `opcode` and `payload`, one after another.
  Flood floodMessages(uint32_t opcode, const std::string& payload) {
    const std::string one = frameOf(opcode, payload);
    std::string many;
    while (many.size() < 4096) many += one;
    return Flood(connection_, "", std::move(many));
  }

  void sendReady() { send(1, R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1,"user":{"id":"1"}}})"); }
  // Accepts the client, checks nothing, answers its handshake with READY;
  // returns the handshake.
  std::optional<Message> acceptAndGreet() {
    if (!accept()) return std::nullopt;
    auto handshake = read();
    if (handshake) sendReady();
    return handshake;
  }

 private:
  static bool waitReadable(int fd, std::chrono::milliseconds cap) {
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, int(cap.count())) == 1;
  }
  bool readExactly(std::string& out, size_t size, std::chrono::milliseconds cap) {
    out.clear();
    char buffer[4096];
    while (out.size() < size) {
      if (!waitReadable(connection_, cap)) return false;
      const ssize_t n = ::recv(connection_, buffer, std::min(sizeof(buffer), size - out.size()), 0);
      if (n <= 0) return false;
      out.append(buffer, size_t(n));
    }
    return true;
  }
  static uint32_t littleEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
  }

  std::filesystem::path folder_;
  std::optional<std::string> oldRuntime_;
  int listener_ = -1;
  int connection_ = -1;
};

}  // namespace support
