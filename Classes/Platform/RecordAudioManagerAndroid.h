// Platform side of the microphone recording: asks the host (through the current HostBridge) to
// record, and receives the host's record callbacks. Process-wide singleton; main thread only.
#pragma once

#include <string>

#include "Platform/RecordAudioManagerDelegate.h"

class RecordAudioManagerAndroid {
 public:
  // Made on first use; the base path is fixed then from the engine's writable path.
  static RecordAudioManagerAndroid* getInstance();

  // Host calls; each answers whether the host has the method.
  bool prepareRecord();
  bool startRecord();  // passes the base path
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
  std::string basePath_;  // writable path + "examRecordFile"; the host writes the recording to it + ".wav"
};
