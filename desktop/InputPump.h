// Serves SDL input between frames: waits for events, dispatches presses, lifts and keys the moment
// they arrive, and holds a touch's moves back to its latest position, delivered once a frame.
// The removal of the playback device goes to the audio engine.
#pragma once

#include <chrono>
#include <vector>

#include "InputTranslator.h"
#include "engine/EventDispatcher.h"
#include "engine/InputCommand.h"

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
  void flushMoves() { dispatch_.flushMoves(); }

  // SHOW_ALL when the window letterboxes the design area (--keep-aspect).
  void setPolicy(engine::ResolutionPolicy policy) { translator_.setPolicy(policy); }

  // Applies commands in order, moves held back; false when one of them asks to quit.
  bool apply(const std::vector<InputCommand>& commands) { return dispatch_.apply(commands); }

 private:
  // The SDL window's side of the window commands.
  class Window : public engine::InputWindow {
   public:
    explicit Window(engine::SdlView* view) : view_(view) {}
    void toggleFullscreen() override;
    void resized(int width, int height) override;
    void close() override;

   private:
    engine::SdlView* view_;  // null when headless
  };

  InputTranslator translator_;
  Window window_;
  engine::InputCommandDispatch dispatch_;
  std::vector<InputCommand> commands_;
};

}  // namespace desktop
