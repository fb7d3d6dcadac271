// Texture cache: one texture per full path; textures release their back-end handle on destruction.
#include "engine/TextureCache.h"

#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

Texture2D::Texture2D(RenderBackend* backend, const ImageInfo& info, std::string path)
    : backend_(backend), info_(info), path_(std::move(path)) {}

Texture2D::~Texture2D() {
  if (backend_ && info_.handle) backend_->releaseTexture(info_.handle);
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& file) {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
  if (full.empty()) {
    logWarning("TextureCache", "picture not found: %s", file.c_str());
    return nullptr;
  }
  auto hit = textures_.find(full);
  if (hit != textures_.end()) return hit->second;
  ImageInfo info;
  if (!backend_ || !backend_->loadTexture(full, &info)) {
    logWarning("TextureCache", "picture cannot be read: %s", file.c_str());
    return nullptr;
  }
  auto* texture = new Texture2D(backend_, info, full);
  textures_.emplace(full, texture);
  return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
  auto hit = textures_.find(full.empty() ? file : full);
  return hit == textures_.end() ? nullptr : hit->second;
}

void TextureCache::removeUnusedTextures() {
  std::vector<Texture2D*> unused;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second->getReferenceCount() == 1) {
      unused.push_back(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (Texture2D* t : unused) t->release();
}

void TextureCache::removeTexture(Texture2D* texture) {
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    if (it->second == texture) {
      textures_.erase(it);
      texture->release();
      return;
    }
  }
}

void TextureCache::removeAllTextures() {
  std::vector<Texture2D*> all;
  for (auto& entry : textures_) all.push_back(entry.second);
  textures_.clear();
  for (Texture2D* t : all) t->release();
}

void TextureCache::setBackend(RenderBackend* backend) {
  if (backend == backend_) return;
  removeAllTextures();
  backend_ = backend;
}

}  // namespace engine
