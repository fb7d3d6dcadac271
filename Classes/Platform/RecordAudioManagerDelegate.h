// Listener of the microphone recording: told when a recording was saved and when its playback ended.
// Set through RecordAudioManager::setDelegate; the manager borrows it.
#pragma once

class RecordAudioManagerDelegate {
 public:
  virtual ~RecordAudioManagerDelegate() = default;
  virtual void recordDidSave() = 0;  // the recording was stopped and saved
  virtual void playDidEnd() = 0;     // playback of the recording ended
};
