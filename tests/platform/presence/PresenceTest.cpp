#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/presence/Presence.h"
#include "support/FakeChatServer.h"
#include "support/LiveHeap.h"

namespace {

using nlohmann::json;
using support::FakeChatServer;

constexpr const char* kAppId = "123456789012345678";

// What the handlers heard, in order.
struct Heard {
  std::vector<std::string> lines;
  kit::PresenceHandlers handlers() {
    return {[this] { lines.push_back("ready"); },
            [this](int code, const std::string& m) { lines.push_back("error " + std::to_string(code) + " " + m); },
            [this](int code, const std::string& m) {
              lines.push_back("disconnected " + std::to_string(code) + " " + m);
            }};
  }
};

struct PresenceTest : ::testing::Test {
  FakeChatServer server;
  Heard heard;
  std::vector<std::string> logged;
  kit::LogSink oldSink;
  void SetUp() override {
    kit::Presence::reset();
    oldSink = kit::setLogSink([this](kit::LogLevel, std::string_view m) { logged.emplace_back(m); });
  }
  void TearDown() override {
    kit::Presence::reset();
    kit::setLogSink(oldSink);
  }
  // Starts the client and lets it connect and hear READY.
  void connectReady() {
    kit::Presence::start(kAppId, heard.handlers());
    kit::Presence::runCallbacks();
    ASSERT_TRUE(server.acceptAndGreet());
    kit::Presence::runCallbacks();
    ASSERT_TRUE(kit::Presence::ready());
  }
};

TEST_F(PresenceTest, HandshakeReadyThenTheWaitingPresence) {
  kit::Presence::start(kAppId, heard.handlers());
  kit::Presence::runCallbacks();
  ASSERT_TRUE(server.accept());
  auto handshake = server.read();
  ASSERT_TRUE(handshake);
  EXPECT_EQ(handshake->opcode, 0u);
  EXPECT_EQ(handshake->body, (json{{"v", 1}, {"client_id", kAppId}}));

  // Given before the chat client is ready: kept, not sent.
  kit::PresenceRecord menu;
  menu.details = "In the Menus";
  kit::Presence::update(menu);
  kit::Presence::runCallbacks();
  EXPECT_TRUE(heard.lines.empty());
  EXPECT_FALSE(server.read(std::chrono::milliseconds(0)));

  server.sendReady();
  kit::Presence::runCallbacks();
  EXPECT_EQ(heard.lines, std::vector<std::string>{"ready"});
  auto sent = server.read();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->opcode, 1u);
  EXPECT_EQ(sent->body["cmd"], "SET_ACTIVITY");
  EXPECT_EQ(sent->body["args"]["pid"], ::getpid());
  EXPECT_EQ(sent->body["args"]["activity"]["details"], "In the Menus");
  EXPECT_TRUE(sent->body["nonce"].is_string());

  // Once ready, a presence goes out at once, without a servicing call.
  menu.details = "Playing";
  kit::Presence::update(menu);
  sent = server.read();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->body["args"]["activity"]["details"], "Playing");
  EXPECT_TRUE(logged.empty());
}

struct ActivityCase {
  kit::PresenceRecord record;
  json activity;
};

TEST(PresenceActivity, FieldsNotGivenAreLeftOut) {
  kit::PresenceRecord full{"Calvorne", "Playing", 1700000000, 1700000090, "icon", "plovikgame", "small",
                           "hint", "party1", 2, 4, "m", "j", "s", 1};
  kit::PresenceRecord menu;
  menu.details = "In the Menus";
  menu.largeImageKey = "icon";
  menu.largeImageText = "plovikgame";
  kit::PresenceRecord countdown;
  countdown.details = "Playing";
  countdown.endTimestamp = -5;
  const ActivityCase cases[] = {
      {full,
       {{"state", "Calvorne"},
        {"details", "Playing"},
        {"timestamps", {{"start", 1700000000}, {"end", 1700000090}}},
        {"assets", {{"large_image", "icon"}, {"large_text", "plovikgame"}, {"small_image", "small"}, {"small_text", "hint"}}},
        {"party", {{"id", "party1"}, {"size", {2, 4}}}},
        {"secrets", {{"match", "m"}, {"join", "j"}, {"spectate", "s"}}},
        {"instance", true}}},
      {menu,
       {{"details", "In the Menus"}, {"assets", {{"large_image", "icon"}, {"large_text", "plovikgame"}}}, {"instance", false}}},
      {countdown, {{"details", "Playing"}, {"timestamps", {{"end", -5}}}, {"instance", false}}},
      {kit::PresenceRecord{}, {{"instance", false}}},
  };
  for (const auto& c : cases) {
    const json command = json::parse(kit::Presence::activityCommand(c.record, 42, 7));
    EXPECT_EQ(command, (json{{"cmd", "SET_ACTIVITY"}, {"args", {{"pid", 42}, {"activity", c.activity}}}, {"nonce", "7"}}))
        << c.activity;
  }
}

TEST_F(PresenceTest, WithNoChatClientItStaysQuietAndConnectsWhenOneComes) {
  server.stopListening();
  kit::Presence::start(kAppId, heard.handlers());
  kit::PresenceRecord playing;
  playing.details = "Playing";
  kit::Presence::update(playing);
  for (int i = 0; i < 3; ++i) kit::Presence::runCallbacks();
  EXPECT_TRUE(heard.lines.empty());
  EXPECT_TRUE(logged.empty());
  EXPECT_FALSE(kit::Presence::ready());

  server.listen();
  kit::Presence::runCallbacks();
  ASSERT_TRUE(server.acceptAndGreet());
  kit::Presence::runCallbacks();
  EXPECT_EQ(heard.lines, std::vector<std::string>{"ready"});
  auto sent = server.read();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->body["args"]["activity"]["details"], "Playing") << "the presence given while nobody listened";
}

// The game services the client every few seconds and gives a presence at
// every screen for as long as it runs: neither keeps anything of the past.
TEST_F(PresenceTest, ALongRunHoldsNoHistory) {
  server.stopListening();
  kit::Presence::start(kAppId, heard.handlers());
  kit::PresenceRecord playing;
  playing.details = "Playing a song with a long enough name to be on the heap";
  playing.state = "Score 123456";
  auto serve = [&](int times) {
    for (int i = 0; i < times; ++i) {
      kit::Presence::update(playing);
      kit::Presence::runCallbacks();
    }
  };
  serve(10);
  const long before = heapCount::liveBytes();
  serve(2000);
  EXPECT_LT(heapCount::liveBytes() - before, 4096) << "bytes held after 2000 presences and servicings";
  EXPECT_EQ(kit::Presence::current().details, playing.details);
}

TEST_F(PresenceTest, PingsAreAnsweredAndErrorsReported) {
  connectReady();
  server.send(3, R"({"n":5})");
  server.send(1, R"({"cmd":"SET_ACTIVITY","evt":"ERROR","data":{"code":4000,"message":"bad activity"}})");
  kit::Presence::runCallbacks();
  auto pong = server.read();
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->opcode, 4u);
  EXPECT_EQ(pong->body, (json{{"n", 5}}));
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"ready", "error 4000 bad activity"}));
  EXPECT_TRUE(kit::Presence::ready()) << "an error keeps the connection";
}

// A message of 64 KiB, the most the client takes, is answered; one byte
// more ends the connection on its header, in one line that says the bound,
// and the next servicing connects again.
TEST_F(PresenceTest, AMessageAtTheSizeLimitIsReadAndOneBytePastItIsRefused) {
  constexpr size_t kLimit = kit::Presence::kMaxMessageBytes;
  static_assert(kLimit == 64 * 1024);
  connectReady();
  const std::string pad(kLimit - std::string(R"({"n":""})").size(), 'x');
  server.send(3, R"({"n":")" + pad + R"("})");
  kit::Presence::runCallbacks();
  auto pong = server.read();
  ASSERT_TRUE(pong) << "a ping of exactly the limit is answered";
  EXPECT_EQ(pong->body, (json{{"n", pad}}));
  EXPECT_TRUE(kit::Presence::ready());
  EXPECT_EQ(heard.lines, std::vector<std::string>{"ready"});
  EXPECT_TRUE(logged.empty()) << logged.front();

  server.send(3, R"({"n":")" + pad + R"(x"})");
  kit::Presence::runCallbacks();
  EXPECT_FALSE(kit::Presence::ready());
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"ready", "disconnected -1 oversized message from the chat client"}));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("chat client"), std::string::npos) << logged[0];
  EXPECT_NE(logged[0].find("announces 65537 bytes, more than 65536"), std::string::npos) << logged[0];

  kit::Presence::runCallbacks();
  ASSERT_TRUE(server.acceptAndGreet()) << "the connection is made again";
  kit::Presence::runCallbacks();
  EXPECT_TRUE(kit::Presence::ready());
}

// A chat client that announces a message over the bound and goes on
// sending is cut off on the header: the client takes in nothing of the
// payload, so the sender gets no further than what the socket itself holds
// (a client that read everything waiting first would let it write on).
TEST_F(PresenceTest, AnOversizedMessageIsRefusedOnItsHeaderWithoutTakingInItsPayload) {
  connectReady();
  heard.lines.clear();
  FakeChatServer::Flood flood = server.flood(1, kit::Presence::kMaxMessageBytes + 1);
  ASSERT_TRUE(flood.waitFull()) << "the socket never filled";
  const size_t heldBySocket = flood.sent();
  kit::Presence::runCallbacks();
  EXPECT_FALSE(kit::Presence::ready());
  EXPECT_EQ(heard.lines, std::vector<std::string>{"disconnected -1 oversized message from the chat client"});
  EXPECT_EQ(logged.size(), 1u);
  ASSERT_TRUE(flood.waitEnded()) << "the client never closed the connection";
  EXPECT_EQ(flood.sent(), heldBySocket) << "the client took in more than the header";
}

// One servicing takes in at most the stated count of messages; the rest
// wait in the socket and the next servicing takes them.
TEST_F(PresenceTest, AServicingTakesInABoundedCountOfMessagesAndLeavesTheRestForTheNext) {
  constexpr int kMost = kit::Presence::kMaxMessagesPerServicing;
  static_assert(kMost == 32);
  struct Case {
    int pings;
    int answeredFirst, answeredNext;
  };
  for (const Case& c : {Case{kMost, kMost, 0}, Case{kMost + 1, kMost, 1}}) {
    SCOPED_TRACE(c.pings);
    kit::Presence::reset();
    connectReady();
    for (int i = 0; i < c.pings; ++i) server.send(3, json{{"n", i}}.dump());
    int answered = 0;
    auto answers = [&] {
      int got = 0;
      while (auto pong = server.read(std::chrono::milliseconds(0))) {
        EXPECT_EQ(pong->opcode, 4u);
        EXPECT_EQ(pong->body, (json{{"n", answered + got}}));
        ++got;
      }
      answered += got;
      return got;
    };
    kit::Presence::runCallbacks();
    EXPECT_EQ(answers(), c.answeredFirst);
    kit::Presence::runCallbacks();
    EXPECT_EQ(answers(), c.answeredNext);
    EXPECT_TRUE(kit::Presence::ready());
  }
  EXPECT_TRUE(logged.empty()) << logged.front();
}

// A chat client that sends small valid messages without end does not hold
// the servicing: it returns while the flood goes on, and the connection
// stays, for nothing it sent was wrong.
TEST_F(PresenceTest, AServicingReturnsWhileTheChatClientFloodsItWithMessages) {
  connectReady();
  // Made before the flood, so that it goes after it: a servicing that never
  // returns does once the flood ends.
  std::future<void> done;
  FakeChatServer::Flood flood = server.floodMessages(1, "{}");
  ASSERT_TRUE(flood.waitFull()) << "the socket never filled";
  for (int servicing = 0; servicing < 3; ++servicing) {
    done = std::async(std::launch::async, [] { kit::Presence::runCallbacks(); });
    ASSERT_EQ(done.wait_for(FakeChatServer::kCap), std::future_status::ready)
        << "servicing " << servicing << " was still taking in the flood";
  }
  EXPECT_TRUE(kit::Presence::ready());
  EXPECT_EQ(heard.lines, std::vector<std::string>{"ready"});
  EXPECT_TRUE(logged.empty()) << logged.front();
}

// What waits to be sent is bounded: a chat client that sends pings and
// reads none of the answers is dropped, with one line, once more than the
// bound would wait, and the next servicing connects again. Up to the bound
// it is kept.
TEST_F(PresenceTest, AChatClientThatReadsNoneOfItsAnswersIsDroppedPastTheBoundOfWhatWaits) {
  constexpr size_t kBound = kit::Presence::kMaxUnsentBytes;
  static_assert(kBound == 256 * 1024);
  constexpr size_t kLargest = kit::Presence::kMaxMessageBytes;
  connectReady();
  heard.lines.clear();
  // Pings of the largest size until the socket takes no more of the answers:
  // from then on it takes nothing while the chat client reads nothing.
  for (int i = 0; i < 1000 && kit::Presence::unsentBytes() == 0; ++i) {
    server.send(3, std::string(kLargest, 'x'));
    kit::Presence::runCallbacks();
  }
  const size_t waiting = kit::Presence::unsentBytes();
  ASSERT_GT(waiting, 0u) << "the socket never filled";
  ASSERT_LE(waiting, kLargest + 8);
  // Answers that fill the rest to the bound exactly: the frame of each
  // answer is its 8-byte header and the ping's payload.
  for (size_t room = kBound - waiting; room > 0;) {
    const size_t payload = room - 8 <= kLargest ? room - 8 : std::min(kLargest, room - 16);
    server.send(3, std::string(payload, 'y'));
    room -= payload + 8;
  }
  kit::Presence::runCallbacks();
  EXPECT_EQ(kit::Presence::unsentBytes(), kBound);
  EXPECT_TRUE(kit::Presence::ready()) << "kept at the bound";
  EXPECT_TRUE(logged.empty()) << logged.front();

  server.send(3, "");
  kit::Presence::runCallbacks();
  EXPECT_FALSE(kit::Presence::ready());
  EXPECT_EQ(heard.lines, std::vector<std::string>{"disconnected -1 the chat client does not read its answers"});
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(std::to_string(kBound + 8) + " bytes wait to be sent, more than " + std::to_string(kBound)),
            std::string::npos)
      << logged[0];
  EXPECT_EQ(kit::Presence::unsentBytes(), 0u) << "nothing is kept of the dropped connection";

  kit::Presence::runCallbacks();
  ASSERT_TRUE(server.acceptAndGreet()) << "the connection is made again";
  kit::Presence::runCallbacks();
  EXPECT_TRUE(kit::Presence::ready());
}

// However the connection ends, the disconnect handler hears it once and the
// next servicing connects again with a new handshake.
struct LossCase {
  const char* name;
  void (*end)(FakeChatServer&);
  std::string heard;
};

TEST_F(PresenceTest, ALostConnectionIsReportedAndMadeAgain) {
  const LossCase cases[] = {
      {"close frame", [](FakeChatServer& s) { s.send(2, R"({"code":1000,"message":"bye"})"); }, "disconnected 1000 bye"},
      {"socket closed", [](FakeChatServer& s) { s.closeConnection(); },
       "disconnected 0 the chat client closed the connection"},
      {"oversized frame", [](FakeChatServer& s) { s.send(1, std::string(70000, ' ')); },
       "disconnected -1 oversized message from the chat client"},
      {"garbage", [](FakeChatServer& s) { s.send(1, "{not json"); },
       "disconnected -1 unreadable message from the chat client"},
  };
  connectReady();
  for (const auto& c : cases) {
    heard.lines.clear();
    c.end(server);
    kit::Presence::runCallbacks();
    EXPECT_EQ(heard.lines, std::vector<std::string>{c.heard}) << c.name;
    EXPECT_FALSE(kit::Presence::ready()) << c.name;
    kit::Presence::runCallbacks();
    auto handshake = server.acceptAndGreet();
    ASSERT_TRUE(handshake) << c.name;
    EXPECT_EQ(handshake->body["client_id"], kAppId);
    kit::Presence::runCallbacks();
    EXPECT_EQ(heard.lines, (std::vector<std::string>{c.heard, "ready"})) << c.name;
  }
}

TEST_F(PresenceTest, ShutdownClosesTheConnectionWithoutCallingHandlers) {
  connectReady();
  heard.lines.clear();
  kit::Presence::shutdown();
  EXPECT_TRUE(server.clientClosed());
  kit::Presence::runCallbacks();
  kit::PresenceRecord late;
  late.details = "late";
  kit::Presence::update(late);
  EXPECT_TRUE(heard.lines.empty());
  EXPECT_FALSE(kit::Presence::started());
}

}  // namespace
