// Textures by picture file: each file is loaded once through the view's render back end and
// shared. The cache holds one reference to each texture; sprites hold theirs.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/Ref.h"
#include "engine/RenderBackend.h"
#include "engine/Types.h"

namespace engine {

// A picture loaded into a back end. Releasing the last reference releases the back end's texture.
class Texture2D : public Ref {
 public:
  // Takes over `info.handle` from `backend` (not owned; it must outlive the texture).
  Texture2D(RenderBackend* backend, const ImageInfo& info, std::string path);
  ~Texture2D() override;
  TextureHandle getHandle() const { return info_.handle; }
  int getPixelsWide() const { return info_.width; }
  int getPixelsHigh() const { return info_.height; }
  // Size in design units: one pixel is one unit.
  Size getContentSize() const { return Size(static_cast<float>(info_.width), static_cast<float>(info_.height)); }
  const std::string& getPath() const { return path_; }
  RenderBackend* getBackend() const { return backend_; }

 private:
  RenderBackend* backend_;
  ImageInfo info_;
  std::string path_;
};

class TextureCache {
 public:
  explicit TextureCache(RenderBackend* backend) : backend_(backend) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture of a picture (bare name through FileUtils, or a path); loaded on first use.
  // Null, with one log line naming the file, when it is missing or cannot be read. The cache keeps
  // the reference; retain it to hold the texture beyond removeUnusedTextures.
  Texture2D* addImage(const std::string& file);
  Texture2D* getTextureForKey(const std::string& file) const;
  // Releases every texture whose only reference is the cache's.
  void removeUnusedTextures();
  void removeTexture(Texture2D* texture);
  void removeAllTextures();
  size_t getTextureCount() const { return textures_.size(); }

  // Switching the back end drops every cached texture (their handles belong to the old one).
  void setBackend(RenderBackend* backend);
  RenderBackend* getBackend() const { return backend_; }

 private:
  RenderBackend* backend_;
  std::unordered_map<std::string, Texture2D*> textures_;  // by full path, retained
};

}  // namespace engine
