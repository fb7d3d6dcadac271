// Forwards the recording operations to the host and turns its callbacks into notifications and
// delegate calls.
#include "Platform/RecordAudioManagerAndroid.h"

#include "Platform/HostBridge.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"

namespace {
const char* const kTag = "RecordAudioManager";
}

RecordAudioManagerAndroid* RecordAudioManagerAndroid::getInstance() {
  static RecordAudioManagerAndroid* instance = new RecordAudioManagerAndroid();  // lives for the process
  return instance;
}

RecordAudioManagerAndroid::RecordAudioManagerAndroid() = default;

bool RecordAudioManagerAndroid::prepareRecord() { return HostBridge::getCurrent()->prepareRecord(); }

// The host writes the recording to the base + ".wav": the file RecordAudioManager::getRecordPath names.
bool RecordAudioManagerAndroid::startRecord() {
  return HostBridge::getCurrent()->startRecord(engine::FileUtils::getInstance()->getWritablePath() + "examRecordFile");
}

bool RecordAudioManagerAndroid::stopRecord() { return HostBridge::getCurrent()->stopRecord(); }

bool RecordAudioManagerAndroid::stopPlay() { return HostBridge::getCurrent()->stopPlayRecord(); }

bool RecordAudioManagerAndroid::clearRecordFile() { return HostBridge::getCurrent()->clearRecordFile(); }

void RecordAudioManagerAndroid::onRecordPause() {
  engine::NotificationCenter::getInstance()->postNotification("onRecordPaused");
}

void RecordAudioManagerAndroid::onRecordFailed() {
  engine::NotificationCenter::getInstance()->postNotification("onRecordFailed");
}

void RecordAudioManagerAndroid::onPlayEnd() {
  if (delegate_) {
    engine::log(kTag, "record delegate is not null");
    delegate_->playDidEnd();
  } else {
    engine::log(kTag, "record delegate is null");
  }
}
