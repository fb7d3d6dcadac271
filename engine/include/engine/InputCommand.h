// What a platform's input means to the app, free of any platform's types: touches in design units,
// keys and window commands, and their dispatch to the engine (one path for every platform).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/Types.h"

namespace engine {

struct InputCommand {
  enum class Kind {
    TouchBegan,
    TouchMoved,
    TouchEnded,
    BackKey,
    ToggleFullscreen,
    Resized,
    Quit,
    EnterBackground,
    EnterForeground,
    KeyPressed,
    KeyReleased,
    CancelTouches,
    Scroll,
    Redraw
  };
  Kind kind;
  int touchId = 0;                         // touches: 0 for the mouse, fingers take the lowest free id
  Vec2 position;                           // touches: design units, origin top-left, y down
  int width = 0, height = 0;               // Resized: new window size in pixels
  KeyCode key = KeyCode::NONE;             // KeyPressed, KeyReleased
  unsigned modifiers = KEY_MODIFIER_NONE;  // KeyPressed, KeyReleased: KeyModifier bits
  float scroll = 0;  // Scroll: wheel notches, positive up (towards the top of the board); fractions from touchpads
};

// The app's small touch ids for a platform's pointers: the mouse is always 0 (it waits while a
// finger holds 0), each finger takes the lowest free id and keeps it until it lifts.
class TouchIds {
 public:
  // The mouse's id (0), or -1 when the mouse is already down or a finger holds 0.
  int pressMouse();
  // The mouse's id when it is down (0), else -1; releaseMouse lets it go.
  int mouseId() const { return mouseDown_ ? 0 : -1; }
  void releaseMouse() { mouseDown_ = false; }
  // The new finger's id, or -1 when that finger is already down.
  int pressFinger(int64_t finger);
  // The finger's id while it is down, else -1; releaseFinger lets it go.
  int fingerId(int64_t finger) const;
  void releaseFinger(int64_t finger) { fingers_.erase(finger); }
  // Every pointer is up (lifted where the app never heard of it).
  void clear() {
    mouseDown_ = false;
    fingers_.clear();
  }

 private:
  bool inUse(int id) const;
  bool mouseDown_ = false;
  std::map<int64_t, int> fingers_;  // platform finger id -> touch id
};

// The window side of the commands, given by each platform (a desktop window, a browser canvas).
class InputWindow {
 public:
  virtual ~InputWindow() = default;
  virtual void toggleFullscreen() = 0;
  virtual void resized(int width, int height) = 0;  // pixels
  virtual void close() = 0;
};

// Dispatches commands to the running Director's event dispatcher and application: presses, lifts and
// keys at once, a touch's moves held back to its latest position until flushMoves (once a frame).
class InputCommandDispatch {
 public:
  // `window` takes the window commands (null: ignored); borrowed, it must outlive the dispatch.
  explicit InputCommandDispatch(InputWindow* window) : window_(window) {}

  // Applies commands in order (held moves go out before any later press, lift or key); false when
  // one of them asks to quit.
  bool apply(const std::vector<InputCommand>& commands);
  bool apply(const InputCommand& command);
  // Dispatches the moves held back since the last call, in one multi-touch event.
  void flushMoves();

 private:
  void holdMove(int touchId, const Vec2& position);

  InputWindow* window_;
  std::vector<TouchPoint> heldMoves_;  // latest position of each touch moved since the last flush
};

}  // namespace engine
