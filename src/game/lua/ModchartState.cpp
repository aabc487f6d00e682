#include "game/lua/ModchartState.h"

#include <algorithm>
#include <cmath>

#include <luajit.h>

#include "game/chart/Conductor.h"
#include "game/lua/LuaCamera.h"
#include "game/lua/LuaCharacter.h"
#include "game/lua/LuaGame.h"
#include "game/lua/LuaReceptor.h"
#include "game/lua/LuaSprite.h"
#include "game/lua/LuaValue.h"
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

// The budget is counted in slices of this many instructions.
constexpr int kHookEvery = 10'000;

const char* const kAlertTitle = "Brel Engine Modcharts";

// A Lua text chunk: bytecode would run unchecked by the VM, so it is refused.
int loadText(lua_State* L, const std::string& text, const std::string& chunkName) {
  if (!text.empty() && text[0] == LUA_SIGNATURE[0]) {
    lua_pushstring(L, "binary chunks are not accepted");
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str());
}

// loadstring(text [, name]) and load(text or function [, name]), text only.
int loadChunk(lua_State* L) {
  std::string text;
  if (lua_type(L, 1) == LUA_TFUNCTION) {
    for (;;) {
      lua_pushvalue(L, 1);
      lua_call(L, 0, 1);
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      if (lua_type(L, -1) != LUA_TSTRING) return luaL_error(L, "reader function must return a string");
      text += luaText(L, -1);
      lua_pop(L, 1);
    }
  } else {
    text = luaText(L, 1);
    if (lua_type(L, 1) != LUA_TSTRING) luaL_checkstring(L, 1);
  }
  const std::string name = lua_type(L, 2) == LUA_TSTRING ? luaText(L, 2) : text;
  const int status = loadText(L, text, name.size() > 60 ? name.substr(0, 60) : name);
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

void setRawGlobal(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

void pushRawGlobal(lua_State* L, const std::string& name) {
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, LUA_GLOBALSINDEX);
}

// Opens what a song's script may use: no files, no programs, no native
// code, no debug access, no compiler switches.
void openSandbox(lua_State* L) {
  const luaL_Reg libraries[] = {{"", luaopen_base},
                                {LUA_TABLIBNAME, luaopen_table},
                                {LUA_STRLIBNAME, luaopen_string},
                                {LUA_MATHLIBNAME, luaopen_math},
                                {LUA_BITLIBNAME, luaopen_bit},
                                {LUA_OSLIBNAME, luaopen_os}};
  for (const auto& library : libraries) {
    lua_pushcfunction(L, library.func);
    lua_pushstring(L, library.name);
    lua_call(L, 1, 0);
  }
  for (const char* name : {"dofile", "loadfile", "module", "require"}) {
    lua_pushnil(L);
    setRawGlobal(L, name);
  }
  lua_pushcfunction(L, loadChunk);
  setRawGlobal(L, "load");
  lua_pushcfunction(L, loadChunk);
  setRawGlobal(L, "loadstring");

  pushRawGlobal(L, "string");
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_pop(L, 1);

  // `os` keeps only its clocks.
  pushRawGlobal(L, "os");
  lua_createtable(L, 0, 4);
  for (const char* name : {"clock", "time", "date", "difftime"}) {
    lua_getfield(L, -2, name);
    lua_setfield(L, -2, name);
  }
  lua_remove(L, -2);
  lua_pushvalue(L, -1);
  setRawGlobal(L, "os");
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "os");
  }
  lua_pop(L, 2);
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

// The main menu belongs to the menus; it is made by its registered name.
void leaveForMainMenu() {
  auto menu = std::dynamic_pointer_cast<pxe::PxState>(kit::ClassRegistry::create("game.menus.MainMenuState"));
  if (!menu && PlayState::returnState) menu = PlayState::returnState();
  if (menu)
    pxe::PxG::switchState(menu);
  else
    kit::logWarning("The main menu is not available; the song goes on without its script.");
}

std::string scriptFolder() {
  if (PlayState::isSM) return PlayState::pathToSm + "/";
  return "assets/data/" + Paths::songFolder(PlayState::SONG.song()) + "/";
}

}  // namespace

ModchartState::ModchartState() = default;

int64_t ModchartState::heapBytes() {
  if (!lua) return 0;
  return int64_t(lua_gc(lua, LUA_GCCOUNT, 0)) * 1024 + lua_gc(lua, LUA_GCCOUNTB, 0);
}

ModchartState::~ModchartState() {
  if (openHost == this) die();
}

std::shared_ptr<ModchartState> ModchartState::createModchartState(bool) {
  auto host = std::make_shared<ModchartState>();
  host->owner_ = PlayState::instance.lock().get();
  const std::string path = PlayState::isSM
                               ? PlayState::pathToSm + "/modchart.lua"
                               : Paths::getPath("data/" + Paths::songFolder(PlayState::SONG.song()) + "/modchart.lua",
                                                "TEXT", std::nullopt);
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
  lua = luaL_newstate();
  if (!lua) return false;
  openHost = this;
  // Compiled traces skip the instruction count, so scripts run interpreted.
  luaJIT_setmode(lua, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
  openSandbox(lua);
  lua_sethook(lua, countHook, LUA_MASKCOUNT, kHookEvery);
  return true;
}

bool ModchartState::runScript(const std::string& path) {
  auto text = kit::Assets::getText(path);
  int status = LUA_ERRFILE;
  if (!text)
    lua_pushstring(lua, ("cannot open " + path).c_str());
  else
    status = loadText(lua, *text, "@" + path);
  if (status == 0) status = protectedCall(0, LUA_MULTRET, "the main chunk");
  if (status == 0) {
    lua_settop(lua, 0);
    return true;
  }
  const std::string message = luaText(lua, -1);
  kit::alert(kAlertTitle, "LUA COMPILE ERROR:\n" + message);
  kit::logError("Song script " + path + " did not load: " + message);
  die();
  leaveForMainMenu();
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
  lua_pushlstring(lua, name.data(), name.size());
  lua_pushlightuserdata(lua, this);
  lua_pushcclosure(lua, callbackHandler, 2);
  setRawGlobal(lua, name.c_str());
}

int ModchartState::callbackHandler(lua_State* L) {
  return luaCall(L, [L]() -> int {
    auto* host = static_cast<ModchartState*>(lua_touserdata(L, lua_upvalueindex(2)));
    auto found = host->callbacks_.find(luaText(L, lua_upvalueindex(1)));
    if (found == host->callbacks_.end()) return 0;
    const int count = lua_gettop(L);
    if (count > 5) throw LuaError("> 5 arguments is not supported");
    std::vector<kit::Value> args;
    for (int i = 1; i <= count; ++i) args.push_back(luaToValue(L, i));
    kit::Value result = found->second(args);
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
  const std::string id = scriptFolder() + spritePath + ".png";
  auto bytes = kit::Assets::getBytes(id);
  auto picture = bytes ? kit::BitmapData::fromBytes(bytes->data(), bytes->size(), id) : nullptr;
  if (!picture || picture->width() <= 0 || picture->height() <= 0)
    throw LuaError("makeSprite: cannot read the picture " + id);

  auto sprite = std::make_shared<pxe::PxSprite>(0, 0);
  const double scale = std::min({1.0, double(pxe::PxG::width) / picture->width(),
                                 double(pxe::PxG::height) / picture->height()});
  // A sliver of a picture keeps at least one pixel each way.
  const int width = std::max(1, static_cast<int>(picture->width() * scale));
  const int height = std::max(1, static_cast<int>(picture->height() * scale));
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
  object->Register(lua);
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

void ModchartState::countHook(lua_State* L, lua_Debug*) {
  if (!openHost || (openHost->budgetLeft_ -= kHookEvery) > 0) return;
  openHost->overran_ = true;
  // From now on every instruction fails, so a script that catches the error
  // with pcall cannot carry on: the first instruction outside its pcall
  // ends the call.
  lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
  luaL_error(L, "the script ran past its budget of %d instructions and was stopped",
             static_cast<int>(std::min<int64_t>(instructionBudget, 2147483647)));
}

int ModchartState::protectedCall(int arguments, int results, const std::string& what) {
  budgetLeft_ = instructionBudget;
  overran_ = false;
  lua_sethook(lua, countHook, LUA_MASKCOUNT, kHookEvery);
  const int status = lua_pcall(lua, arguments, results, 0);
  if (status != 0) reportError(what, luaText(lua, -1));
  return status;
}

void ModchartState::reportError(const std::string& what, const std::string& text) {
  lastError_ = text;
  // Each distinct fault is logged once: a hook that fails every frame must
  // not flood the log.
  const std::string line = what + ": " + text;
  if (std::find(reported_.begin(), reported_.end(), line) != reported_.end()) return;
  if (reported_.size() < 64) reported_.push_back(line);
  kit::logWarning("Song script error in " + line);
}

kit::Value ModchartState::executeState(const std::string& name, const std::vector<kit::Value>& args) {
  return callLua(name, args);
}

kit::Value ModchartState::callLua(const std::string& name, const std::vector<kit::Value>& args,
                                  const std::string& type) {
  if (!lua || std::find(runaways_.begin(), runaways_.end(), name) != runaways_.end()) return {};
  lua_settop(lua, 0);
  pushRawGlobal(lua, name);
  if (lua_isnil(lua, -1)) {
    lua_pop(lua, 1);
    return convert(kit::Value(LUA_ERRRUN), type);
  }
  int pushed = 0;
  for (const auto& arg : args) pushed += pushValue(lua, arg);
  const int status = protectedCall(pushed, 1, "the hook " + name);
  lua_settop(lua, 0);
  if (overran_) {
    runaways_.push_back(name);
    kit::logWarning("Song script: the hook " + name + " ran past its budget and is not called again this song");
  }
  return convert(kit::Value(status), type);
}

kit::Value ModchartState::getVar(const std::string& name, const std::string& type) const {
  if (!lua) return {};
  pushRawGlobal(lua, name);
  kit::Value value;
  switch (lua_type(lua, -1)) {
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
    case LUA_TTABLE: value = luaToValue(lua, -1); break;
    default: break;
  }
  lua_pop(lua, 1);
  return convert(value, type);
}

void ModchartState::setVar(const std::string& name, const kit::Value& value) {
  if (!lua) return;
  lua_pushnumber(lua, value.asFloat(0));
  setRawGlobal(lua, name.c_str());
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
  objects_.clear();
  luaWiggles.clear();
  // The shared state and lists belong to the open host alone.
  if (openHost && openHost != this) return;
  if (lua) lua_close(lua);
  lua = nullptr;
  openHost = nullptr;
  luaSprites.clear();
  LuaStorage::clear();
  LuaCharacter::ListOfCharacters.clear();
  LuaSprite::ListOfSprites.clear();
}

void ModchartState::closeWith(const PlayState* screen) {
  auto& host = PlayState::luaModchart;
  if (!host || host->owner_ != screen) return;
  host->die();
  host = nullptr;
}

}  // namespace game
