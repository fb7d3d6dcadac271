// The recording facade: every operation goes to the platform singleton, which talks to the host.
// Logs when the listener is set or cleared.
#include "Platform/RecordAudioManager.h"

#include "Platform/RecordAudioManagerAndroid.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

RecordAudioManager* RecordAudioManager::getInstance() {
  static RecordAudioManager* instance = new RecordAudioManager();  // lives for the process
  return instance;
}

RecordAudioManager::RecordAudioManager() : platform_(RecordAudioManagerAndroid::getInstance()) {}

void RecordAudioManager::prepareRecord() { platform_->prepareRecord(); }

void RecordAudioManager::startRecord() { platform_->startRecord(); }

void RecordAudioManager::stopRecord(bool /*save*/) {
  if (platform_->stopRecord() && delegate_) delegate_->recordDidSave();
}

std::string RecordAudioManager::getRecordPath() const {
  return engine::FileUtils::getInstance()->getWritablePath() + "examRecordFile.wav";
}

void RecordAudioManager::stopPlay() { platform_->stopPlay(); }

void RecordAudioManager::clearRecordFile() { platform_->clearRecordFile(); }

void RecordAudioManager::setDelegate(RecordAudioManagerDelegate* delegate) {
  delegate_ = delegate;
  platform_->setDelegate(delegate);
  engine::log("RecordAudioManager", "%s", delegate ? "record delegate is set not null" : "record delegate is set null");
}
