// Facade that opens pages of the host application over the native scenes.
// Process-wide singleton made on first use; main thread only.
#pragma once

#include <string>

class PFPageTransControlImpl;

class PFPageTransControl {
 public:
  static PFPageTransControl* sharedInstance();
  // Opens the host's video page; `text` (null counts as empty) is handed on as a copy.
  void transToVideo(const char* text);

 private:
  PFPageTransControl();
  PFPageTransControlImpl* impl_;  // owned; lives for the process like the facade
};
