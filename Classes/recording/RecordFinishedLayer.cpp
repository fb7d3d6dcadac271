// The hand-over step: runs ordering and writing, saves the score under a time-stamped name and calls
// the host's publishing page; when the score cannot be saved, a toast, and the sound goes on alone.
#include "recording/RecordFinishedLayer.h"

#include <cstdint>
#include <cstdio>

#include "Platform/HostBridge.h"
#include "Platform/RecordAudioManager.h"
#include "Platform/TipsController.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "recording/MusicScoreManager.h"
#include "recording/RecordingFiles.h"
#include "recording/TakeJournal.h"

namespace {
const char* const kTag = "RecordFinishedLayer";
const char* const kSaveFailedNotice = "曲谱录制失败";
}  // namespace

RecordFinishedLayer* RecordFinishedLayer::create(float seconds, NoteList* notes, const PerformanceTake* take) {
  auto* layer = new RecordFinishedLayer();
  if (!layer->initWithColor(engine::Color4B(0, 0, 0, 0))) {
    delete layer;
    return nullptr;
  }
  // The pool takes the creator's reference now: the layer is never added to a scene, so this is the
  // one reference it ever has, and it goes at the end of the frame whatever the hand-over did.
  layer->autorelease();
  layer->noteList = notes;
  layer->take = take;
  layer->durationSeconds = seconds;
  engine::log(kTag, "RecordFinishedLayer 1");
  layer->sortNotes();
  engine::log(kTag, "RecordFinishedLayer 2");
  layer->recordNotes();
  engine::log(kTag, "RecordFinishedLayer 3");
  layer->faBu(nullptr);
  engine::log(kTag, "RecordFinishedLayer 4");
  layer->noteList = nullptr;  // the list and the take stay the recorder's
  layer->take = nullptr;
  return layer;
}

void RecordFinishedLayer::faBu(engine::Ref* /*sender*/) { saveRecord(); }

void RecordFinishedLayer::saveRecord() {
  engine::log(kTag, "saveRecord 1");
  engine::log(kTag, "saveRecord 2");
  const engine::LocalTime now = engine::localTimeNow();
  char name[64];
  std::snprintf(name, sizeof name, "MyNotation%04d%02d%02d%02d%02d%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  scoreName = name;
  scorePath = engine::FileUtils::getInstance()->getWritablePath() + scoreName;
  recordPath = RecordAudioManager::getInstance()->getRecordPath();
  engine::log(kTag, "recordFilePath = %s", recordPath.c_str());

  // A kill from here on leaves files that the next start, making the score again, removes.
  TakeJournal::getInstance()->noteScore(scorePath);
  const int result = MusicScoreManager::getInstance()->saveScore(scorePath);
  engine::log(kTag, "saveRecord 3 %d", result);
  if (result != 0) {
    engine::log(kTag, "saveRecord 5");
    TipsController::getInstance()->showNotificationTips(kSaveFailedNotice);
    // The sound is the player's work too (a full disk often fails both): it is handed over alone,
    // or the next recording would overwrite it.
    if (engine::FileUtils::getInstance()->isFileExist(recordPath)) {
      engine::log(kTag, "the score could not be saved; handing over the recording %s alone", recordPath.c_str());
      HostBridge::getCurrent()->transToPFPublish(recordPath, scorePath, static_cast<int64_t>(durationSeconds));
    }
  } else {
    engine::log(kTag, "saveRecord 4");
    if (take != nullptr) {
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year, now.month, now.day);
      saveTakeFiles(*take, scorePath, date);
    }
    // Without the host method nothing is opened and nothing is said.
    HostBridge::getCurrent()->transToPFPublish(recordPath, scorePath, static_cast<int64_t>(durationSeconds));
  }
  engine::log(kTag, "saveRecord 6");
  removeFromParentAndCleanup(true);  // it has no parent; its one reference stays with the pool
}
