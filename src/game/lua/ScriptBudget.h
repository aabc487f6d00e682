#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <time.h>

#include <lua.hpp>

namespace pxe {
class PxTween;
}

namespace game {

// What a script may take; see ScriptBudget.
struct ScriptLimits {
  int64_t heapBytes = int64_t(256) << 20;
  // Instructions of one call into the script.
  int64_t instructions = 20'000'000;
  // Processor time of the script's own work in one call, and in all calls
  // of one frame: the thread's own time, so a busy machine does not count.
  // The game's work for a call (decoding a picture, loading a character)
  // is not the script's own time. A call past its own time counts towards
  // stopping the script, so these bounds must not be reached by a
  // well-behaved script on a machine whose cores are all busy.
  double callSeconds = 0.1;
  double frameSeconds = 0.15;
  // One frame's calls, the script's work and the game's work for it
  // together, stand the frame still for at most this long of real time:
  // what the player sees. The clock runs while a call or the game's work
  // for the script is in progress, whatever that work waits for (the disk,
  // the driver, another thread). Once it is spent the frame takes no more
  // work from the script; a call cut short or refused by it is not the
  // script's fault (a busy machine reaches it sooner) and never counts
  // towards stopping the script.
  double stallSeconds = 0.5;
  // The script runs on a thread of its own (see ScriptThread), and the
  // game waits for one frame's calls for at most the stall bound and this
  // much more: time for a call cut short at the bound to unwind on a busy
  // machine. A call that has not returned by then (one operation running
  // in C: a compile, a table rebuilt, a collection) is not waited for: the
  // script is abandoned for the rest of the song and the song plays on.
  double graceSeconds = 0.25;
  // Over the last `windowSeconds` of the game's time the script's calls
  // (the game's work for them included) may take this share of it; past
  // it the game is running slow for the script's sake, and the script is
  // stopped. Counted in processor time, as the bounds of the script's own
  // time are, so that a busy machine does not stop a script.
  double windowSeconds = 4;
  double windowShare = 0.25;
  // Calls stopped by the budget (time, instructions or heap) before the
  // whole script is stopped.
  int overrunsToStop = 3;
  // C stack a call may use below its entry (recursion through C functions).
  size_t cStackBytes = 1 << 20;
  // Game objects.
  int sprites = 128;
  int64_t spritePixels = int64_t(32) << 20;
  int64_t picturePixels = int64_t(16) << 20;
  int wiggles = 32;
  size_t liveTweens = 1024;
  size_t nameBytes = 200;
  // Lines a script may print in a song.
  int printedLines = 50;
};

// What a song's script may take of the game. Scripts arrive with downloaded
// songs, so each limit here is a door a hostile script would otherwise walk
// through: the heap of its state (capped in the allocator), the time and C
// stack of each call into it (checked by the instruction hook and by every C
// function that works for it), and what it makes the game allocate
// (sprites, pictures, wiggles, tweens, names). A script that runs past its
// time again and again, or keeps the game slow over a window of seconds
// (its own time and the game's work for it counted together), is stopped
// for the rest of the song.
//
// One per script host; C functions called from the script reach the open
// one through `current()`.
class ScriptBudget {
 public:
  // The limits of hosts opened from now on (tests lower them).
  static inline ScriptLimits limits;

  // Opened on the thread that runs the script; destroyed before the state
  // is closed (it puts the state's own allocator back).
  explicit ScriptBudget(lua_State* L);
  ~ScriptBudget();
  ScriptBudget(const ScriptBudget&) = delete;
  ScriptBudget& operator=(const ScriptBudget&) = delete;

  // The budget of the open script; null when none is open. Each thread
  // has its own: the script's thread its script's, the game's thread that
  // of the script it serves (see setCurrent).
  static ScriptBudget* current() { return current_; }
  // The budget the game's thread works for: that of the open script, null
  // once it is closed or abandoned.
  static void setCurrent(ScriptBudget* budget) { current_ = budget; }
  // On the script's thread, once the game's thread has carried out a
  // request of the script's: game work that ran past the frame's bound
  // ends the call at its next instruction.
  void afterGameRequest();

  // A call into the script begins and ends: the instruction count, the
  // deadline and the C stack's base are set for the outermost call.
  void enter();
  // Ends a call; true when the budget stopped it for running past its own
  // time or instructions; a call cut short because the frame's time was
  // spent by other calls is not. `outOfMemory`: the call failed for want of
  // heap. Such overruns, and failures for heap, count towards stopping the
  // script.
  bool leave(bool outOfMemory = false);
  // Closes the frame's accounting (the play screen calls it every frame);
  // `elapsed`: the game's time the frame took, in seconds (a nominal frame
  // when not known).
  void endFrame(double elapsed = 0);

  // Raises a Lua error when the running call has run past its time or its C
  // stack. C functions that do work for the script call it.
  static void check(lua_State* L);
  // The same, with `work` steps of C work about to be done for the script
  // (a step is about a nanosecond: a byte copied or compared; see
  // kStepsPerSecond). Work that would run past the call's deadline is
  // refused before it starts: C work cannot be interrupted.
  static void checkWork(lua_State* L, double work);
  // The same, reading the clock now: before and after game functions that
  // may take milliseconds each (loading a picture, a character, a stage).
  static void checkNow(lua_State* L);
  // After C work of `work` steps has returned: large work reads the clock,
  // and a call past its deadline fails there.
  static void checkAfter(lua_State* L, double work);
  // Work done in C for the script: every so often the clock is read; when
  // the work would end past the deadline, true (the caller stops and raises
  // `overrunMessage`). Negative or NaN work counts as endless.
  bool spend(double steps);
  std::string overrunMessage() const;
  static constexpr double kStepsPerSecond = 1e9;

  // The game's own work for the script while it lives: loading what a
  // script asked for, building its objects, anything the game does on the
  // script's behalf that may take more than a moment. Wrap such work, in a
  // call from the script or outside one (a request the game carries out
  // later, in its own update):
  //
  //     ScriptBudget::GameWork work;   // charged when it goes out of scope
  //     character = loadCharacter(name);
  //
  // Inside a call the call's own deadline moves on by the processor time it
  // took, but not the frame's stall bound, whose real clock runs through
  // it: one frame stands still for at most stallSeconds whoever does the
  // work, and a call that finds the bound passed when the work ends fails
  // at the script's next instruction. Outside a call its real time adds to
  // the frame's stall. Either way its processor time counts in the window
  // that stops a script keeping the game slow. Does nothing when no script
  // is open.
  class GameWork {
   public:
    GameWork();
    ~GameWork();
    GameWork(const GameWork&) = delete;
    GameWork& operator=(const GameWork&) = delete;

   private:
    double start_;
    double startReal_;
  };
  // Whether the frame's stall bound is already spent, the running call
  // included (the game may put off work a script asked for until the next
  // frame).
  bool frameSpent() const;
  // Calls begun in a frame whose time was spent, refused the work they
  // tried (a call that only reads or sets a plain global tries none).
  int refusedCalls() const { return refused_; }

  // Counts what the script makes the game allocate; each raises LuaError
  // past its limit.
  void chargeSprite(int64_t width, int64_t height);
  void checkPicture(int64_t width, int64_t height) const;
  void chargeWiggle();
  // Before a tween starts (room among the live ones), and once it has.
  void reserveTween();
  void addTween(const std::shared_ptr<pxe::PxTween>& tween);
  void checkName(const std::string& what, const std::string& name) const;
  // The longest name the running script may pass (its budget's, on any
  // thread that has one; the default otherwise).
  static size_t nameBytesHere() { return current_ ? current_->limits_.nameBytes : ScriptLimits{}.nameBytes; }
  // Whether the script may print one more line.
  bool mayPrint() { return printed_++ < limits_.printedLines; }

  // The limits this budget was opened with.
  const ScriptLimits& openedLimits() const { return limits_; }
  int64_t heapBytes() const { return heap_.load(std::memory_order_relaxed); }
  // Room left on the script's heap: an allocation past it fails at once.
  int64_t heapLeft() const { return limits_.heapBytes - heapBytes(); }
  int64_t peakHeapBytes() const { return peakHeap_.load(std::memory_order_relaxed); }
  // Longest processor time of one frame's calls so far, the game's work for
  // them included.
  double longestFrameSeconds() const { return longestFrame_; }
  // Longest real time of one frame's calls and the game's work for the
  // script so far: what the stall bound holds.
  double longestStallSeconds() const { return longestStall_; }
  // The most the window has held so far (see windowShare).
  double busiestWindowSeconds() const { return busiestWindow_; }
  // Longest processor time of one frame's calls after the frame in which
  // the script was stopped (zero when it is not).
  double longestFrameAfterStopSeconds() const { return longestAfterStop_; }
  bool stopped() const { return !stopReason_.empty(); }
  const std::string& stopReason() const { return stopReason_; }
  void stop(const std::string& reason);

 private:
  static void* allocate(void* self, void* block, size_t oldSize, size_t newSize);
  static void countHook(lua_State* L, lua_Debug* ar);
  // The processor time of the script's thread, read from any thread, and
  // that of the calling thread (what the game's work for a script costs).
  double cpuSeconds() const;
  static double threadSeconds();
  static double realSeconds();
  bool onScriptThread() const;
  // Whether the running call is past either of its deadlines.
  bool pastDeadline(double cpuNow, double realNow, double work = 0) const;
  void overrun(const char* what);
  // Raises the error of a call past its deadline.
  [[noreturn]] void raiseOverrun(lua_State* L);
  void markOverrun(double now, double work);
  void setHook(int every);
  void setDeadline();
  void watch();
  static int watchdogSignal();
  static void onWatchdogSignal(int);

  static inline thread_local ScriptBudget* current_ = nullptr;
  static inline thread_local int gameWorkDepth_ = 0;

  lua_State* L_;
  ScriptLimits limits_;
  lua_Alloc baseAlloc_ = nullptr;
  void* baseData_ = nullptr;
  // Written by the thread using the state, one at a time; read by the
  // game's while its own collection of the heap may run on the script's.
  std::atomic<int64_t> heap_ = 0;
  std::atomic<int64_t> peakHeap_ = 0;

  int depth_ = 0;
  const char* stackBase_ = nullptr;
  int64_t instructionsLeft_ = 0;
  // Processor time of the script's thread, and real time, at the call's start.
  double callStart_ = 0;
  double callStartReal_ = 0;
  // The call's own limit (moved on by the game's work) and the frame's.
  double ownDeadline_ = 0;
  double callGameWork_ = 0;
  double frameOwnLeft_ = 0;
  double stallLeft_ = 0;
  // The running call's deadlines, on the script thread's processor clock
  // and on the real clock, read by the watchdog.
  std::atomic<double> deadline_ = 0;
  std::atomic<double> realDeadline_ = 0;
  std::atomic<bool> inCall_ = false;
  // The frame's processor time (calls and the game's work for them), the
  // game's share of it, and its real time.
  double frameUsed_ = 0;
  double frameGameWork_ = 0;
  double frameReal_ = 0;
  bool overran_ = false;
  bool ownOverrun_ = false;
  double sinceClock_ = 0;
  int overruns_ = 0;
  std::deque<std::pair<double, double>> window_;
  double windowTime_ = 0;
  double windowCost_ = 0;
  double busiestWindow_ = 0;
  double longestFrame_ = 0;
  double longestStall_ = 0;
  double longestAfterStop_ = 0;
  int refused_ = 0;
  bool refusedAtEntry_ = false;
  bool stoppedBefore_ = false;
  std::string stopReason_;

  // A thread that forces the count hook at either deadline, however the
  // script spends its time: a single instruction (comparing or joining two
  // long strings) may take milliseconds, and a game function may wait on
  // the disk. It signals the script's thread, which sets the hook.
  pthread_t scriptThread_{};
  clockid_t scriptClock_{};
  std::mutex watchMutex_;
  std::condition_variable wake_;
  std::atomic<int> hookEvery_ = 0;
  // Game work on the game's thread ran past the deadline: the script's
  // thread sets the hook to fail at once when it resumes.
  std::atomic<bool> failNext_ = false;
  bool quit_ = false;
  std::thread watchdog_;

  int sprites_ = 0;
  int64_t spritePixels_ = 0;
  int wiggles_ = 0;
  int printed_ = 0;
  std::vector<std::weak_ptr<pxe::PxTween>> tweens_;
};

}  // namespace game
