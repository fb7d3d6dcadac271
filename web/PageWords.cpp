// The page's words for the host: what a player on a phone or in a browser can reach.
#include "PageWords.h"

namespace web {

host::HostWords pageWords() {
  return {"网页版暂不提供视频课程",
          {"录音：点“录音”开始，点“完成”结束；左上角的“我的录音”打开录音列表，可以下载乐谱和声音、分享或删除。",
           "电脑键盘也能弹：Z 到 / 是低音区的十根弦，A 到 ' 是高音区的十一根弦，按住 Shift 弹按音。",
           "打开过一次以后，没有网络也能弹；可以把本页添加到手机主屏幕。"},
          false};
}

}  // namespace web
