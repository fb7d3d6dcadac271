// The picture generator's source data: the colour palette and the texts drawn on pictures.
// Both are small text files in content/pictures/; a malformed line stops the build.
#pragma once

#include "Canvas.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pictures {

// "name = #RRGGBB" lines; '#' at the start of a line begins a comment.
class Palette {
 public:
  // Returns false and fills *error ("file:line: what") on a malformed file.
  bool load(const std::string& path, std::string* error);
  // A colour the drawing code needs; a missing name is a programming or content error and
  // aborts with the name, so a typo can never produce a black picture silently.
  Rgba operator[](const std::string& name) const;

 private:
  std::string path_;
  std::map<std::string, Rgba> colours_;
};

// "[name]" section headers, each followed by its text lines (kept with their line breaks).
class Texts {
 public:
  bool load(const std::string& path, std::string* error);
  const std::string& operator[](const std::string& name) const;  // aborts on a missing section
  // The section split at lines; used for lists such as the FAQ.
  std::vector<std::string> lines(const std::string& name) const;

 private:
  std::string path_;
  std::map<std::string, std::string> sections_;
};

struct Picture {
  std::string folder;  // under the resource root, e.g. "Pic_Res/iPhone/zither"
  std::string name;    // bare file name; ".jpg" names are written as JPEG
  std::unique_ptr<Canvas> canvas;
};

// Every picture made in one run, in the order made; names are unique.
class PictureSet {
 public:
  Canvas& add(const std::string& folder, const std::string& name, int width, int height);
  const std::vector<Picture>& all() const { return pictures_; }
  const Canvas& get(const std::string& name) const;  // aborts when the name was not made
 private:
  std::vector<Picture> pictures_;
  std::map<std::string, size_t> index_;
};

struct Context {
  const Palette& palette;
  const Texts& texts;
  PictureSet& out;
};

}  // namespace pictures
