// Page transitions on the host: opens the host's video page through the current HostBridge.
#pragma once

#include "Platform/PFPageTransControlImpl.h"

class PFPageTransControlImplAndroid : public PFPageTransControlImpl {
 public:
  // The text is not passed on; without the host method nothing happens.
  void transToVideo(std::string text) override;
};
