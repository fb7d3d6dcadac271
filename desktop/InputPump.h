// Serves SDL input between frames: waits for events, dispatches presses, lifts and keys the moment
// they arrive, and holds a touch's moves back to its latest position, delivered once a frame.
#pragma once

#include <chrono>
#include <vector>

#include "InputTranslator.h"
#include "engine/EventDispatcher.h"

namespace engine {
class SdlView;
class View;
}  // namespace engine

namespace desktop {

class InputPump {
 public:
  using Clock = std::chrono::steady_clock;
  // `view` converts pixels to design units; `window` takes the window commands (null: ignored).
  // Both borrowed; they must outlive the pump.
  InputPump(const engine::View* view, engine::SdlView* window);

  // Waits for events until `deadline` (returns at once when it has passed), dispatching as they come.
  // False once the program should quit.
  bool serveUntil(Clock::time_point deadline);
  // Handles the events already queued without waiting. False once the program should quit.
  bool serveQueued();
  // Dispatches the moves held back since the last call, in one multi-touch event (once a frame).
  void flushMoves();

  // SHOW_ALL when the window letterboxes the design area (--keep-aspect).
  void setPolicy(engine::ResolutionPolicy policy) { translator_.setPolicy(policy); }

  // Applies commands in order, moves held back; false when one of them asks to quit.
  bool apply(const std::vector<InputCommand>& commands);

 private:
  bool apply(const InputCommand& command);
  void holdMove(int touchId, const engine::Vec2& position);

  InputTranslator translator_;
  engine::SdlView* window_;
  std::vector<InputCommand> commands_;
  std::vector<engine::TouchPoint> heldMoves_;  // latest position of each touch moved since the last flush
};

}  // namespace desktop
