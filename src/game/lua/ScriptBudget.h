#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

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
  // Processor time of one call into the script, and of all calls between
  // two frames: the thread's own time, so a busy machine does not count.
  double callSeconds = 0.1;
  double frameSeconds = 0.15;
  // The game's own work for a call (decoding a picture, building a shader,
  // loading a character or a stage) is not the script's time, up to this
  // much per call; the caps on what scripts make bound it over a song.
  double gameWorkSeconds = 0.5;
  // A frame whose calls took longer is slow; this many slow frames among
  // the last `frameWindow` stop the script.
  double slowFrameSeconds = 0.02;
  int slowFramesToStop = 30;
  int frameWindow = 60;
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
// time again and again is stopped for the rest of the song.
//
// One per script host; C functions called from the script reach the open
// one through `current()`.
class ScriptBudget {
 public:
  // The limits of hosts opened from now on (tests lower them).
  static inline ScriptLimits limits;

  explicit ScriptBudget(lua_State* L);
  ~ScriptBudget();
  ScriptBudget(const ScriptBudget&) = delete;
  ScriptBudget& operator=(const ScriptBudget&) = delete;

  // The budget of the open script; null when none is open.
  static ScriptBudget* current() { return current_; }

  // A call into the script begins and ends: the instruction count, the
  // deadline and the C stack's base are set for the outermost call.
  void enter();
  // Ends a call; true when the budget stopped it. `outOfMemory`: the call
  // failed for want of heap, which counts against the script as well.
  bool leave(bool outOfMemory = false);
  // Closes the frame's accounting (the play screen calls it every frame).
  void endFrame();

  // Raises a Lua error when the running call has run past its time or its C
  // stack. C functions that do work for the script call it.
  static void check(lua_State* L);
  // The same, with `work` steps of C work about to be done for the script.
  static void checkWork(lua_State* L, int64_t work);
  // The same, reading the clock now: before game functions that may take
  // milliseconds each (loading a picture, a character, a stage, a shader).
  static void checkNow(lua_State* L);
  // Work done in C for the script: every so often the clock is read; past
  // the deadline, true (the caller stops and raises `overrunMessage`).
  bool spend(int64_t steps);
  std::string overrunMessage() const;

  // The game's own work while it lives: the call's deadline moves on by
  // the time it took (within gameWorkSeconds).
  class GameWork {
   public:
    GameWork();
    ~GameWork();
    GameWork(const GameWork&) = delete;
    GameWork& operator=(const GameWork&) = delete;

   private:
    double start_;
  };

  // Counts what the script makes the game allocate; each raises LuaError
  // past its limit.
  void chargeSprite(int64_t width, int64_t height);
  void checkPicture(int64_t width, int64_t height) const;
  void chargeWiggle();
  // Before a tween starts (room among the live ones), and once it has.
  void reserveTween();
  void addTween(const std::shared_ptr<pxe::PxTween>& tween);
  void checkName(const std::string& what, const std::string& name) const;
  // Whether the script may print one more line.
  bool mayPrint() { return printed_++ < limits_.printedLines; }

  int64_t heapBytes() const { return heap_; }
  int64_t peakHeapBytes() const { return peakHeap_; }
  // Longest processor time of one frame's calls so far.
  double longestFrameSeconds() const { return longestFrame_; }
  bool stopped() const { return !stopReason_.empty(); }
  const std::string& stopReason() const { return stopReason_; }
  void stop(const std::string& reason);
  // Gives the state back the allocator it came with, before it is closed:
  // the library lets go of its own arena (all the pages it mapped for the
  // state) only when the state still allocates with it, and otherwise keeps
  // every page of a closed state for the rest of the program.
  void restoreAllocator();

 private:
  static void* allocate(void* self, void* block, size_t oldSize, size_t newSize);
  static void countHook(lua_State* L, lua_Debug* ar);
  static double cpuSeconds();
  void overrun(const char* what);

  static inline ScriptBudget* current_ = nullptr;

  lua_State* L_;
  ScriptLimits limits_;
  lua_Alloc baseAlloc_ = nullptr;
  void* baseData_ = nullptr;
  int64_t heap_ = 0;
  int64_t peakHeap_ = 0;

  int depth_ = 0;
  const char* stackBase_ = nullptr;
  int64_t instructionsLeft_ = 0;
  double callStart_ = 0;
  double deadline_ = 0;
  double gameWorkLeft_ = 0;
  double frameUsed_ = 0;
  double frameStart_ = -1;
  bool overran_ = false;
  int64_t sinceClock_ = 0;
  int overruns_ = 0;
  std::deque<bool> slowFrames_;
  double longestFrame_ = 0;
  std::string stopReason_;

  int sprites_ = 0;
  int64_t spritePixels_ = 0;
  int wiggles_ = 0;
  int printed_ = 0;
  std::vector<std::weak_ptr<pxe::PxTween>> tweens_;
};

}  // namespace game
