#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "ShellFixture.h"
#include "support/FakeChatServer.h"
#include "support/RealTime.h"

namespace game::test {
namespace {

using nlohmann::json;

// The client started against a stand-in chat client listening in a runtime
// folder of its own.
class DiscordClientTest : public ::testing::Test {
 protected:
  support::FakeChatServer server;

  void SetUp() override {
    DiscordClient::shutdown();
    kit::Presence::reset();
    // Quick servicing, so the chat client's answers are read soon.
    DiscordClient::serviceInterval = std::chrono::milliseconds(10);
  }
  void TearDown() override {
    DiscordClient::shutdown();
    DiscordClient::clock = nullptr;
    DiscordClient::serviceInterval = DiscordClient::SERVICE_INTERVAL;
    kit::Presence::reset();
  }
  // The activity of the next presence the chat client receives.
  json nextActivity() {
    auto message = server.read();
    if (!message) return json();
    EXPECT_EQ(message->opcode, 1u);
    EXPECT_EQ(message->body["cmd"], "SET_ACTIVITY");
    return message->body["args"]["activity"];
  }
  static json menuActivity() {
    return {{"details", "In the Menus"}, {"assets", {{"large_image", "icon"}, {"large_text", "plovikgame"}}}, {"instance", false}};
  }
};

TEST_F(DiscordClientTest, StartingHandshakesWithTheApplicationIdThenSendsTheMenuPresence) {
  DiscordClient::initialize();
  auto handshake = server.acceptAndGreet();
  ASSERT_TRUE(handshake);
  EXPECT_EQ(handshake->opcode, 0u);
  EXPECT_EQ(handshake->body, (json{{"v", 1}, {"client_id", "814588678700924999"}}));
  EXPECT_EQ(nextActivity(), menuActivity());
}

struct TimestampCase {
  bool hasStart;
  std::optional<double> end;
  json timestamps;  // null: none sent
};

TEST_F(DiscordClientTest, PresenceTimestamps) {
  DiscordClient::initialize();
  ASSERT_TRUE(server.acceptAndGreet());
  ASSERT_EQ(nextActivity(), menuActivity());
  DiscordClient::clock = [] { return 1'700'000'000'000.0; };
  const TimestampCase cases[] = {
      {false, std::nullopt, nullptr},
      {true, 90000, {{"start", 1'700'000'000}, {"end", 1'700'000'090}}},
      {false, 90000, {{"end", 90}}},
      {false, -5000, {{"end", -5}}},  // a negative length is not shifted
      {true, std::nullopt, {{"start", 1'700'000'000}}},
      {true, 999, {{"start", 1'700'000'000}, {"end", 1'700'000'000}}},  // whole seconds, cut
  };
  for (const auto& c : cases) {
    DiscordClient::changePresence("Playing", "Calvorne", std::nullopt, c.hasStart, c.end);
    json expected = {{"details", "Playing"},
                     {"state", "Calvorne"},
                     {"assets", {{"large_image", "icon"}, {"large_text", "plovikgame"}}},
                     {"instance", false}};
    if (!c.timestamps.is_null()) expected["timestamps"] = c.timestamps;
    EXPECT_EQ(nextActivity(), expected) << c.hasStart << " " << c.end.value_or(0);
  }
  DiscordClient::changePresence("Menu", std::nullopt, "small");
  EXPECT_EQ(nextActivity(), (json{{"details", "Menu"},
                                  {"assets", {{"large_image", "icon"}, {"large_text", "plovikgame"}, {"small_image", "small"}}},
                                  {"instance", false}}));
}

TEST_F(DiscordClientTest, AChatClientThatComesLaterOrComesBackIsGreetedAgain) {
  server.stopListening();
  DiscordClient::initialize();
  server.listen();
  ASSERT_TRUE(server.acceptAndGreet()) << "the servicing loop tries again";
  EXPECT_EQ(nextActivity(), menuActivity());
  server.closeConnection();
  auto handshake = server.acceptAndGreet();
  ASSERT_TRUE(handshake) << "connected again after the chat client went away";
  EXPECT_EQ(handshake->body["client_id"], DiscordClient::CLIENT_ID);
  EXPECT_EQ(nextActivity(), menuActivity());
}

// The presence thread waits an hour between servicings here: shutdown must
// wake it rather than wait it out. A shutdown that does not return long
// before then ends the test program, which would otherwise hang.
TEST_F(DiscordClientTest, ShutdownWakesTheWaitingThreadAndJoinsIt) {
  DiscordClient::serviceInterval = std::chrono::hours(1);
  DiscordClient::initialize();
  ASSERT_TRUE(server.accept());
  // Its first servicing is done: from here on it waits.
  support::waitUntil([] { return DiscordClient::servicings() > 0; }, [] {});
  ASSERT_EQ(DiscordClient::servicings(), 1);
  EXPECT_TRUE(DiscordClient::running());

  std::mutex mutex;
  std::condition_variable done;
  bool returned = false;
  std::thread quitting([&] {
    DiscordClient::shutdown();
    std::lock_guard lock(mutex);
    returned = true;
    done.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    if (!done.wait_for(lock, std::chrono::seconds(30), [&] { return returned; })) {
      ADD_FAILURE() << "shutdown waited for the presence thread's next servicing";
      std::abort();
    }
  }
  quitting.join();
  EXPECT_FALSE(DiscordClient::running());
  EXPECT_FALSE(kit::Presence::started());
  EXPECT_TRUE(server.clientClosed());
  // A second shutdown changes nothing.
  DiscordClient::shutdown();
}

TEST(OnlineScores, NobodyIsLoggedIn) { EXPECT_FALSE(OnlineScores::isLoggedIn); }

}  // namespace
}  // namespace game::test
