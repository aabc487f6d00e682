#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "game/lua/LuaClass.h"
#include "game/lua/ScriptBudget.h"
#include "game/lua/ScriptThread.h"
#include "platform/assets/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace pxe {
class PxSprite;
}

namespace game {

class LuaClass;
class PlayState;
class WiggleEffect;

// The host of a song's Lua script ("modchart.lua" in the song's data
// folder). It owns the one Lua state, runs the script's main chunk, then
// publishes the game's values as globals, the script functions, the
// receptors and the `Game` and `Window` objects; the play screen calls the
// script's hooks through it, writes and reads globals, and registers its
// cameras and characters once the hook "start" has run.
//
// Scripts come with songs, so they are not trusted: the state has only the
// base, table, string, math and bit libraries and an `os` that tells the
// time (see LuaSandbox); text chunks only; every call from the host into the
// state is protected, and every call into the script has the budget of
// ScriptBudget (heap, instructions, time, C stack, game objects). Errors
// inside hooks end that hook and the song goes on; a hook stopped by the
// budget is not called again, and a script stopped by it again and again,
// or keeping the game slow for a few seconds, is stopped for the rest of
// the song. A script that fails to load or to run its main chunk shows an
// alert, and the play screen leaves for the main menu.
//
// The state lives on a thread of its own (ScriptThread): every use of it is
// a job the game's thread hands over and waits for, for at most the
// frame's bound (ScriptLimits::stallSeconds and graceSeconds). Past that
// the script is abandoned for the rest of the song, with one line in the
// log: the host lets go of it and the song plays on without it, while its
// thread finishes the operation it is in and closes the state itself. At
// most one abandoned script runs at a time: a song that starts while one
// does plays without its script, with one line.
class ModchartState : public kit::Object {
  KIT_CLASS(ModchartState)
  ModchartState();
  ~ModchartState() override;

  // The state of the running script; null when none is open.
  static inline lua_State* lua = nullptr;
  // Sprites made by the script's makeSprite, by the name it gave them.
  static inline std::map<std::string, std::shared_ptr<pxe::PxSprite>> luaSprites;
  // Lines of a song's script logged per song (its errors, and what the game
  // logs doing what the script asked), each cut short; later ones are
  // counted, and the count is logged when the script closes.
  static constexpr int kLoggedErrors = 5;
  // Characters and stages a script may have the game load in a song.
  static constexpr int kLoadsPerSong = 32;
  // The largest script read. A song's script is some hundred lines, tens of
  // kB; compiling takes a few times its text inside the script's heap cap
  // (256 MB), so a script of this size still compiles with room to run,
  // and one past it is refused unread instead of being read whole first.
  static constexpr size_t kMaxScriptBytes = kit::inputBytes(kit::Input::Script);

  // A game function the script called, while it runs. Its time is the
  // game's own work (ScriptBudget::GameWork), and what the game logs
  // meanwhile is the script's doing, so it falls under the script's log
  // bound. Every game function that loads or builds something for the
  // script does that work inside one.
  class GameCall {
   public:
    GameCall();
    ~GameCall();
    GameCall(const GameCall&) = delete;
    GameCall& operator=(const GameCall&) = delete;

   private:
    ScriptBudget::GameWork work_;
    bool outermost_;
    kit::LogSink outer_;
  };

  // Wiggle effects made by the script's createWiggle, by id.
  std::map<std::string, std::shared_ptr<WiggleEffect>> luaWiggles;

  // The host of the current song's script (PlayState::SONG), loaded and
  // started; its state stays closed when the script could not be loaded.
  static std::shared_ptr<ModchartState> createModchartState(bool isStoryMode = true);

  // Calls the hook `name` with the arguments, when the script defines it.
  kit::Value executeState(const std::string& name, const std::vector<kit::Value>& args);
  // Calls the global function `name`; the status of the protected call
  // (0 when it ran without error), through `convert`.
  kit::Value callLua(const std::string& name, const std::vector<kit::Value>& args, const std::string& type = "");
  // The global `name` (Bool, Float, String, or an array or map for a
  // table), through `convert`; null for nil and other types.
  // Read as "bool", "float" or "int", only booleans, numbers and short
  // strings count, and a number that is not finite reads as null.
  kit::Value getVar(const std::string& name, const std::string& type);
  // Sets the global `name` to the value as a number (true 1, false 0).
  void setVar(const std::string& name, const kit::Value& value);
  // Strings read back as "float", "int" or "bool"; everything else as it is.
  static kit::Value convert(const kit::Value& value, const std::string& type);

  // Makes the camera and character objects of the play screen; the play
  // screen runs it after the hook "start".
  void registerScreenObjects(const PlayState& screen);
  // Advances every wiggle effect of the script by a frame.
  void updateWiggles(double elapsed);
  // Closes a frame's accounting of the script's time; the play screen calls
  // it every frame while the host is open.
  void endFrame();
  // The script ran past its budget too often, or was abandoned: no hook is
  // called any more; the globals keep their last values.
  bool stopped() const;
  // The game stopped waiting for one of the script's calls: the script is
  // gone for the rest of the song.
  bool abandoned() const { return abandoned_; }
  // Scripts abandoned by earlier songs whose last operation still runs.
  static int abandonedRunning() { return ScriptThread::abandonedRunning(); }
  // The longest real time the game's thread waited on the script in one
  // frame (the game's own work for it left out).
  double longestWaitSeconds() const { return longestWait_; }
  // The script did not load (the alert has been shown): the play screen
  // leaves the song for the menu.
  bool failedToLoad() const { return failedToLoad_; }
  // The budget of the open script; null once closed.
  const ScriptBudget* budget() const { return budget_.get(); }

  // Closes the state and lets go of every script object.
  void die();
  // Closes the host of the play screen that is going away, and forgets it.
  static void closeWith(const PlayState* screen);
  // Closes whatever host is open and forgets the play screen's: run at the
  // program's end, before the objects the host refers to are gone.
  static void closeAll();

  // Bytes the open script's state takes; 0 when none is open.
  static int64_t heapBytes();

  // The text of the last error raised inside the script (cut to a few
  // kilobytes); empty when none.
  const std::string& lastError() const { return lastError_; }
  // Errors raised in the script so far, and lines written to the log.
  int errorCount() const { return errors_; }
  int loggedErrorCount() const { return static_cast<int>(reported_.size()); }

  // The body of the script's makeSprite: the picture "<spritePath>.png" of
  // the song's data folder as a sprite named `name`, added to the play
  // screen (behind the characters with `drawBehind`) and published to the
  // script under that name.
  std::string makeLuaSprite(const std::string& spritePath, const std::string& name, bool drawBehind);

  // Publishes a script object to the running state, kept alive until die.
  void registerObject(const std::shared_ptr<LuaClass>& object);

  // Before the open script has the game load a character or a stage named
  // `name`: a LuaError when the name is too long or the song's loads are
  // used up. `what` names the call in the error.
  static void chargeLoad(const std::string& what, std::string_view name);
  // A LuaError when a name of `size` bytes is too long to load by; checked
  // on the script's side before the name is copied.
  static void checkLoadName(const std::string& what, size_t size);

  // A game function the script calls by `name`: its arguments checked and
  // converted, and its run charged to the script as the game's work (see
  // ScriptBudget::GameWork).
  using Callback = std::function<kit::Value(const std::vector<kit::Value>&)>;
  void addCallback(const std::string& name, Callback callback);

 private:
  bool open();
  bool runScript(const std::string& path);
  void publishGlobals();
  void registerFunctions();
  static int callbackHandler(lua_State* L);
  // Runs body(L) inside a protected call on the state, on the script's
  // thread, within the budget; an error in it (Lua's or a C++ exception)
  // is reported as `what`. What the body returns goes to `result`. The
  // body may outlive the call (when the script is abandoned), so it holds
  // copies of what it uses. Lua's status (0 when it ran through).
  using Body = std::function<kit::Value(lua_State*)>;
  int protect(const std::string& what, Body body, kit::Value* result = nullptr);
  // How long the game may still wait on the script in this frame.
  double waitAllowance() const;
  // The game stops waiting for the script: see the class comment.
  void abandon(const std::string& what);
  // Lets go of the game's objects the script made or was shown.
  void releaseScriptObjects();
  void reportError(const std::string& what, const std::string& text);
  // Logs one line caused by the script when the song's bound has room for
  // it, cut short; counts it otherwise.
  void logBounded(kit::LogLevel level, const std::string& text);
  WiggleEffect& wiggle(const kit::Value& id);

  std::map<std::string, Callback> callbacks_;
  std::vector<std::shared_ptr<LuaClass>> objects_;
  std::unique_ptr<ScriptBudget> budget_;
  const PlayState* owner_ = nullptr;
  std::shared_ptr<ScriptThread> thread_;
  // A call into the script is being waited for (a game function it called
  // may close the host meanwhile).
  bool calling_ = false;
  // While a game function the script called runs: what it made for the
  // script, built in the script's state once it returns.
  std::vector<LuaShape>* registering_ = nullptr;
  bool abandoned_ = false;
  double waitedThisFrame_ = 0;
  double longestWait_ = 0;
  std::string lastError_;
  int errors_ = 0;
  std::vector<std::string> reported_;
  int unlogged_ = 0;
  int loads_ = 0;
  std::vector<std::string> runaways_;
  bool overran_ = false;
  bool failedToLoad_ = false;
  bool collectedThisFrame_ = false;
};

}  // namespace game
