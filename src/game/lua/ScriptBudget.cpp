#include "game/lua/ScriptBudget.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <utility>

#include "game/lua/LuaValue.h"
#include "game/lua/ScriptThread.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "pxe/tweens/PxTween.h"

namespace game {

namespace {

// The instruction hook fires every this many instructions.
constexpr int kHookEvery = 1000;
// Steps of C work between two readings of the clock.
constexpr double kClockEvery = 50'000;
// What one check from a C function counts as.
constexpr double kCheckCost = 500;
// How often the watchdog looks at a running call, and for one while none
// runs.
constexpr auto kWatchEvery = std::chrono::milliseconds(2);
constexpr auto kIdleWatchEvery = std::chrono::milliseconds(20);
// A frame whose length the game did not give counts as this long.
constexpr double kNominalFrame = 1.0 / 60;

const char* stackAddress() { return static_cast<const char*>(__builtin_frame_address(0)); }

std::string megabytes(int64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

std::string milliseconds(double seconds) { return kit::numberText(std::round(seconds * 1000)) + " ms"; }

double secondsOf(const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) * 1e-9; }

// The product of two sizes, saturated: a picture's header may claim any.
int64_t area(int64_t width, int64_t height) {
  int64_t result = 0;
  if (width < 0 || height < 0 || __builtin_mul_overflow(width, height, &result)) return INT64_MAX;
  return result;
}

}  // namespace

ScriptBudget::ScriptBudget(lua_State* L) : L_(L), limits_(limits) {
  current_ = this;
  scriptThread_ = pthread_self();
  scriptClock_ = CLOCK_THREAD_CPUTIME_ID;
  baseAlloc_ = lua_getallocf(L, &baseData_);
  heap_ = int64_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
  peakHeap_ = heap_.load();
  lua_setallocf(L, allocate, this);
  setHook(kHookEvery);
  // The watchdog, and the game's thread, read this thread's processor clock.
  if (pthread_getcpuclockid(scriptThread_, &scriptClock_) == 0) {
    watchdogSignal();
    watchdog_ = std::thread([this] { watch(); });
  }
}

ScriptBudget::~ScriptBudget() {
  {
    std::lock_guard lock(watchMutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
  lua_sethook(L_, nullptr, 0, 0);
  // LuaJIT gives its arena back on close only while its own allocator is
  // in place.
  lua_setallocf(L_, baseAlloc_, baseData_);
  if (current_ == this) current_ = nullptr;
}

void* ScriptBudget::allocate(void* self, void* block, size_t oldSize, size_t newSize) {
  auto* budget = static_cast<ScriptBudget*>(self);
  const int64_t grows = int64_t(newSize) - int64_t(block ? oldSize : 0);
  // Past the cap the allocation fails: Lua raises its memory error in the
  // script, which cannot take more.
  const int64_t heap = budget->heap_.load(std::memory_order_relaxed);
  if (newSize != 0 && grows > 0 && heap + grows > budget->limits_.heapBytes) return nullptr;
  void* result = budget->baseAlloc_(budget->baseData_, block, oldSize, newSize);
  if (result || newSize == 0) {
    budget->heap_.store(heap + grows, std::memory_order_relaxed);
    if (heap + grows > budget->peakHeap_.load(std::memory_order_relaxed))
      budget->peakHeap_.store(heap + grows, std::memory_order_relaxed);
  }
  return result;
}

double ScriptBudget::cpuSeconds() const {
  timespec now{};
  if (clock_gettime(scriptClock_, &now) != 0) return threadSeconds();
  return secondsOf(now);
}

double ScriptBudget::threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return secondsOf(now);
}

bool ScriptBudget::onScriptThread() const { return pthread_equal(pthread_self(), scriptThread_) != 0; }

double ScriptBudget::realSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return secondsOf(now);
}

bool ScriptBudget::pastDeadline(double cpuNow, double realNow, double work) const {
  const double seconds = work / kStepsPerSecond;
  return cpuNow + seconds > deadline_.load() || realNow + seconds > realDeadline_.load();
}

void ScriptBudget::setHook(int every) {
  hookEvery_ = every;
  lua_sethook(L_, countHook, LUA_MASKCOUNT, every);
}

// The watchdog's signal, on the script's own thread: the hook set here
// fires at the script's next instruction, which reads the clock itself.
// Setting the hook from a signal handler is what Lua allows asynchronously;
// from another thread it could race with the virtual machine's own flags.
void ScriptBudget::onWatchdogSignal(int) {
  const int saved = errno;
  ScriptBudget* budget = current_;
  if (budget && budget->inCall_.load()) budget->setHook(1);
  errno = saved;
}

void ScriptBudget::watch() {
  std::unique_lock lock(watchMutex_);
  while (!wake_.wait_for(lock, inCall_.load() ? kWatchEvery : kIdleWatchEvery, [this] { return quit_; })) {
    if (!inCall_.load() || hookEvery_.load() == 1) continue;
    timespec now{};
    const bool ownPast = clock_gettime(scriptClock_, &now) == 0 && secondsOf(now) > deadline_.load();
    if (ownPast || realSeconds() > realDeadline_.load()) pthread_kill(scriptThread_, watchdogSignal());
  }
}

int ScriptBudget::watchdogSignal() {
  static const int signal = [] {
    const int chosen = SIGRTMIN + 4;
    struct sigaction action {};
    action.sa_handler = onWatchdogSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(chosen, &action, nullptr);
    return chosen;
  }();
  return signal;
}

// The script's own time is read on its thread's processor clock, the
// frame's stall on the real clock. A frame's time is shared by its calls:
// what earlier calls took is gone for the later ones, and a call in a frame
// whose time is spent gets none at all, for a slice granted to each call
// would add up over the hooks of a frame, and a game function it calls
// runs whole once started.
void ScriptBudget::setDeadline() {
  ownDeadline_ = callStart_ + limits_.callSeconds;
  deadline_ = std::min(ownDeadline_, callStart_ + frameOwnLeft_);
  realDeadline_ = callStartReal_ + stallLeft_;
}

void ScriptBudget::enter() {
  if (depth_++ > 0) return;
  stackBase_ = stackAddress();
  instructionsLeft_ = limits_.instructions;
  callStart_ = cpuSeconds();
  callStartReal_ = realSeconds();
  callGameWork_ = 0;
  frameOwnLeft_ = limits_.frameSeconds - (frameUsed_ - frameGameWork_);
  stallLeft_ = limits_.stallSeconds - frameReal_;
  setDeadline();
  overran_ = ownOverrun_ = false;
  sinceClock_ = 0;
  // Refused: the first instruction, or the first C function that works for
  // the script, fails. Reading and setting plain globals still works.
  refusedAtEntry_ = frameOwnLeft_ <= 0 || stallLeft_ <= 0;
  if (refusedAtEntry_) {
    markOverrun(callStart_, 0);
    setHook(1);
  } else {
    setHook(kHookEvery);
  }
  inCall_ = true;
}

bool ScriptBudget::leave(bool outOfMemory) {
  if (depth_ == 0 || --depth_ > 0) return false;
  inCall_ = false;
  // A call that ends past its deadline (in its last C function, say) has
  // overrun as much as one stopped inside.
  const double now = cpuSeconds();
  const double real = realSeconds();
  if (!overran_ && pastDeadline(now, real)) markOverrun(now, 0);
  // The game's work for the call ran on the game's thread, while this one
  // waited: it is added to the frame's time, not found in this clock.
  frameUsed_ += now - callStart_ + callGameWork_;
  frameGameWork_ += callGameWork_;
  frameReal_ += real - callStartReal_;
  if (overran_ && ownOverrun_) overrun("time");
  if (outOfMemory) overrun("heap");
  return overran_ && ownOverrun_;
}

void ScriptBudget::markOverrun(double now, double work) {
  overran_ = true;
  ownOverrun_ = instructionsLeft_ <= 0 || now + work / kStepsPerSecond > ownDeadline_;
}

bool ScriptBudget::frameSpent() const {
  const double running = inCall_.load() ? realSeconds() - callStartReal_ : 0;
  return frameReal_ + running >= limits_.stallSeconds;
}

void ScriptBudget::endFrame(double elapsed) {
  if (!(elapsed > 0)) elapsed = kNominalFrame;
  longestFrame_ = std::max(longestFrame_, frameUsed_);
  longestStall_ = std::max(longestStall_, frameReal_);
  if (stoppedBefore_) longestAfterStop_ = std::max(longestAfterStop_, frameUsed_);
  window_.emplace_back(elapsed, frameUsed_);
  windowTime_ += elapsed;
  windowCost_ += frameUsed_;
  while (window_.size() > 1 && windowTime_ - window_.front().first >= limits_.windowSeconds) {
    windowTime_ -= window_.front().first;
    windowCost_ -= window_.front().second;
    window_.pop_front();
  }
  busiestWindow_ = std::max(busiestWindow_, windowCost_);
  frameUsed_ = frameGameWork_ = frameReal_ = 0;
  if (!stopped() && windowCost_ > limits_.windowShare * limits_.windowSeconds)
    stop("it kept the game slow: its calls and the game's work for them took " + milliseconds(windowCost_) +
         " of the last " + milliseconds(windowTime_) + " of the game's time");
  stoppedBefore_ = stopped();
}

void ScriptBudget::overrun(const char* what) {
  if (++overruns_ >= limits_.overrunsToStop && !stopped())
    stop("it ran past its budget " + std::to_string(overruns_) + " times (the last time, of " + what + ")");
}

void ScriptBudget::stop(const std::string& reason) {
  if (stopped()) return;
  stopReason_ = reason;
  // An abandoned script has had its one line.
  if (ScriptThread::abandonedHere()) return;
  kit::logWarning("Song script stopped for the rest of the song: " + reason);
}

std::string ScriptBudget::overrunMessage() const {
  if (!ownOverrun_)
    return "the script ran past its budget for this frame (" + milliseconds(limits_.stallSeconds) +
           " with the game's work for it, " + milliseconds(limits_.frameSeconds) + " of its own) and was stopped";
  return "the script ran past its budget (" + std::to_string(limits_.instructions) + " instructions or " +
         milliseconds(limits_.callSeconds) + ") and was stopped";
}

bool ScriptBudget::spend(double steps) {
  if (overran_) return true;
  if (!(steps >= 0)) steps = HUGE_VAL;
  // Once the watchdog has seen the deadline pass, the clock is read at
  // every step: a loop in C whose steps cost more than they are charged
  // still ends one step after it.
  if ((sinceClock_ += steps) < kClockEvery && hookEvery_.load(std::memory_order_relaxed) != 1) return false;
  sinceClock_ = 0;
  if (depth_ == 0) return false;
  // The work is refused before it starts when it would end past the
  // deadline: C work cannot be cut short.
  const double now = cpuSeconds();
  if (pastDeadline(now, realSeconds(), steps)) markOverrun(now, steps);
  return overran_;
}

void ScriptBudget::countHook(lua_State* L, lua_Debug*) {
  ScriptBudget* budget = current_;
  if (!budget || budget->depth_ == 0) return;
  const int every = budget->hookEvery_;
  budget->instructionsLeft_ -= every;
  if (budget->instructionsLeft_ <= 0 && !budget->overran_) budget->markOverrun(budget->cpuSeconds(), 0);
  // Forced by the watchdog: the clock is read now.
  if (!budget->overran_ && budget->spend(every == 1 ? kClockEvery : kHookEvery * 20.0)) budget->overran_ = true;
  if (!budget->overran_) {
    if (every == 1) budget->setHook(kHookEvery);
    return;
  }
  // From now on every instruction fails, so a script that catches the error
  // cannot carry on: the first instruction outside its pcall ends the call.
  if (every != 1) budget->setHook(1);
  budget->raiseOverrun(L);
}

void ScriptBudget::raiseOverrun(lua_State* L) {
  if (std::exchange(refusedAtEntry_, false)) ++refused_;
  raiseLuaError(L, overrunMessage());
}

void ScriptBudget::check(lua_State* L) { checkWork(L, kCheckCost); }

void ScriptBudget::checkWork(lua_State* L, double work) {
  ScriptBudget* budget = current_;
  if (!budget || budget->depth_ == 0) return;
  if (budget->onScriptThread() && size_t(budget->stackBase_ - stackAddress()) > budget->limits_.cStackBytes)
    raiseLuaError(L, "C stack overflow (calls nested too deeply through C functions)");
  if (budget->spend(work)) budget->raiseOverrun(L);
}

void ScriptBudget::checkAfter(lua_State* L, double work) {
  if (work >= kClockEvery) checkNow(L);
}

void ScriptBudget::checkNow(lua_State* L) {
  if (ScriptBudget* budget = current_) budget->sinceClock_ = kClockEvery;
  check(L);
}

// Only the outermost of nested work counts: a game function may wrap its
// parts again.
ScriptBudget::GameWork::GameWork()
    : start_(gameWorkDepth_++ == 0 && current_ ? threadSeconds() : -1), startReal_(start_ < 0 ? 0 : realSeconds()) {}

ScriptBudget::GameWork::~GameWork() {
  --gameWorkDepth_;
  ScriptBudget* budget = current_;
  if (start_ < 0 || !budget) return;
  const double real = realSeconds();
  const double took = threadSeconds() - start_;
  if (budget->depth_ == 0) {
    budget->frameUsed_ += took;
    budget->frameGameWork_ += took;
    budget->frameReal_ += real - startReal_;
    return;
  }
  budget->callGameWork_ += took;
  // Past the frame's bound the script's next instruction fails. The hook
  // is the script thread's to set: from here it would race with the
  // watchdog's signal.
  const double now = budget->cpuSeconds();
  if (budget->pastDeadline(now, real) && !budget->overran_) {
    budget->markOverrun(now, 0);
    if (budget->onScriptThread())
      budget->setHook(1);
    else
      budget->failNext_ = true;
  }
}

void ScriptBudget::afterGameRequest() {
  if (failNext_.exchange(false) && depth_ > 0) setHook(1);
}

void ScriptBudget::checkPicture(int64_t width, int64_t height) const {
  if (area(width, height) > limits_.picturePixels)
    throw LuaError("makeSprite: the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, more than a script may load (" + std::to_string(limits_.picturePixels) + " pixels)");
}

void ScriptBudget::chargeSprite(int64_t width, int64_t height) {
  if (sprites_ >= limits_.sprites)
    throw LuaError("makeSprite: a script may make at most " + std::to_string(limits_.sprites) + " sprites");
  if (area(width, height) > limits_.spritePixels - spritePixels_)
    throw LuaError("makeSprite: the script's sprites would take more than " +
                   megabytes(limits_.spritePixels * 4) + " of pictures");
  ++sprites_;
  spritePixels_ += area(width, height);
}

void ScriptBudget::chargeWiggle() {
  if (wiggles_ >= limits_.wiggles)
    throw LuaError("createWiggle: a script may make at most " + std::to_string(limits_.wiggles) + " wiggle effects");
  ++wiggles_;
}

void ScriptBudget::reserveTween() {
  if (tweens_.size() >= limits_.liveTweens)
    std::erase_if(tweens_, [](const std::weak_ptr<pxe::PxTween>& t) {
      auto live = t.lock();
      return !live || live->finished;
    });
  if (tweens_.size() >= limits_.liveTweens)
    throw LuaError("a script may run at most " + std::to_string(limits_.liveTweens) + " tweens at once");
}

void ScriptBudget::addTween(const std::shared_ptr<pxe::PxTween>& tween) { tweens_.push_back(tween); }

void ScriptBudget::checkName(const std::string& what, const std::string& name) const {
  if (name.size() > limits_.nameBytes)
    throw LuaError(what + " is " + std::to_string(name.size()) + " bytes long; at most " +
                   std::to_string(limits_.nameBytes) + " are taken");
}

}  // namespace game
