#include <algorithm>
#include <chrono>
#include <thread>

#include "ShellFixture.h"

namespace game::test {
namespace {

using Call = kit::Presence::Call;

class DiscordClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DiscordClient::shutdown();
    kit::Presence::reset();
  }
  void TearDown() override {
    DiscordClient::shutdown();
    DiscordClient::clock = nullptr;
    kit::Presence::reset();
  }
  // Starts the client and waits (a bounded while) for the ready presence.
  bool startAndWaitForReady() {
    DiscordClient::initialize();
    for (int i = 0; i < 2000; ++i) {
      if (!kit::Presence::updates().empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(DiscordClientTest, StartingSendsTheMenuPresenceAndRegistersNothing) {
  ASSERT_TRUE(startAndWaitForReady());
  EXPECT_EQ(kit::Presence::applicationId(), DiscordClient::CLIENT_ID);
  EXPECT_EQ(std::string(DiscordClient::CLIENT_ID).size(), 18u);
  kit::PresenceRecord ready = kit::Presence::current();
  EXPECT_EQ(ready.details, "In the Menus");
  EXPECT_EQ(ready.state, "");
  EXPECT_EQ(ready.largeImageKey, "icon");
  EXPECT_EQ(ready.largeImageText, "plovikgame");
  EXPECT_EQ(ready.startTimestamp, 0);
  // Start, one servicing and the presence: nothing else is asked of the client.
  EXPECT_EQ(kit::Presence::calls(), (std::vector<Call>{Call::Start, Call::RunCallbacks, Call::Update}));
}

TEST_F(DiscordClientTest, ShutdownWakesTheSleepingThreadAndJoinsIt) {
  ASSERT_TRUE(startAndWaitForReady());
  EXPECT_TRUE(DiscordClient::running());
  DiscordClient::shutdown();
  EXPECT_FALSE(DiscordClient::running());
  EXPECT_FALSE(kit::Presence::started());
  // The thread did not wait out its two seconds for a second servicing.
  auto calls = kit::Presence::calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), Call::RunCallbacks), 1);
  EXPECT_EQ(calls.back(), Call::Shutdown);
  // A second shutdown changes nothing.
  DiscordClient::shutdown();
}

TEST_F(DiscordClientTest, PresenceTimestamps) {
  ASSERT_TRUE(startAndWaitForReady());
  DiscordClient::clock = [] { return 1'700'000'000'000.0; };
  struct Case {
    bool hasStart;
    std::optional<double> end;
    int64_t startSeconds, endSeconds;
  };
  for (const Case& c : {Case{false, std::nullopt, 0, 0}, Case{true, 90000, 1'700'000'000, 1'700'000'090},
                        Case{false, 90000, 0, 90}, Case{false, -5000, 0, -5}, Case{true, std::nullopt, 1'700'000'000, 0}}) {
    DiscordClient::changePresence("Playing", "Calvorne", std::nullopt, c.hasStart, c.end);
    kit::PresenceRecord sent = kit::Presence::current();
    EXPECT_EQ(sent.startTimestamp, c.startSeconds);
    EXPECT_EQ(sent.endTimestamp, c.endSeconds);
    EXPECT_EQ(sent.details, "Playing");
    EXPECT_EQ(sent.state, "Calvorne");
    EXPECT_EQ(sent.largeImageKey, "icon");
    EXPECT_EQ(sent.smallImageKey, "");
  }
  DiscordClient::changePresence("Menu", std::nullopt, "small");
  EXPECT_EQ(kit::Presence::current().smallImageKey, "small");
  EXPECT_EQ(kit::Presence::current().state, "");
}

TEST(OnlineScores, NobodyIsLoggedIn) { EXPECT_FALSE(OnlineScores::isLoggedIn); }

}  // namespace
}  // namespace game::test
