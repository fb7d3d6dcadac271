// The one door to the host application: its eight methods, what it can tell about where it keeps
// recordings, and the callbacks it makes into the app.
// Implementations: JNI (android/), the local host of the desktop program and the page (host/) and
// none (the headless default).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each method asks the host to do something and answers whether the host has that method; when it
// answers false nothing was done and the caller carries on without effect. Main thread only.
class HostBridge {
 public:
  virtual ~HostBridge() = default;

  virtual bool showToast(const std::string& text) = 0;
  // `seconds`: duration of the recording in whole seconds.
  virtual bool transToPFPublish(const std::string& audioPath, const std::string& scorePath, int64_t seconds) = 0;
  virtual bool transToVideo() = 0;
  virtual bool prepareRecord() = 0;
  // The host writes the recording to `basePath` + ".wav".
  virtual bool startRecord(const std::string& basePath) = 0;
  virtual bool stopRecord() = 0;
  virtual bool stopPlayRecord() = 0;
  virtual bool clearRecordFile() = 0;
  // The folder on this machine where published recordings land (a full path ending in '/'), for
  // the player to find them; "" when the host keeps none the player can open.
  virtual std::string recordingsFolder() const { return {}; }
  // What a player can reach on this host beyond the instrument, in the host's own words, one line
  // each, for help page 1; empty when the host has nothing to say (the app then says it itself).
  virtual std::vector<std::string> helpLines() const { return {}; }
  // Whether the board's 视频 entry carries its NEW badge until first tapped: false where 视频 only
  // says that this host has no video lessons.
  virtual bool marksVideoNew() const { return true; }

  // The bridge the app talks to; never null (the no-method host until a program sets one).
  static HostBridge* getCurrent();
  // Borrowed: the bridge must outlive its use. Null restores the no-method host.
  static void setCurrent(HostBridge* bridge);
};

// A host without methods: every call answers false and does nothing.
class NoHostBridge : public HostBridge {
 public:
  bool showToast(const std::string&) override { return false; }
  bool transToPFPublish(const std::string&, const std::string&, int64_t) override { return false; }
  bool transToVideo() override { return false; }
  bool prepareRecord() override { return false; }
  bool startRecord(const std::string&) override { return false; }
  bool stopRecord() override { return false; }
  bool stopPlayRecord() override { return false; }
  bool clearRecordFile() override { return false; }
};

// What the host's callbacks do in the app. The platform layer (the exported JNI functions, the
// local host) calls these on the thread that runs the scenes; strings are UTF-8, never null.
namespace HostCallbacks {
void onUserLogin();                               // log "登入", post "NOTI_CC_LOG_IN"
void onUserLogout();                              // log "登出", post "NOTI_CC_LOG_OUT"
void onUnreadMsg(int count);                      // post "NOTI_CC_MSG" with an IntegerRef
void onResumeScene();                             // post "NOTI_CC_RESUME"
void onUploadSuccess(const std::string& answer);  // post "file_upload_success" with a StringRef
void onUploadFailed();                            // post "file_upload_failed"
void onRecordPause();                             // post "onRecordPaused"
void onRecordFailed();                            // post "onRecordFailed"
void onRecordHalted();                            // post "onRecordHalted": the host's file cannot grow
void onPlayEnd();                                 // the record delegate's playDidEnd, when there is one
// The app starts no request, so answers to requests are ignored.
void onRequestSuccess(int requestId, const std::string& body, const std::string& url, const std::string& handle,
                      int extra);
void onRequestFailed(int requestId, const std::string& url, const std::string& handle, int extra);
void onPhotoPicked(const std::string& path);  // log "pathChar = %s"; no picker is in use
}  // namespace HostCallbacks
