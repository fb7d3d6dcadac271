// Driver of the fuzz targets in builds without libFuzzer: runs every file of the given folders (seeds
// and kept crash inputs), then `-runs=N` inputs mutated from them with a fixed seed (flips, inserts,
// deletions, repeats and splices), so the suite replays known inputs and keeps probing, reproducibly.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;

void collect(const std::string& path, std::vector<std::string>* files) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  if (S_ISREG(st.st_mode)) {
    files->push_back(path);
    return;
  }
  if (!S_ISDIR(st.st_mode)) return;
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(path.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) collect(path + "/" + name, files);
}

Bytes readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const Bytes* gCurrent = nullptr;  // the input being run, written out when it crashes

// On abort or a crash: the input goes to "crash-replay" in the working folder, as libFuzzer would.
void saveCurrent(int signal) {
  if (gCurrent != nullptr) {
    const int fd = ::open("crash-replay", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      if (!gCurrent->empty() && ::write(fd, gCurrent->data(), gCurrent->size()) < 0) {
      }
      ::close(fd);
      static const char kNote[] = "the failing input is in ./crash-replay\n";
      if (::write(2, kNote, sizeof kNote - 1) < 0) {
      }
    }
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void run(const Bytes& input) {
  // A copy of exactly the input's size, so reading past its end is caught by the sanitizers.
  std::vector<uint8_t> copy(input);
  gCurrent = &input;
  LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
  gCurrent = nullptr;
}

Bytes mutate(Bytes bytes, const std::vector<Bytes>& pool, std::mt19937& random) {
  auto below = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(random() % n); };
  const int edits = 1 + static_cast<int>(below(4));
  for (int e = 0; e < edits; ++e) {
    switch (below(6)) {
      case 0:  // flip bits of one byte
        if (!bytes.empty()) bytes[below(bytes.size())] ^= static_cast<uint8_t>(1u << below(8));
        break;
      case 1:  // set a byte to an edge value
        if (!bytes.empty()) {
          static const uint8_t edges[] = {0, 1, 0x7f, 0x80, 0xff, '<', '>', '"', '=', '\n', '0', '9'};
          bytes[below(bytes.size())] = edges[below(sizeof edges)];
        }
        break;
      case 2:  // insert random bytes
        bytes.insert(bytes.begin() + static_cast<long>(below(bytes.size() + 1)), 1 + below(8),
                     static_cast<uint8_t>(random()));
        break;
      case 3:  // delete a range
        if (!bytes.empty()) {
          const size_t at = below(bytes.size());
          bytes.erase(bytes.begin() + static_cast<long>(at),
                      bytes.begin() + static_cast<long>(std::min(bytes.size(), at + 1 + below(16))));
        }
        break;
      case 4:  // repeat a chunk
        if (!bytes.empty()) {
          const size_t at = below(bytes.size()), length = std::min(bytes.size() - at, 1 + below(32));
          const Bytes chunk(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
          bytes.insert(bytes.begin() + static_cast<long>(below(bytes.size() + 1)), chunk.begin(), chunk.end());
        }
        break;
      default:  // splice with another input
        if (!pool.empty()) {
          const Bytes& other = pool[below(pool.size())];
          const size_t cut = below(bytes.size() + 1), from = below(other.size() + 1);
          bytes.resize(cut);
          bytes.insert(bytes.end(), other.begin() + static_cast<long>(from), other.end());
        }
        break;
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE}) std::signal(signal, saveCurrent);
  long runs = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-runs=", 0) == 0)
      runs = std::strtol(arg.c_str() + 6, nullptr, 10);
    else
      collect(arg, &files);
  }
  std::vector<Bytes> pool;
  for (const std::string& file : files) {
    pool.push_back(readAll(file));
    run(pool.back());
  }
  std::printf("replayed %zu inputs\n", files.size());
  std::mt19937 random(1);
  for (long n = 0; n < runs; ++n) {
    run(mutate(pool.empty() ? Bytes() : pool[static_cast<size_t>(random() % pool.size())], pool, random));
  }
  std::printf("ran %ld mutated inputs (seed 1)\n", runs);
  return 0;
}
