// The desktop's words for the host: what a player at a computer with a terminal and the source
// tree can reach.
#include "DesktopWords.h"

namespace desktop {

host::HostWords desktopWords(const std::string& recordingsFolder) {
  return {"桌面版暂不提供视频课程",
          {"按键与选项：在终端运行 guzheng --help 或 ./run.sh --help", "录音与乐谱保存在：" + recordingsFolder,
           "添加曲目：照 content/songs 文件夹里的曲子，用简谱写一个新的 .song 文件放进去，"
           "再运行 ./run.sh，新曲就出现在曲库里。"}};
}

}  // namespace desktop
