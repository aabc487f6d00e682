#include "game/lua/ScriptBudget.h"

#include <time.h>

#include <algorithm>

#include "game/lua/LuaValue.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "pxe/tweens/PxTween.h"

namespace game {

namespace {

// The instruction hook fires every this many instructions.
constexpr int kHookEvery = 1000;
// Steps of C work between two readings of the clock.
constexpr int64_t kClockEvery = 50'000;
// What one check from a C function counts as.
constexpr int64_t kCheckCost = 500;

const char* stackAddress() { return static_cast<const char*>(__builtin_frame_address(0)); }

std::string megabytes(int64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

ScriptBudget::ScriptBudget(lua_State* L) : L_(L), limits_(limits) {
  current_ = this;
  baseAlloc_ = lua_getallocf(L, &baseData_);
  heap_ = peakHeap_ = int64_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
  lua_setallocf(L, allocate, this);
  lua_sethook(L, countHook, LUA_MASKCOUNT, kHookEvery);
}

ScriptBudget::~ScriptBudget() {
  if (current_ == this) current_ = nullptr;
}

void ScriptBudget::restoreAllocator() {
  lua_setallocf(L_, baseAlloc_, baseData_);
}

void* ScriptBudget::allocate(void* self, void* block, size_t oldSize, size_t newSize) {
  auto* budget = static_cast<ScriptBudget*>(self);
  const int64_t grows = int64_t(newSize) - int64_t(block ? oldSize : 0);
  // Past the cap the allocation fails: Lua raises its memory error in the
  // script, which cannot take more.
  if (newSize != 0 && grows > 0 && budget->heap_ + grows > budget->limits_.heapBytes) return nullptr;
  void* result = budget->baseAlloc_(budget->baseData_, block, oldSize, newSize);
  if (result || newSize == 0) {
    budget->heap_ += grows;
    budget->peakHeap_ = std::max(budget->peakHeap_, budget->heap_);
  }
  return result;
}

double ScriptBudget::cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void ScriptBudget::enter() {
  if (depth_++ > 0) return;
  stackBase_ = stackAddress();
  instructionsLeft_ = limits_.instructions;
  callStart_ = cpuSeconds();
  // A call gets its own time, but never more than the frame has left.
  deadline_ = callStart_ + std::min(limits_.callSeconds, limits_.frameSeconds - frameUsed_);
  gameWorkLeft_ = limits_.gameWorkSeconds;
  overran_ = false;
  sinceClock_ = 0;
  lua_sethook(L_, countHook, LUA_MASKCOUNT, kHookEvery);
}

bool ScriptBudget::leave(bool outOfMemory) {
  if (depth_ == 0 || --depth_ > 0) return false;
  frameUsed_ += cpuSeconds() - callStart_;
  if (overran_) overrun("time");
  if (outOfMemory) overrun("heap");
  return overran_;
}

void ScriptBudget::endFrame() {
  longestFrame_ = std::max(longestFrame_, frameUsed_);
  slowFrames_.push_back(frameUsed_ > limits_.slowFrameSeconds);
  frameUsed_ = 0;
  if (slowFrames_.size() > size_t(std::max(1, limits_.frameWindow))) slowFrames_.pop_front();
  const auto slow = std::count(slowFrames_.begin(), slowFrames_.end(), true);
  if (slow >= limits_.slowFramesToStop && !stopped())
    stop("it took more than " + kit::numberText(limits_.slowFrameSeconds * 1000) + " ms in " + std::to_string(slow) +
         " of the last " + std::to_string(slowFrames_.size()) + " frames");
}

void ScriptBudget::overrun(const char* what) {
  if (++overruns_ >= limits_.overrunsToStop && !stopped())
    stop("it ran past its budget " + std::to_string(overruns_) + " times (the last time, of " + what + ")");
}

void ScriptBudget::stop(const std::string& reason) {
  if (stopped()) return;
  stopReason_ = reason;
  kit::logWarning("Song script stopped for the rest of the song: " + reason);
}

std::string ScriptBudget::overrunMessage() const {
  return "the script ran past its budget (" + std::to_string(limits_.instructions) + " instructions or " +
         kit::numberText(limits_.callSeconds * 1000) + " ms) and was stopped";
}

bool ScriptBudget::spend(int64_t steps) {
  if (overran_) return true;
  if ((sinceClock_ += steps) < kClockEvery) return false;
  sinceClock_ = 0;
  if (depth_ > 0 && cpuSeconds() > deadline_) overran_ = true;
  return overran_;
}

void ScriptBudget::countHook(lua_State* L, lua_Debug*) {
  ScriptBudget* budget = current_;
  if (!budget || budget->depth_ == 0) return;
  budget->instructionsLeft_ -= kHookEvery;
  if (budget->instructionsLeft_ <= 0) budget->overran_ = true;
  if (!budget->overran_ && budget->spend(kHookEvery * 20)) budget->overran_ = true;
  if (!budget->overran_) return;
  // From now on every instruction fails, so a script that catches the error
  // cannot carry on: the first instruction outside its pcall ends the call.
  lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
  raiseLuaError(L, budget->overrunMessage());
}

void ScriptBudget::check(lua_State* L) { checkWork(L, kCheckCost); }

void ScriptBudget::checkWork(lua_State* L, int64_t work) {
  ScriptBudget* budget = current_;
  if (!budget || budget->depth_ == 0) return;
  if (size_t(budget->stackBase_ - stackAddress()) > budget->limits_.cStackBytes)
    raiseLuaError(L, "C stack overflow (calls nested too deeply through C functions)");
  if (budget->spend(work)) raiseLuaError(L, budget->overrunMessage());
}

ScriptBudget::GameWork::GameWork() : start_(current_ && current_->depth_ > 0 ? cpuSeconds() : -1) {}

ScriptBudget::GameWork::~GameWork() {
  ScriptBudget* budget = current_;
  if (start_ < 0 || !budget || budget->depth_ == 0) return;
  const double extra = std::min(cpuSeconds() - start_, budget->gameWorkLeft_);
  budget->deadline_ += extra;
  budget->gameWorkLeft_ -= extra;
}

void ScriptBudget::checkNow(lua_State* L) {
  if (ScriptBudget* budget = current_) budget->sinceClock_ = kClockEvery;
  check(L);
}

void ScriptBudget::checkPicture(int64_t width, int64_t height) const {
  if (width * height > limits_.picturePixels)
    throw LuaError("makeSprite: the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, more than a script may load (" + std::to_string(limits_.picturePixels) + " pixels)");
}

void ScriptBudget::chargeSprite(int64_t width, int64_t height) {
  if (sprites_ >= limits_.sprites)
    throw LuaError("makeSprite: a script may make at most " + std::to_string(limits_.sprites) + " sprites");
  if (spritePixels_ + width * height > limits_.spritePixels)
    throw LuaError("makeSprite: the script's sprites would take more than " +
                   megabytes(limits_.spritePixels * 4) + " of pictures");
  ++sprites_;
  spritePixels_ += width * height;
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
