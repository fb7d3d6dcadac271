// What the host's callbacks do in the app: notifications on the engine's centre, log lines, and
// the record callbacks handed to the recording's platform object (made first if needed).
#include "Platform/HostBridge.h"
#include "Platform/RecordAudioManagerAndroid.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"

namespace {

const char* const kTag = "HostCallbacks";

void post(const char* name, engine::Ref* object = nullptr) {
  engine::NotificationCenter::getInstance()->postNotification(name, object);
}

}  // namespace

namespace HostCallbacks {

void onUserLogin() {
  engine::log(kTag, "登入");
  post("NOTI_CC_LOG_IN");
}

void onUserLogout() {
  engine::log(kTag, "登出");
  post("NOTI_CC_LOG_OUT");
}

// The boxes are autoreleased: observers that keep them must retain them.
void onUnreadMsg(int count) { post("NOTI_CC_MSG", engine::IntegerRef::create(count)); }

void onResumeScene() { post("NOTI_CC_RESUME"); }

void onUploadSuccess(const std::string& answer) { post("file_upload_success", engine::StringRef::create(answer)); }

void onUploadFailed() { post("file_upload_failed"); }

void onRecordPause() { RecordAudioManagerAndroid::getInstance()->onRecordPause(); }

void onRecordFailed() { RecordAudioManagerAndroid::getInstance()->onRecordFailed(); }

void onRecordHalted() { post("onRecordHalted"); }

void onPlayEnd() { RecordAudioManagerAndroid::getInstance()->onPlayEnd(); }

void onRequestSuccess(int, const std::string&, const std::string&, const std::string&, int) {}

void onRequestFailed(int, const std::string&, const std::string&, int) {}

void onPhotoPicked(const std::string& path) { engine::log(kTag, "pathChar = %s", path.c_str()); }

}  // namespace HostCallbacks
