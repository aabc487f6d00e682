#include "game/lua/ModchartState.h"

#include <optional>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <type_traits>
#include <utility>

#include <luajit.h>

#include "game/chart/Conductor.h"
#include "game/lua/LuaCamera.h"
#include "game/lua/LuaCharacter.h"
#include "game/lua/LuaGame.h"
#include "game/lua/LuaReceptor.h"
#include "game/lua/LuaSandbox.h"
#include "game/lua/LuaSprite.h"
#include "game/lua/LuaValue.h"
#include "game/lua/ScriptBudget.h"
#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/play/StaticArrow.h"
#include "game/play/WiggleEffect.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "platform/app/Alert.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/ShaderFilter.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/PxState.h"

namespace game {

KIT_BIND(ModchartState, kit::Object, "game.lua.ModchartState") {}

namespace {

// The host whose state is open; there is one at a time, like the state.
ModchartState* openHost = nullptr;

const char* const kAlertTitle = "Brel Engine Modcharts";

// An error text is cut to this length in the log, and kept to this length.
constexpr size_t kLoggedErrorBytes = 300;
constexpr size_t kKeptErrorBytes = 4096;
// The alert shows this much of the error (and the log keeps what it shows).
constexpr size_t kAlertErrorBytes = 1000;

// What a game function takes from a script's arguments.
const LuaValueLimits kArgumentLimits{.depth = 8, .entries = 1000, .bytes = 1 << 20};

// Never reached: every call into the state is protected. Should it happen
// all the same, the log says why the program ends.
int panic(lua_State* L) {
  kit::logError("Song script: unprotected Lua error: " + kit::logQuote(luaText(L, -1), kLoggedErrorBytes));
  std::abort();
}

// What the script's argument `index` of the game function `function` is, in
// its errors.
std::string argumentName(const std::string& function, int index) {
  if (function == "makeSprite" && index == 1) return "the picture's name";
  if (function == "makeSprite" && index == 2) return "the sprite's name";
  return "argument #" + std::to_string(index);
}

// What a PNG file's header takes: the signature and the image header chunk.
constexpr size_t kPngHeaderBytes = 24;

// Width and height of a PNG file from its header; false for anything else,
// a side of 0 or of more than PNG's 2^31 - 1 included (so that the two
// multiply without overflow).
bool pngSize(const std::vector<uint8_t>& bytes, int64_t& width, int64_t& height) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < kPngHeaderBytes || !std::equal(signature, signature + 8, bytes.begin())) return false;
  auto word = [&](size_t at) {
    return (int64_t(bytes[at]) << 24) | (int64_t(bytes[at + 1]) << 16) | (int64_t(bytes[at + 2]) << 8) | bytes[at + 3];
  };
  width = word(16);
  height = word(20);
  constexpr int64_t largestSide = 0x7FFFFFFF;
  return width > 0 && height > 0 && width <= largestSide && height <= largestSide;
}

// The most a PNG file of that size may take: every row unfiltered at 16 bits
// a channel, stored without compression, and room for other chunks. A
// larger file is refused unread.
uintmax_t largestPngFile(int64_t width, int64_t height) {
  const double bytes = (double(width) * 8 + 1) * double(height) * 1.01 + double(1 << 20);
  return bytes < 1e18 ? uintmax_t(bytes) : uintmax_t(1e18);
}

double settingNumber(const std::string& key) {
  kit::Value v = SaveSlotData::get(key);
  return v.isBool() ? (v.asBool() ? 1 : 0) : v.asFloat(0);
}

std::string textOf(const kit::Value& v) {
  if (v.isString()) return v.stringRef();
  if (v.isNumber()) return kit::numberText(v.asFloat());
  return {};
}

double numberOf(const kit::Value& v) { return v.isNumber() ? v.asFloat() : 0; }

const kit::Value& argAt(const std::vector<kit::Value>& args, size_t i) {
  static const kit::Value none;
  return i < args.size() ? args[i] : none;
}

// Lines the game logged during the outermost game call of a script, and
// the thread that logged each; kept by the log sink of GameCall, with the
// log's lock held, and logged once the call is over.
struct CapturedLine {
  kit::LogLevel level;
  std::string text;
  std::thread::id thread;
};
int gameCallDepth = 0;
std::vector<CapturedLine> capturedLines;
int capturedDropped = 0;
// Lines of one call kept whole enough to be cut and logged; a game call
// that logs without end is counted past them.
constexpr size_t kCapturedLines = ModchartState::kLoggedErrors + 1;

// The folder of the song's script; nothing for a song whose name names no
// folder.
std::optional<std::string> scriptFolder() {
  if (PlayState::isSM) return PlayState::pathToSm + "/";
  const auto folder = Paths::checkedSongFolder(PlayState::SONG.song());
  if (!folder) return std::nullopt;
  return "assets/data/" + *folder + "/";
}

}  // namespace

ModchartState::ModchartState() = default;

ModchartState::GameCall::GameCall() : outermost_(gameCallDepth++ == 0) {
  if (!outermost_) return;
  const std::thread::id caller = std::this_thread::get_id();
  outer_ = kit::setLogSink([caller](kit::LogLevel level, std::string_view text) {
    // Lines of other threads are not the script's: kept whole, logged as
    // they came once the call is over.
    if (std::this_thread::get_id() != caller) {
      capturedLines.push_back({level, std::string(text), std::this_thread::get_id()});
      return;
    }
    const auto mine = std::count_if(capturedLines.begin(), capturedLines.end(),
                                    [caller](const CapturedLine& line) { return line.thread == caller; });
    if (size_t(mine) >= kCapturedLines) {
      ++capturedDropped;
      return;
    }
    capturedLines.push_back({level, std::string(text.substr(0, kLoggedErrorBytes + 1)), caller});
  });
}

ModchartState::GameCall::~GameCall() {
  --gameCallDepth;
  if (!outermost_) return;
  kit::setLogSink(std::move(outer_));
  const auto lines = std::exchange(capturedLines, {});
  const int dropped = std::exchange(capturedDropped, 0);
  for (const auto& line : lines) {
    // A host closed meanwhile has no bound left: the few lines kept, already
    // cut, go out as they are, one line each (they may quote the names the
    // script gave).
    if (line.thread != std::this_thread::get_id() || !openHost)
      kit::log(line.level, kit::logQuote(line.text, line.text.size()));
    else
      openHost->logBounded(line.level, "Song script, in a game call: " + line.text);
  }
  if (openHost) openHost->unlogged_ += dropped;
}

void ModchartState::checkLoadName(const std::string& what, size_t size) {
  // Measured before anything copies it: a script may pass megabytes.
  const size_t most = ScriptBudget::nameBytesHere();
  if (size > most)
    throw LuaError(what + ": the name is " + std::to_string(size) + " bytes long; at most " + std::to_string(most) +
                   " are taken");
}

void ModchartState::chargeLoad(const std::string& what, std::string_view name) {
  ModchartState* host = openHost;
  if (!host || !host->budget_) return;
  checkLoadName(what, name.size());
  if (host->loads_ >= kLoadsPerSong)
    throw LuaError(what + ": a script may load at most " + std::to_string(kLoadsPerSong) +
                   " characters and stages in a song");
  ++host->loads_;
}

int64_t ModchartState::heapBytes() {
  if (!lua || !openHost || !openHost->budget_) return 0;
  return openHost->budget_->heapBytes();
}

ModchartState::~ModchartState() {
  if (openHost == this) die();
}

namespace {

// What one job of the script's thread gives back to the game's.
struct Outcome {
  int status = LUA_ERRRUN;
  kit::Value value;
  std::string error;
  bool overran = false;
};

struct ProtectedCall {
  std::function<kit::Value(lua_State*)>* body;
  kit::Value value;
};

// Only plain game values cross to the script's thread, where what a job
// holds is destroyed.
kit::Value plainValue(const kit::Value& value) {
  const auto type = value.type();
  return type == kit::Value::Type::Object || type == kit::Value::Type::Function ? kit::Value() : value;
}

}  // namespace

double ModchartState::waitAllowance() const {
  const ScriptLimits& limits = budget_ ? budget_->openedLimits() : ScriptBudget::limits;
  // A call in a frame whose time is spent is refused at once by the budget;
  // it still gets the grace to say so.
  return std::max(limits.graceSeconds, limits.stallSeconds + limits.graceSeconds - waitedThisFrame_);
}

int ModchartState::protect(const std::string& what, Body body, kit::Value* result) {
  if (!lua || abandoned_ || !thread_) return LUA_ERRRUN;
  // The game's own collection of the script's heap may still run: it is
  // waited for within the frame's bound, and past it the call is put off.
  if (!thread_->waitIdle(waitAllowance())) {
    waitedThisFrame_ += thread_->lastWaitSeconds();
    longestWait_ = std::max(longestWait_, waitedThisFrame_);
    return LUA_ERRRUN;
  }
  waitedThisFrame_ += thread_->lastWaitSeconds();
  auto outcome = std::make_shared<Outcome>();
  auto job = [L = lua, budget = budget_.get(), body = std::move(body), outcome]() mutable {
    lua_CFunction run = [](lua_State* L) -> int {
      auto* call = static_cast<ProtectedCall*>(lua_touserdata(L, 1));
      lua_settop(L, 0);
      // The game's own entry: in a frame whose time is spent it still reads
      // and sets plain globals; what the script would run is refused inside.
      return luaCatch(L, [&] {
        call->value = (*call->body)(L);
        return 0;
      });
    };
    ProtectedCall call{&body, {}};
    budget->enter();
    const int status = lua_cpcall(L, run, &call);
    outcome->overran = budget->leave(status == LUA_ERRMEM);
    if (status != 0) {
      outcome->error = luaText(L, -1, kKeptErrorBytes);
      lua_pop(L, 1);
    }
    outcome->status = status;
    outcome->value = std::move(call.value);
  };
  // Kept alive through the wait: a game function the script calls may close
  // the host meanwhile.
  const auto thread = thread_;
  calling_ = true;
  const bool done = thread->run(std::move(job), waitAllowance());
  calling_ = false;
  if (thread_ != thread) return LUA_ERRRUN;
  waitedThisFrame_ += thread_->lastWaitSeconds();
  longestWait_ = std::max(longestWait_, waitedThisFrame_);
  if (!done) {
    abandon(what);
    return LUA_ERRRUN;
  }
  // A script that filled its heap has garbage the collector has not yet
  // reached; without a collection every later call would fail too. A heap
  // full of what the script holds on to frees nothing, though, and a whole
  // collection of it takes long: once a frame at most, never for a stopped
  // script, and on the script's thread while the game goes on.
  if (outcome->status == LUA_ERRMEM && !collectedThisFrame_ && !stopped()) {
    collectedThisFrame_ = true;
    thread_->post([L = lua] { lua_gc(L, LUA_GCCOLLECT, 0); });
  }
  overran_ = outcome->overran;
  if (outcome->status != 0) reportError(what, outcome->error);
  if (result) *result = std::move(outcome->value);
  return outcome->status;
}

void ModchartState::abandon(const std::string& what) {
  const ScriptLimits limits = budget_ ? budget_->openedLimits() : ScriptBudget::limits;
  kit::logWarning("Song script abandoned for the rest of the song: " + what + " did not return within " +
                  kit::numberText(std::round((limits.stallSeconds + limits.graceSeconds) * 1000)) +
                  " ms of the frame; the song plays on without it");
  abandoned_ = true;
  ScriptBudget::setCurrent(nullptr);
  // The state and its budget are the thread's now: it closes them once the
  // operation it is in returns.
  lua_State* L = std::exchange(lua, nullptr);
  ScriptBudget* budget = budget_.release();
  if (thread_) thread_->abandon([L, budget] {
    delete budget;
    if (L) lua_close(L);
  });
  thread_.reset();
  releaseScriptObjects();
}

std::shared_ptr<ModchartState> ModchartState::createModchartState(bool) {
  auto host = std::make_shared<ModchartState>();
  host->owner_ = PlayState::instance.lock().get();
  const auto folder = Paths::checkedSongFolder(PlayState::SONG.song());
  // A song whose name names no folder has no script: the empty id is read
  // as none.
  const std::string path = PlayState::isSM ? PlayState::pathToSm + "/modchart.lua"
                           : folder        ? Paths::getPath("data/" + *folder + "/modchart.lua", "TEXT", std::nullopt)
                                           : std::string();
  if (!host->open() || !host->runScript(path)) return host;
  host->publishGlobals();
  host->registerFunctions();
  if (const auto& row = PlayState::strumLineNotes)
    for (int32_t i = 0; i < row->length; ++i)
      host->registerObject(std::make_shared<LuaReceptor>(row->at(i), "receptor_" + std::to_string(i)));
  host->registerObject(std::make_shared<LuaGame>());
  host->registerObject(std::make_shared<LuaWindow>());
  return host;
}

bool ModchartState::open() {
  // One state at a time: a host left open by an earlier screen goes first.
  if (openHost) openHost->die();
  // Whatever way the program ends, the open host closes before the game's
  // statics that its objects refer to are destroyed: a handler registered
  // now runs before the destructors of everything made before it.
  static const bool closesAtExit = std::atexit(closeAll) == 0;
  (void)closesAtExit;
  // An abandoned script may hold a heap and a processor until its last
  // operation returns: no second one is started beside it.
  if (abandonedRunning() > 0) {
    kit::logWarning("Song script not started: the script of an earlier song is still running; this song plays "
                    "without its script");
    return false;
  }
  struct Made {
    lua_State* L = nullptr;
    ScriptBudget* budget = nullptr;
  };
  auto made = std::make_shared<Made>();
  thread_ = std::make_shared<ScriptThread>();
  // The state and its budget are made on the script's thread: the budget
  // watches the thread it is opened on.
  const bool opened = thread_->run(
      [made] {
        made->L = luaL_newstate();
        if (!made->L) return;
        lua_atpanic(made->L, panic);
        // Compiled traces skip the instruction count, so scripts run interpreted.
        luaJIT_setmode(made->L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
        made->budget = new ScriptBudget(made->L);
      },
      waitAllowance());
  if (!opened) {
    thread_->abandon([made] {
      delete made->budget;
      if (made->L) lua_close(made->L);
    });
    thread_.reset();
    return false;
  }
  if (!made->L) {
    thread_.reset();
    return false;
  }
  lua = made->L;
  budget_.reset(made->budget);
  ScriptBudget::setCurrent(budget_.get());
  openHost = this;
  if (protect("opening the libraries", [](lua_State* L) {
        openSandbox(L);
        return kit::Value();
      }) != 0) {
    die();
    return false;
  }
  return true;
}

bool ModchartState::runScript(const std::string& path) {
  std::string refusal;
  auto text = kit::Assets::getText(kit::Input::Script, path, &refusal);
  std::string message = "cannot open " + kit::logQuote(path) + (refusal.empty() ? "" : ": " + refusal);
  if (text) {
    auto source = std::make_shared<const std::string>(std::move(*text));
    const int status = protect("the main chunk", [source, name = "@" + path](lua_State* L) {
      if (loadText(L, source->data(), source->size(), name) != 0) lua_error(L);
      lua_call(L, 0, 0);
      return kit::Value();
    });
    if (status == 0) return true;
    // Abandoned: the song plays on without it; the line is logged.
    if (abandoned_) return false;
    message = lastError_;
  }
  kit::alert(kAlertTitle, "LUA COMPILE ERROR:\n" + message.substr(0, kAlertErrorBytes) +
                              (message.size() > kAlertErrorBytes ? "..." : ""));
  kit::logError("Song script " + kit::logQuote(path) + " did not load: " + kit::logQuote(message, kLoggedErrorBytes));
  die();
  // The play screen leaves once it is up: a switch asked for while it is
  // still being made would be undone by its own entrance.
  failedToLoad_ = true;
  return false;
}

void ModchartState::publishGlobals() {
  auto screen = PlayState::instance.lock();
  const auto hud = screen ? screen->camHUD : nullptr;
  const double scroll = SaveSlotData::readFloat("scrollSpeed", 1);
  const double camZoom = pxe::PxG::camera ? pxe::PxG::camera->zoom() : 1;
  const double camAngle = pxe::PxG::camera ? pxe::PxG::camera->angle() : 0;
  const std::pair<const char*, double> globals[] = {
      {"difficulty", PlayState::storyDifficulty},
      {"bpm", Conductor::bpm},
      {"scrollspeed", scroll != 1 ? scroll : PlayState::SONG.speed()},
      {"fpsCap", settingNumber("fpsCap")},
      {"downscroll", settingNumber("downscroll")},
      {"flashing", settingNumber("flashing")},
      {"distractions", settingNumber("distractions")},
      {"colour", settingNumber("colour")},
      {"curStep", 0},
      {"curBeat", 0},
      {"crochet", Conductor::stepCrochet},
      {"safeZoneOffset", Conductor::safeZoneOffset},
      {"hudZoom", hud ? hud->zoom() : 1},
      {"cameraZoom", camZoom},
      {"cameraAngle", camAngle},
      {"camHudAngle", hud ? hud->angle() : 0},
      {"followXOffset", 0},
      {"followYOffset", 0},
      {"showOnlyStrums", 0},
      {"strumLine1Visible", 1},
      {"strumLine2Visible", 1},
      {"screenWidth", pxe::PxG::width},
      {"screenHeight", pxe::PxG::height},
      {"windowWidth", pxe::PxG::width},
      {"windowHeight", pxe::PxG::height},
      {"hudWidth", hud ? hud->width() : 0},
      {"hudHeight", hud ? hud->height() : 0},
      {"mustHit", 0},
      {"strumLineY", screen && screen->strumLine ? screen->strumLine->y() : 0},
  };
  for (const auto& [name, value] : globals) setVar(name, value);
}

void ModchartState::addCallback(const std::string& name, Callback callback) {
  callbacks_[name] = std::move(callback);
  // The host is the closure's upvalue, never dereferenced on the script's
  // thread: only the game's side of a call, on the game's thread, uses it.
  protect("registering " + name, [name, host = static_cast<void*>(this)](lua_State* L) {
    lua_pushlstring(L, name.data(), name.size());
    lua_pushlightuserdata(L, host);
    lua_pushcclosure(L, callbackHandler, 2);
    setRawGlobal(L, name);
    return kit::Value();
  });
}

int ModchartState::callbackHandler(lua_State* L) {
  ScriptBudget::checkNow(L);
  return luaCall(L, [L]() -> int {
    auto* host = static_cast<ModchartState*>(lua_touserdata(L, lua_upvalueindex(2)));
    const std::string name = luaText(L, lua_upvalueindex(1));
    const int count = lua_gettop(L);
    if (count > 5) throw LuaError("> 5 arguments is not supported");
    // The arguments are converted here, on the script's thread: a table's
    // walk or a long text costs the script's time, never the game's. Each
    // text is a name or an id, measured before it is copied.
    std::vector<kit::Value> args;
    for (int i = 1; i <= count; ++i) {
      const size_t size = lua_type(L, i) == LUA_TSTRING ? lua_objlen(L, i) : 0;
      if (size > ScriptBudget::nameBytesHere() && size <= size_t(kArgumentLimits.bytes))
        throw LuaError(name + ": " + argumentName(name, i) + " is " + std::to_string(size) + " bytes long; at most " +
                       std::to_string(ScriptBudget::nameBytesHere()) + " are taken");
      args.push_back(luaToValue(L, i, kArgumentLimits));
      if (args.back().isFloat() && !std::isfinite(args.back().asFloat()))
        throw LuaError(name + ": argument #" + std::to_string(i) + " is not a finite number");
    }
    kit::Value result;
    std::vector<LuaShape> made;
    ScriptThread::onGame([&] {
      auto found = host->callbacks_.find(name);
      if (found == host->callbacks_.end()) return;
      auto* outer = std::exchange(host->registering_, &made);
      struct Restore {
        ModchartState* host;
        std::vector<LuaShape>* outer;
        ~Restore() { host->registering_ = outer; }
      } restore{host, outer};
      GameCall call;
      result = plainValue(found->second(args));
    });
    // What the call made for the script, built on the thread of the script
    // function that called it.
    for (const auto& shape : made) LuaClass::Register(L, shape);
    return result.isNull() ? 0 : pushValue(L, result);
  });
}

WiggleEffect& ModchartState::wiggle(const kit::Value& id) {
  auto found = luaWiggles.find(textOf(id));
  if (found == luaWiggles.end() || !found->second) throw LuaError("No wiggle effect with the id " + textOf(id));
  return *found->second;
}

void ModchartState::registerFunctions() {
  auto cameraWiggle = [this](std::shared_ptr<pxe::PxCamera> PlayState::*camera) {
    return [this, camera](const std::vector<kit::Value>& a) {
      auto& effect = wiggle(argAt(a, 0));
      auto screen = PlayState::instance.lock();
      if (screen && (*screen).*camera)
        ((*screen).*camera)->setFilters({std::make_shared<kit::ShaderFilter>(effect.shader)});
      return kit::Value();
    };
  };
  addCallback("makeSprite", [this](const std::vector<kit::Value>& a) {
    const kit::Value& behind = argAt(a, 2);
    return kit::Value(makeLuaSprite(textOf(argAt(a, 0)), textOf(argAt(a, 1)), SaveSlotData::truthOf(behind)));
  });
  addCallback("setNoteWiggle", cameraWiggle(&PlayState::camNotes));
  addCallback("setSustainWiggle", cameraWiggle(&PlayState::camSustains));
  addCallback("createWiggle", [this](const std::vector<kit::Value>& a) {
    budget_->chargeWiggle();
    auto effect = std::make_shared<WiggleEffect>();
    effect->set_waveAmplitude(numberOf(argAt(a, 1)));
    effect->set_waveSpeed(numberOf(argAt(a, 2)));
    effect->set_waveFrequency(numberOf(argAt(a, 0)));
    const std::string id = std::to_string(luaWiggles.size() + 1);
    luaWiggles[id] = effect;
    return kit::Value(id);
  });
  addCallback("setWiggleTime", [this](const std::vector<kit::Value>& a) {
    auto& effect = wiggle(argAt(a, 0));
    if (effect.shader && effect.shader->uTime) effect.shader->uTime->value = {numberOf(argAt(a, 1))};
    return kit::Value();
  });
  addCallback("setWiggleAmplitude", [this](const std::vector<kit::Value>& a) {
    wiggle(argAt(a, 0)).set_waveAmplitude(numberOf(argAt(a, 1)));
    return kit::Value();
  });
  addCallback("setStrumlineY", [](const std::vector<kit::Value>& a) {
    auto screen = PlayState::instance.lock();
    if (screen && screen->strumLine) screen->strumLine->set_y(numberOf(argAt(a, 0)));
    return kit::Value();
  });
  addCallback("getNumberOfNotes", [](const std::vector<kit::Value>&) {
    auto screen = PlayState::instance.lock();
    const auto& notes = screen ? screen->notes : nullptr;
    return kit::Value(notes && notes->members ? static_cast<int32_t>(notes->members->size()) : 0);
  });
}

std::string ModchartState::makeLuaSprite(const std::string& spritePath, const std::string& name, bool drawBehind) {
  if (budget_) {
    budget_->checkName("makeSprite: the sprite's name", name);
    budget_->checkName("makeSprite: the picture's name", spritePath);
  }
  const auto folder = scriptFolder();
  if (!folder) throw LuaError("makeSprite: the song's name names no folder to read the picture from");
  const std::string id = *folder + spritePath + ".png";
  // Every cap is checked on the header alone, before the file is read.
  auto header = kit::Assets::getPrefix(kit::Input::ScriptPicture, id, kPngHeaderBytes);
  int64_t fileWidth = 0, fileHeight = 0;
  if (!header || !pngSize(*header, fileWidth, fileHeight)) throw LuaError("makeSprite: cannot read the picture " + id);
  if (budget_) budget_->checkPicture(fileWidth, fileHeight);
  const double scale = std::min({1.0, double(pxe::PxG::width) / double(fileWidth),
                                 double(pxe::PxG::height) / double(fileHeight)});
  // A sliver of a picture keeps at least one pixel each way.
  const int width = std::max(1, static_cast<int>(double(fileWidth) * scale));
  const int height = std::max(1, static_cast<int>(double(fileHeight) * scale));
  if (budget_) budget_->chargeSprite(width, height);

  auto bytes = kit::Assets::getBytes(kit::Input::ScriptPicture, id, nullptr, largestPngFile(fileWidth, fileHeight));
  auto picture = bytes ? kit::BitmapData::fromBytes(bytes->data(), bytes->size(), id) : nullptr;
  bytes.reset();
  if (!picture || picture->width() != fileWidth || picture->height() != fileHeight)
    throw LuaError("makeSprite: cannot read the picture " + id);

  auto sprite = std::make_shared<pxe::PxSprite>(0, 0);
  sprite->makeGraphic(width, height, 0, true);
  auto pixels = sprite->pixels() ? sprite->pixels()->clone() : std::make_shared<kit::BitmapData>(width, height, true, 0);
  pixels->fillRect(pixels->rect(), 0);
  kit::Matrix matrix;
  matrix.scale(scale, scale);
  pixels->draw(*picture, matrix, nullptr, kit::BlendMode::Normal, nullptr, true);
  sprite->set_pixels(pixels);
  luaSprites[name] = sprite;

  if (auto screen = PlayState::instance.lock()) {
    if (drawBehind) {
      for (const auto& c : {std::shared_ptr<pxe::PxBasic>(PlayState::gf), std::shared_ptr<pxe::PxBasic>(PlayState::boyfriend),
                            std::shared_ptr<pxe::PxBasic>(PlayState::dad)})
        if (c) screen->removeObject(c);
      screen->addObject(sprite);
      for (const auto& c : {std::shared_ptr<pxe::PxBasic>(PlayState::gf), std::shared_ptr<pxe::PxBasic>(PlayState::boyfriend),
                            std::shared_ptr<pxe::PxBasic>(PlayState::dad)})
        if (c) screen->addObject(c);
    } else {
      screen->addObject(sprite);
    }
  }
  registerObject(LuaSprite::create(sprite, name));
  return name;
}

void ModchartState::registerObject(const std::shared_ptr<LuaClass>& object) {
  if (!lua || !object) return;
  objects_.push_back(object);
  object->store();
  // From a game function the script called: built once it returns, inside
  // the script's protected call.
  if (registering_) {
    registering_->push_back(object->shape());
    return;
  }
  protect("registering " + object->className, [shape = object->shape()](lua_State* L) {
    LuaClass::Register(L, shape);
    return kit::Value();
  });
}

void ModchartState::registerScreenObjects(const PlayState& screen) {
  if (!lua) return;
  const std::pair<const char*, std::shared_ptr<pxe::PxCamera>> cameras[] = {
      {"camGame", screen.camGame},   {"camChains", screen.camChains},     {"camHUD", screen.camHUD},
      {"camHUD2", screen.camHUD2},   {"camSustains", screen.camSustains}, {"camNotes", screen.camNotes}};
  for (const auto& [name, camera] : cameras) registerObject(LuaCamera::create(camera, name));
  registerObject(LuaCharacter::create(PlayState::dad, "dad"));
  registerObject(LuaCharacter::create(PlayState::gf, "gf"));
  registerObject(LuaCharacter::create(PlayState::boyfriend, "boyfriend"));
}

void ModchartState::updateWiggles(double elapsed) {
  for (const auto& [id, effect] : luaWiggles)
    if (effect) effect->update(elapsed);
}

void ModchartState::endFrame() {
  collectedThisFrame_ = false;
  waitedThisFrame_ = 0;
  if (lua && budget_) budget_->endFrame(pxe::PxG::elapsed);
}

bool ModchartState::stopped() const { return abandoned_ || (budget_ && budget_->stopped()); }

void ModchartState::reportError(const std::string& what, const std::string& text) {
  ++errors_;
  lastError_ = text;
  logBounded(kit::LogLevel::Warning, "Song script error in " + what + ": " + text);
}

void ModchartState::logBounded(kit::LogLevel level, const std::string& text) {
  // The first few lines are logged, each once and cut short: a script that
  // fails every frame, with a new megabyte of text each time, must not
  // flood the log. The rest are counted when the script closes. What the
  // script wrote is shown escaped: each is one line, which cannot pass for
  // one of the game's.
  std::string line = kit::logQuote(text, kLoggedErrorBytes);
  if (reported_.size() >= size_t(kLoggedErrors) ||
      std::find(reported_.begin(), reported_.end(), line) != reported_.end()) {
    ++unlogged_;
    return;
  }
  reported_.push_back(line);
  kit::log(level, line);
}

kit::Value ModchartState::executeState(const std::string& name, const std::vector<kit::Value>& args) {
  return callLua(name, args);
}

kit::Value ModchartState::callLua(const std::string& name, const std::vector<kit::Value>& args,
                                  const std::string& type) {
  if (!lua || stopped() || std::find(runaways_.begin(), runaways_.end(), name) != runaways_.end()) return {};
  std::vector<kit::Value> plainArgs;
  for (const auto& arg : args) plainArgs.push_back(plainValue(arg));
  kit::Value defined;
  const int status = protect(
      "the hook " + name,
      [name, args = std::move(plainArgs)](lua_State* L) {
        pushRawGlobal(L, name);
        if (lua_isnil(L, -1)) return kit::Value(false);
        int pushed = 0;
        for (const auto& arg : args) pushed += pushValue(L, arg);
        lua_call(L, pushed, 0);
        return kit::Value(true);
      },
      &defined);
  if (abandoned_) return convert(kit::Value(LUA_ERRRUN), type);
  if (defined.isBool() && !defined.asBool()) return convert(kit::Value(LUA_ERRRUN), type);
  if (overran_ && !stopped()) {
    runaways_.push_back(name);
    kit::logWarning("Song script: the hook " + name + " ran past its budget and is not called again this song");
  }
  return convert(kit::Value(status), type);
}

kit::Value ModchartState::getVar(const std::string& name, const std::string& type) {
  if (!lua) return {};
  // Read as a flag or a number, a table or a long text means nothing: it is
  // not converted (every frame) at all.
  const bool scalar = type == "bool" || type == "float" || type == "int";
  kit::Value value;
  protect(
      "reading the global " + name,
      [name, scalar](lua_State* L) {
        pushRawGlobal(L, name);
        switch (lua_type(L, -1)) {
          case LUA_TBOOLEAN:
          case LUA_TNUMBER: return luaToValue(L, -1);
          case LUA_TSTRING:
            if (!scalar || lua_objlen(L, -1) <= 64) return luaToValue(L, -1);
            break;
          case LUA_TTABLE:
            if (!scalar) return luaToValue(L, -1);
            break;
          default: break;
        }
        return kit::Value();
      },
      &value);
  value = convert(value, type);
  if (scalar && value.isFloat() && !std::isfinite(value.asFloat())) return {};
  return value;
}

void ModchartState::setVar(const std::string& name, const kit::Value& value) {
  if (!lua) return;
  const double number = value.asFloat(0);
  protect("setting the global " + name, [name, number](lua_State* L) {
    lua_pushnumber(L, number);
    setRawGlobal(L, name);
    return kit::Value();
  });
}

kit::Value ModchartState::convert(const kit::Value& value, const std::string& type) {
  if (!value.isString() || type.empty()) return value;
  const std::string& text = value.stringRef();
  if (type == "float") return kit::Value(kit::parseFloat(text));
  if (type == "int") {
    auto number = kit::parseInt(text);
    return number ? kit::Value(*number) : kit::Value();
  }
  if (type == "bool") return kit::Value(text == "true");
  return value;
}

void ModchartState::die() {
  // Everything the host lets go of is taken out first and destroyed last:
  // a script object may hold the last reference to a play screen, whose
  // destruction closes its script again.
  auto objects = std::exchange(objects_, {});
  auto wiggles = std::exchange(luaWiggles, {});
  // The shared state and lists belong to the open host alone.
  if (openHost && openHost != this) return;
  if (unlogged_ > 0) {
    const int unlogged = std::exchange(unlogged_, 0);
    kit::logWarning("Song script: " + std::to_string(unlogged) +
                    (unlogged == 1 ? " more line was not logged" : " more lines were not logged"));
  }
  // No finalizer of the script's exists (no newproxy), so closing runs no
  // script code; the budget goes first, putting the state's own allocator
  // back for the close to give everything back. Both go on the script's
  // thread, which made them; a close that does not end in time goes on
  // there alone.
  ScriptBudget::setCurrent(nullptr);
  lua_State* L = std::exchange(lua, nullptr);
  ScriptBudget* budget = budget_.release();
  std::function<void()> close;
  if (L || budget)
    close = [L, budget] {
      delete budget;
      if (L) lua_close(L);
    };
  if (thread_ && calling_) {
    // Closed from a game function the script called: the script's thread
    // waits for that function, so it closes the state once its call ends.
    thread_->abandon(std::move(close));
  } else if (thread_) {
    const ScriptLimits& limits = ScriptBudget::limits;
    thread_->finish(std::move(close), limits.stallSeconds + limits.graceSeconds);
  } else if (close) {
    close();
  }
  thread_.reset();
  releaseScriptObjects();
}

void ModchartState::releaseScriptObjects() {
  openHost = nullptr;
  auto sprites = std::exchange(luaSprites, {});
  auto characters = std::exchange(LuaCharacter::ListOfCharacters, {});
  auto spriteObjects = std::exchange(LuaSprite::ListOfSprites, {});
  LuaStorage::clear();
}

void ModchartState::closeWith(const PlayState* screen) {
  auto& held = PlayState::luaModchart;
  if (!held || held->owner_ != screen) return;
  auto host = std::exchange(held, nullptr);
  host->die();
}

void ModchartState::closeAll() {
  auto host = std::exchange(PlayState::luaModchart, nullptr);
  if (openHost) openHost->die();
}

}  // namespace game
