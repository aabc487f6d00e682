/*
 * Passes jobs one way and requests the other between two threads through a shared Channel, whose
 * one mutex guards the hand-over and whose two condition variables each wake one side. run()
 * stores a job, then carries out the requests onGame() leaves in the channel until loop() reports
 * the job done or the deadline passes. finish() and abandon() leave a closing function that loop()
 * runs last. The thread holds its own reference to the channel, so once detached it can outlive
 * the ScriptThread object.
 */
#include "game/lua/ScriptThread.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "game/lua/ScriptBudget.h"

namespace game {

namespace {

using Clock = std::chrono::steady_clock;

// The channel of the script's thread that is running here; null on others.
thread_local void* runningChannel = nullptr;

}  // namespace

ScriptThread::ScriptThread() : channel_(std::make_shared<Channel>()) {
  // Counted before the thread starts, so the decrement at the end of loop() cannot come first.
  ++running_;
  thread_ = std::thread(loop, channel_);
}

ScriptThread::~ScriptThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(channel_->mutex);
    channel_->quit = true;
  }
  channel_->toScript.notify_all();
  thread_.join();
}

void ScriptThread::loop(std::shared_ptr<Channel> channel) {
  runningChannel = channel.get();
  std::unique_lock lock(channel->mutex);
  for (;;) {
    channel->toScript.wait(lock, [&] { return channel->job || channel->quit || channel->abandoned.load(); });
    // A waiting job is taken whatever quit and abandoned say, so work handed over just before
    // finish() still runs, and the closing function after it.
    if (!channel->job) break;
    auto job = std::move(channel->job);
    channel->job = nullptr;
    // The job runs unlocked because onGame(), called from inside it, takes the same mutex.
    lock.unlock();
    job();
    // What the job held goes here, on its own thread, before the game hears
    // that it is done.
    job = nullptr;
    lock.lock();
    channel->jobDone = true;
    channel->toGame.notify_all();
  }
  auto close = std::move(channel->close);
  lock.unlock();
  if (close) close();
  close = nullptr;
  lock.lock();
  channel->ended = true;
  // Read under the same lock that sets ended: abandon() either came first, saw ended false and
  // raised the count lowered here, or comes later, sees ended true and leaves the count alone.
  const bool abandoned = channel->abandoned.load();
  channel->toGame.notify_all();
  lock.unlock();
  runningChannel = nullptr;
  if (abandoned) --abandonedAlive_;
  --running_;
}

bool ScriptThread::run(std::function<void()> job, double seconds) {
  lastWait_ = 0;
  Channel& c = *channel_;
  std::unique_lock lock(c.mutex);
  if (c.abandoned.load() || c.quit) return false;
  c.job = std::move(job);
  c.jobDone = false;
  c.toScript.notify_all();
  const auto start = Clock::now();
  auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  Clock::duration served{};
  for (;;) {
    if (c.jobDone) break;
    if (c.request && !c.requestDone) {
      // The pointer leads to the function onGame() was given; its caller stays blocked there while
      // this thread serves it, so it can be called without the lock.
      const auto* request = c.request;
      lock.unlock();
      const auto began = Clock::now();
      std::exception_ptr error;
      try {
        (*request)();
      } catch (...) {
        error = std::current_exception();
      }
      // The game's own work for the script is not a wait on it.
      const auto took = Clock::now() - began;
      served += took;
      // With seconds at 0.75 and a request taking 0.2, the deadline moves to 0.95 after the start,
      // and a job ending at 0.9 gives a lastWait_ of 0.7.
      deadline += took;
      lock.lock();
      c.requestError = error;
      c.requestDone = true;
      c.toScript.notify_all();
      continue;
    }
    // A job that ended or a request that arrived right at the deadline is still handled by another
    // turn of the loop; a timeout with neither gives up.
    if (c.toGame.wait_until(lock, deadline) == std::cv_status::timeout && !c.jobDone &&
        !(c.request && !c.requestDone))
      break;
  }
  lastWait_ = std::chrono::duration<double>(Clock::now() - start - served).count();
  return c.jobDone;
}

void ScriptThread::post(std::function<void()> job) {
  lastWait_ = 0;
  std::lock_guard lock(channel_->mutex);
  if (channel_->abandoned.load() || channel_->quit || !channel_->jobDone) return;
  channel_->job = std::move(job);
  channel_->jobDone = false;
  channel_->toScript.notify_all();
}

bool ScriptThread::waitIdle(double seconds) {
  const auto start = Clock::now();
  std::unique_lock lock(channel_->mutex);
  const bool idle = channel_->toGame.wait_until(
      lock, start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)),
      [&] { return channel_->jobDone; });
  lastWait_ = std::chrono::duration<double>(Clock::now() - start).count();
  return idle;
}

void ScriptThread::abandon(std::function<void()> close) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(channel_->mutex);
    channel_->close = std::move(close);
    channel_->abandoned = true;
    if (!channel_->ended) ++abandonedAlive_;
  }
  // Ends either wait of the script's thread: an idle loop() goes on to close, and a script blocked
  // in onGame() gets an exception.
  channel_->toScript.notify_all();
  thread_.detach();
}

bool ScriptThread::finish(std::function<void()> close, double seconds) {
  if (!thread_.joinable()) return true;
  Channel& c = *channel_;
  std::unique_lock lock(c.mutex);
  c.close = std::move(close);
  c.quit = true;
  c.toScript.notify_all();
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  if (!c.toGame.wait_until(lock, deadline, [&] { return c.ended; })) {
    // Still closing (or still in a job): it goes on alone.
    c.abandoned = true;
    ++abandonedAlive_;
    lock.unlock();
    c.toScript.notify_all();
    thread_.detach();
    return false;
  }
  lock.unlock();
  thread_.join();
  return true;
}

void ScriptThread::onGame(const std::function<void()>& request) {
  auto* c = static_cast<Channel*>(runningChannel);
  if (!c) {
    request();
    return;
  }
  std::unique_lock lock(c->mutex);
  if (c->abandoned.load()) throw std::runtime_error("the game no longer runs this script");
  c->request = &request;
  c->requestDone = false;
  c->requestError = nullptr;
  c->toGame.notify_all();
  c->toScript.wait(lock, [&] { return c->requestDone || c->abandoned.load(); });
  const bool done = c->requestDone;
  c->request = nullptr;
  c->requestDone = false;
  auto error = std::exchange(c->requestError, nullptr);
  lock.unlock();
  if (!done) throw std::runtime_error("the game no longer runs this script");
  // Game work past the frame's bound ends the call at its next instruction.
  if (ScriptBudget* budget = ScriptBudget::current()) budget->afterGameRequest();
  if (error) std::rethrow_exception(error);
}

bool ScriptThread::abandonedHere() {
  auto* c = static_cast<Channel*>(runningChannel);
  return c && c->abandoned.load();
}

}  // namespace game
