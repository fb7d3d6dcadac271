// Abstract implementation of the page transitions; the platform provides the concrete one through
// __createPFPagreTransControlImpl().
#pragma once

#include <string>

class PFPageTransControlImpl {
 public:
  virtual ~PFPageTransControlImpl() = default;
  virtual void transToVideo(std::string text) = 0;
};

// Makes the platform implementation; the caller owns it.
PFPageTransControlImpl* __createPFPagreTransControlImpl();
