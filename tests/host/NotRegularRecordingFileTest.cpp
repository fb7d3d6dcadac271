// What stands at examRecordFile.wav and is no regular file (a FIFO, a folder, a link to a FIFO) is
// never opened: a recording says so at once and records no sound, a start does not call it an
// unfinished recording that was kept, and nothing deletes it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "LocalHostFixture.h"

namespace fs = std::filesystem;

namespace {

// Runs `step`; a step that has not returned after 10 s (an open waiting on a FIFO) ends the test
// program with a message instead of holding it for ever.
template <typename Step>
void withinTenSeconds(const char* what, Step step) {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) {
      std::fprintf(stderr, "%s did not return within 10 s\n", what);
      std::_Exit(1);
    }
  });
  step();
  {
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  changed.notify_one();
  watchdog.join();
}

class NotRegularRecordingFileTest : public LocalHostFixture {
 protected:
  NotRegularRecordingFileTest() : LocalHostFixture(host::RecordSource::Microphone) {}
};

TEST_F(NotRegularRecordingFileTest, IsNeitherOpenedNorCalledKeptNorDeleted) {
  struct Case {
    const char* what;
    const char* words;  // as the notice names it
    void (*make)(const std::string& path, const std::string& folder);
    fs::file_type type;  // of the link's target for a link
  };
  const Case cases[] = {
      {"a FIFO", "命名管道", [](const std::string& p, const std::string&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       fs::file_type::fifo},
      {"a folder", "文件夹", [](const std::string& p, const std::string&) { fs::create_directory(p); },
       fs::file_type::directory},
      // (A link there, to a FIFO or anything, is replaced by a fresh file: see the planted-link tests.)
  };
  const std::string base = writable + "examRecordFile";
  const std::string wav = base + ".wav";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(writable);
    fs::create_directories(writable);
    toasts.clear();
    recordFailed = 0;
    c.make(wav, writable);

    withinTenSeconds("keepUnfinishedRecording", [&] { host.keepUnfinishedRecording(wav); });
    EXPECT_TRUE(toasts.empty()) << "nothing was kept: " << (toasts.empty() ? "" : toasts[0]);
    EXPECT_FALSE(fs::exists(writable + "recordings"));

    withinTenSeconds("startRecord", [&] {
      host.prepareRecord();
      host.startRecord(base);
    });
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], "无法录音：" + wav + " 是" + c.words + "，不是普通文件");
    EXPECT_EQ(recordFailed, 1);
    host.stopRecord();
    host.clearRecordFile();  // the interrupt's discard
    EXPECT_EQ(fs::status(wav).type(), c.type) << "what stood there is left as it was";
  }
}

// The check follows links only to refuse what they lead to: a regular file there is recorded into
// as before (here without a microphone, which says so instead).
TEST_F(NotRegularRecordingFileTest, ARegularFileThereIsNoReasonToRefuse) {
  {
    std::FILE* f = std::fopen((writable + "examRecordFile.wav").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  host.prepareRecord();
  host.startRecord(writable + "examRecordFile");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], host::LocalHostBridge::kNoMicrophoneNotice);
}

}  // namespace
