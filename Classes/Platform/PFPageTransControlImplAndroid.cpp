// Opens the host's video page, and the factory that makes this implementation for the facade.
#include "Platform/PFPageTransControlImplAndroid.h"

#include "Platform/HostBridge.h"

void PFPageTransControlImplAndroid::transToVideo(std::string /*text*/) { HostBridge::getCurrent()->transToVideo(); }

PFPageTransControlImpl* __createPFPagreTransControlImpl() { return new PFPageTransControlImplAndroid(); }
