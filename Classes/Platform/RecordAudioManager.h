// Facade of the host's recording that runs beside a performance recording (the instrument's sound or
// the microphone); forwards every operation to RecordAudioManagerAndroid. Process-wide singleton;
// main thread only.
#pragma once

#include <string>

#include "Platform/RecordAudioManagerDelegate.h"

class RecordAudioManagerAndroid;

class RecordAudioManager {
 public:
  static RecordAudioManager* getInstance();

  void prepareRecord();
  void startRecord();
  // `save` is not passed on (the host always saves); afterwards the listener's recordDidSave is
  // called when there is a listener and the host has the method.
  void stopRecord(bool save);
  // Writable path + "examRecordFile.wav", the file the host writes; no host call.
  std::string getRecordPath() const;
  void stopPlay();
  void clearRecordFile();  // the host deletes the recording
  // Borrowed; stored here and in the platform object. Null clears it.
  void setDelegate(RecordAudioManagerDelegate* delegate);
  RecordAudioManagerDelegate* getDelegate() const { return delegate_; }

 private:
  RecordAudioManager();
  RecordAudioManagerDelegate* delegate_ = nullptr;
  RecordAudioManagerAndroid* platform_;  // process-wide singleton, not owned
};
