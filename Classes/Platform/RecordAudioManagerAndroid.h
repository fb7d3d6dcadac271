// Platform side of the host's recording (the instrument's sound or the microphone, as the host
// chooses): asks the host (through the current HostBridge) to record, and receives the host's
// record callbacks. Process-wide singleton; main thread only.
#pragma once

#include <string>

#include "Platform/RecordAudioManagerDelegate.h"

class RecordAudioManagerAndroid {
 public:
  static RecordAudioManagerAndroid* getInstance();  // made on first use

  // Host calls; each answers whether the host has the method.
  bool prepareRecord();
  // Passes the base path: the engine's writable path, as it is now, + "examRecordFile".
  bool startRecord();
  bool stopRecord();
  bool stopPlay();
  bool clearRecordFile();

  // Borrowed; null clears it.
  void setDelegate(RecordAudioManagerDelegate* delegate) { delegate_ = delegate; }
  RecordAudioManagerDelegate* getDelegate() const { return delegate_; }
  // Host callbacks.
  void onRecordPause();
  void onRecordFailed();
  void onPlayEnd();

 private:
  RecordAudioManagerAndroid();
  RecordAudioManagerDelegate* delegate_ = nullptr;
};
