// Toasts of the local host: a rounded dark box with the text at the lower middle of the screen,
// above whatever scene runs, fading out after about 2 s. Toasts queue, so each is read for its full
// time: a new one waits until the one on screen has gone. Main thread.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace engine {
class Node;
}

namespace host {

class ToastOverlay {
 public:
  static constexpr float kShowSeconds = 2.0f;  // fully visible
  static constexpr float kFadeSeconds = 0.5f;  // then fading to nothing
  static const int kZOrder;                    // above everything a scene adds

  ToastOverlay() = default;
  ToastOverlay(const ToastOverlay&) = delete;
  ToastOverlay& operator=(const ToastOverlay&) = delete;
  ~ToastOverlay();

  static constexpr size_t kMaxWaiting = 8;  // toasts waiting beyond these drop the oldest waiting (logged)

  // Shows `text` now, or after the toasts before it. The text on screen again restarts its time; a
  // text already waiting last is not queued twice; a text that repeats the last one (on screen or
  // waiting) and says more takes its place, as one notice. An empty text shows nothing.
  void show(const std::string& text);
  // The toast on screen (owned here), or null.
  engine::Node* currentToast() const { return toast_; }
  size_t waitingCount() const { return waiting_.size(); }

 private:
  engine::Node* toast_ = nullptr;  // retained
  std::string text_;               // of toast_
  std::deque<std::string> waiting_;
  float elapsed_ = 0;  // seconds since the toast was shown
  // Puts `text` on screen in place of any toast there; false (logged) when it cannot be drawn.
  bool display(const std::string& text);
  // Runs every frame while a toast exists: keeps it on the running scene, fades and removes it.
  void tick(float dt);
  void drop();
};

}  // namespace host
