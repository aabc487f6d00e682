/*
 * Queues hand-made SDL events and records what the stage dispatches for them. A test makes a
 * StageLog, pushes events, calls frame() to have them handled, and then reads the log; nothing is
 * expected in the log before that call.
 */
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/app/Application.h"
#include "platform/input/InputEvent.h"

namespace inputtest {

// Queues a real SDL event for the next Application::frame().
inline void push(SDL_Event e) {
  if (e.common.timestamp == 0) e.common.timestamp = SDL_GetTicks();
  // SDL returns 1 only for a queued event, so one dropped by a filter fails here too. The
  // assertion leaves just this helper; the calling test goes on.
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

inline void pushKey(SDL_Scancode sc, bool down, Uint16 mod = KMOD_NONE, bool repeat = false,
                    SDL_Keycode sym = SDLK_UNKNOWN) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = sc;
  // Without an explicit sym the key takes the one the current layout gives its position, so
  // SDLK_UNKNOWN itself cannot be pushed.
  e.key.keysym.sym = sym != SDLK_UNKNOWN ? sym : SDL_GetKeyFromScancode(sc);
  e.key.keysym.mod = mod;
  push(e);
}

inline void frame() { kit::Application::frame(); }

// Every input event the stage dispatches while it lives, in arrival order.
class StageLog {
 public:
  StageLog() {
    for (const char* type : {kit::KeyboardEvent::KEY_DOWN, kit::KeyboardEvent::KEY_UP, kit::MouseEvent::MOUSE_DOWN,
                             kit::MouseEvent::MOUSE_UP, kit::MouseEvent::MIDDLE_MOUSE_DOWN,
                             kit::MouseEvent::MIDDLE_MOUSE_UP, kit::MouseEvent::RIGHT_MOUSE_DOWN,
                             kit::MouseEvent::RIGHT_MOUSE_UP, kit::MouseEvent::MOUSE_MOVE, kit::MouseEvent::MOUSE_WHEEL,
                             kit::MouseEvent::MOUSE_LEAVE, kit::TouchEvent::TOUCH_BEGIN, kit::TouchEvent::TOUCH_MOVE,
                             kit::TouchEvent::TOUCH_END, kit::TextEvent::TEXT_INPUT}) {
      // The listener captures this, which is why the ids are kept for removal and why copying is
      // forbidden.
      ids_.emplace_back(type, stage().addEventListener(type, [this](kit::Event& e) { record(e); }));
    }
  }
  ~StageLog() {
    // Uses the stage current at this moment, so a log should end before its application is shut
    // down.
    for (auto& [type, id] : ids_) stage().removeEventListener(type, id);
  }
  StageLog(const StageLog&) = delete;
  StageLog& operator=(const StageLog&) = delete;

  // Types of all kinds in one sequence; the vectors below hold copies sorted by event class, since
  // a listener only borrows the event.
  std::vector<std::string> order;
  std::vector<kit::KeyboardEvent> keys;
  std::vector<kit::MouseEvent> mice;
  std::vector<kit::TouchEvent> touches;
  std::vector<kit::TextEvent> texts;

  // Forgets the records but keeps listening, so one log can serve several rounds.
  void clear() {
    order.clear();
    keys.clear();
    mice.clear();
    touches.clear();
    texts.clear();
  }

 private:
  static kit::Stage& stage() { return kit::Application::stage(); }
  void record(kit::Event& e) {
    order.push_back(e.type);
    if (auto* k = dynamic_cast<kit::KeyboardEvent*>(&e)) keys.push_back(*k);
    if (auto* m = dynamic_cast<kit::MouseEvent*>(&e)) mice.push_back(*m);
    if (auto* t = dynamic_cast<kit::TouchEvent*>(&e)) touches.push_back(*t);
    if (auto* t = dynamic_cast<kit::TextEvent*>(&e)) texts.push_back(*t);
  }
  std::vector<std::pair<std::string, kit::EventDispatcher::ListenerId>> ids_;
};

}  // namespace inputtest
