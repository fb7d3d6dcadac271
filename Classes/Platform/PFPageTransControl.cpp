// The page-transition facade: forwards to the implementation made by the platform factory.
#include "Platform/PFPageTransControl.h"

#include "Platform/PFPageTransControlImpl.h"

PFPageTransControl* PFPageTransControl::sharedInstance() {
  static PFPageTransControl* instance = new PFPageTransControl();  // lives for the process
  return instance;
}

PFPageTransControl::PFPageTransControl() : impl_(__createPFPagreTransControlImpl()) {}

void PFPageTransControl::transToVideo(const char* text) { impl_->transToVideo(std::string(text ? text : "")); }
