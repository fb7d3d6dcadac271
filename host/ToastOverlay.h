// Toasts of the local host: a rounded dark box with the text at the lower middle of the screen,
// above whatever scene runs, fading out after about 2 s; a new toast replaces the old. Main thread.
#pragma once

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

  // Replaces the current toast. An empty text shows nothing (and leaves the current one).
  void show(const std::string& text);
  // The toast on screen (owned here), or null.
  engine::Node* currentToast() const { return toast_; }

 private:
  engine::Node* toast_ = nullptr;  // retained
  float elapsed_ = 0;              // seconds since the toast was shown
  // Runs every frame while a toast exists: keeps it on the running scene, fades and removes it.
  void tick(float dt);
  void drop();
};

}  // namespace host
