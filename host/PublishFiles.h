// The file steps publishing and its mending share: moving one file into a folder so that a kill at
// any moment leaves it whole in one place, keeping a file that cannot be moved, writing a manifest.
#pragma once

#include <filesystem>
#include <string>

#include "PublishManifest.h"

namespace host {

// Calls the test seam's beforeStep, when one is set.
void publishStep(const std::string& step);

// True when `path` is a regular file itself (a symbolic link is not taken, whatever it points to).
bool isOwnRegularFile(const std::filesystem::path& path);

// Moves `from` to folder / `name`: a rename, or to another file system a copy to "<name>.part",
// synced and renamed to `name`, then the original removed; so `name` only ever holds the whole file
// and, when both are there, the original is a copy left over. False (logged, `why` set, nothing
// left in the folder) when it cannot.
bool moveFile(const std::filesystem::path& from, const std::filesystem::path& folder, const std::string& name,
              std::string* why);

// Keeps a file that could not be published where it is, under a name that no later recording reuses
// and notation programs open: the score gets `extension`, other files `stamp` before theirs ("-2"
// ... when taken). Its path then, or the old one when even the rename fails (logged).
std::string keepInPlace(const std::string& source, const std::string& extension, const std::string& stamp);

// Makes recordings/<stamp>, or <stamp>-2, -3 ... when that name is taken (by a folder or by anything
// else), 0700; "" with `why` set (logged) when it cannot.
std::filesystem::path createNewFolder(const std::filesystem::path& recordings, const std::string& stamp,
                                      std::string* why);

// The names publishing gives its folders: "20270103-065220", "-2" ...
bool isStampName(const std::string& name);

// Writes folder / "manifest.json" whole (0600); false (logged) when it cannot.
bool writeManifest(const std::filesystem::path& folder, const PublishManifest& manifest);

// The score's extension in the folder: notation programs open a score by double-click only with it.
constexpr const char* kScoreExtension = ".musicxml";
constexpr const char* kPartSuffix = ".part";  // a copy across file systems before it is whole

}  // namespace host
