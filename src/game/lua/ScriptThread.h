#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace game {

// The thread a song's script runs on. The game's thread never runs the
// script itself: it hands the script's thread one job at a time (open the
// state, call a hook, read a global) and waits for it with a deadline. One
// operation of a script (an instruction, a library function in C, a
// compile, a table rebuilt, a collection) may run for as long as it likes;
// the game's frame does not wait for it past the deadline.
//
// What the script asks of the game (a sprite made, a property read or set,
// a tween started) is a request: the script's thread hands it back to the
// game's thread, which carries it out while it waits, so game objects are
// only ever touched on the game's thread. A request sees game values only,
// never the script's state.
//
// A job past its deadline abandons the thread: the game's thread forgets
// it and serves none of its requests again (they fail on the script's
// thread without touching anything of the game's). The thread finishes the
// operation it is in, runs what it was left to close (the script's state),
// and ends on its own.
class ScriptThread {
 public:
  ScriptThread();
  // Ends an idle thread that was not abandoned (see finish).
  ~ScriptThread();
  ScriptThread(const ScriptThread&) = delete;
  ScriptThread& operator=(const ScriptThread&) = delete;

  // On the game's thread: runs `job` on the script's thread and waits for
  // it, carrying out the requests it makes meanwhile. The game's own time
  // for those requests does not count against `seconds`: the wait does.
  // False when the job did not return within `seconds` of waiting; the
  // caller then abandons the thread.
  bool run(std::function<void()> job, double seconds);
  // Real time the last run (or waitIdle) waited on the script's thread,
  // the requests it served left out.
  double lastWaitSeconds() const { return lastWait_; }
  // On the game's thread: hands the thread work of the game's own (no
  // script code, no requests) and goes on without waiting for it.
  void post(std::function<void()> job);
  // Waits at most `seconds` for the thread to finish what it was handed;
  // whether it is idle.
  bool waitIdle(double seconds);

  // On the game's thread: the thread is given up. It runs `close` once the
  // job it is in returns, then ends; nothing of it is waited for.
  void abandon(std::function<void()> close);
  // On the game's thread: runs `close` on the thread, then ends it, waiting
  // at most `seconds`; false (and the thread abandoned, closing on its own)
  // when it did not end in time.
  bool finish(std::function<void()> close, double seconds);

  // On the script's thread: `request` carried out on the game's thread,
  // which is waiting for a job of this thread; what it throws is thrown
  // here. Throws std::runtime_error, without running it, once the thread is
  // abandoned. On any other thread the request runs where it is.
  static void onGame(const std::function<void()>& request);
  // Whether the calling thread is a script's thread that was abandoned.
  static bool abandonedHere();
  // Script threads abandoned and still running their last operation, and
  // script threads of any kind still running.
  static int abandonedRunning() { return abandonedAlive_.load(); }
  static int running() { return running_.load(); }

 private:
  struct Channel {
    std::mutex mutex;
    std::condition_variable toScript;
    std::condition_variable toGame;
    std::function<void()> job;
    bool jobDone = true;
    // The script's pending request, while its thread waits for it.
    const std::function<void()>* request = nullptr;
    bool requestDone = false;
    std::exception_ptr requestError;
    std::function<void()> close;
    bool quit = false;
    bool ended = false;
    std::atomic<bool> abandoned = false;
  };
  static void loop(std::shared_ptr<Channel> channel);

  static inline std::atomic<int> abandonedAlive_ = 0;
  static inline std::atomic<int> running_ = 0;
  std::shared_ptr<Channel> channel_;
  std::thread thread_;
  double lastWait_ = 0;
};

}  // namespace game
