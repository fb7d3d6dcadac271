// WebGL back end: one shader (position in design units, texture coordinate, tint), quads batched
// until the texture or the blend mode changes; a 1x1 white texture stands in for plain rectangles.
#include "engine/web/WebGlRenderBackend.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "render/web/CanvasText.h"
#include "render/web/PictureDecode.h"

namespace engine {
namespace {

const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec2 u_design;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position / u_design * 2.0 - 1.0, 0.0, 1.0);
})";

const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_color; })";

struct TextureEntry {
  GLuint texture = 0;
  float logicalWidth = 1, logicalHeight = 1;  // the units sourcePixels are given in
};

struct Vertex {
  float x, y, u, v, r, g, b, a;
};

GLuint compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[512] = {0};
    glGetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
    logError("render", "WebGL shader does not compile: %s", info);
  }
  return shader;
}

class WebGlRenderBackend final : public RenderBackend {
 public:
  WebGlRenderBackend() {
    program_ = glCreateProgram();
    glAttachShader(program_, compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program_, compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glBindAttribLocation(program_, 0, "a_position");
    glBindAttribLocation(program_, 1, "a_uv");
    glBindAttribLocation(program_, 2, "a_color");
    glLinkProgram(program_);
    glUseProgram(program_);
    designUniform_ = glGetUniformLocation(program_, "u_design");
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(4 * sizeof(float)));
    const unsigned char white[4] = {255, 255, 255, 255};
    white_ = upload(white, 1, 1);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
  }

  ~WebGlRenderBackend() override {
    for (auto& entry : textures_) glDeleteTextures(1, &entry.second.texture);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &buffer_);
    glDeleteProgram(program_);
  }

  const char* name() const override { return "webgl"; }

  bool loadTexture(const std::string& fullPath, ImageInfo* out) override {
    std::string error;
    DecodedPicture picture;
    if (!decodePictureFile(fullPath, &picture, &error)) {
      logWarning("render", "cannot read picture \"%s\": %s", fullPath.c_str(), error.c_str());
      return false;
    }
    add(upload(picture.rgba.data(), picture.width, picture.height), picture.width, picture.height, out);
    return true;
  }

  bool renderText(const TextRequest& request, const std::string& utf8, ImageInfo* out) override {
    TextPixels text;
    if (!drawCanvasText(request, utf8, textScale_, &text)) return false;
    add(upload(text.rgba.data(), text.pixelWidth, text.pixelHeight), text.logicalWidth, text.logicalHeight, out);
    return true;
  }

  void releaseTexture(TextureHandle handle) override {
    auto it = textures_.find(handle);
    if (it == textures_.end()) return;
    flush();
    glDeleteTextures(1, &it->second.texture);
    textures_.erase(it);
  }

  void beginFrame(const Size& designSize, const Color4F& clearColor) override {
    const Size window = getWindowPixelSize();
    designSize_ = designSize;
    if (designSize.width > 0 && designSize.height > 0) {
      // Text is drawn at the screen's density: as many texture pixels per design unit as it shows.
      textScale_ = std::clamp(std::max(window.width / designSize.width, window.height / designSize.height), 1.0f, 4.0f);
    }
    glViewport(0, 0, static_cast<GLsizei>(window.width), static_cast<GLsizei>(window.height));
    glClearColor(clearColor.r, clearColor.g, clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program_);
    glUniform2f(designUniform_, std::max(designSize.width, 1.0f), std::max(designSize.height, 1.0f));
    batchTexture_ = 0;
  }

  void drawTexture(TextureHandle texture, const Rect& sourcePixels, const Size& quadSize,
                   const AffineTransform& nodeToDesign, const Color4F& tint, BlendMode blend) override {
    auto it = textures_.find(texture);
    if (it == textures_.end() || tint.a <= 0.0f) return;
    const TextureEntry& entry = it->second;
    const float u0 = sourcePixels.getMinX() / entry.logicalWidth;
    const float u1 = sourcePixels.getMaxX() / entry.logicalWidth;
    const float vTop = sourcePixels.getMinY() / entry.logicalHeight;
    const float vBottom = sourcePixels.getMaxY() / entry.logicalHeight;
    quad(entry.texture, blend, quadSize, nodeToDesign, tint, u0, u1, vTop, vBottom);
  }

  void drawRect(const Size& size, const AffineTransform& nodeToDesign, const Color4F& color) override {
    if (color.a <= 0.0f) return;
    quad(white_, BlendMode::Alpha, size, nodeToDesign, color, 0, 1, 0, 1);
  }

  void endFrame() override { flush(); }  // the browser shows the canvas when the frame callback returns

  Size getWindowPixelSize() const override {
    int w = 0, h = 0;
    emscripten_webgl_get_drawing_buffer_size(emscripten_webgl_get_current_context(), &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
  }

 private:
  GLuint upload(const unsigned char* rgba, int width, int height) {
    flush();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Any size (WebGL 1 textures need not be powers of two when they clamp and do not mipmap).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    batchTexture_ = 0;
    return texture;
  }

  void add(GLuint texture, float logicalWidth, float logicalHeight, ImageInfo* out) {
    const TextureHandle handle = nextHandle_++;
    textures_[handle] = {texture, std::max(logicalWidth, 1.0f), std::max(logicalHeight, 1.0f)};
    if (out) {
      out->handle = handle;
      out->width = static_cast<int>(std::lround(logicalWidth));
      out->height = static_cast<int>(std::lround(logicalHeight));
    }
  }

  void quad(GLuint texture, BlendMode blend, const Size& size, const AffineTransform& t, const Color4F& c, float u0,
            float u1, float vTop, float vBottom) {
    if (size.width == 0 || size.height == 0) return;
    if (texture != batchTexture_ || blend != batchBlend_) {
      flush();
      batchTexture_ = texture;
      batchBlend_ = blend;
    }
    const Vec2 p0 = t.apply(Vec2(0, 0));
    const Vec2 p1 = t.apply(Vec2(size.width, 0));
    const Vec2 p2 = t.apply(Vec2(size.width, size.height));
    const Vec2 p3 = t.apply(Vec2(0, size.height));
    const Vertex v0{p0.x, p0.y, u0, vBottom, c.r, c.g, c.b, c.a};
    const Vertex v1{p1.x, p1.y, u1, vBottom, c.r, c.g, c.b, c.a};
    const Vertex v2{p2.x, p2.y, u1, vTop, c.r, c.g, c.b, c.a};
    const Vertex v3{p3.x, p3.y, u0, vTop, c.r, c.g, c.b, c.a};
    batch_.insert(batch_.end(), {v0, v1, v2, v0, v2, v3});
  }

  void flush() {
    if (batch_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    if (batchBlend_ == BlendMode::Additive) {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), batch_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    batch_.clear();
  }

  GLuint program_ = 0;
  GLint designUniform_ = -1;
  GLuint buffer_ = 0;
  GLuint white_ = 0;
  std::unordered_map<TextureHandle, TextureEntry> textures_;
  TextureHandle nextHandle_ = 1;
  std::vector<Vertex> batch_;  // quads waiting for one draw call
  GLuint batchTexture_ = 0;
  BlendMode batchBlend_ = BlendMode::Alpha;
  Size designSize_{1136, 640};
  float textScale_ = 1.0f;  // texture pixels per design unit for text, as of the last frame
};

}  // namespace

std::unique_ptr<RenderBackend> createWebGlRenderBackend() { return std::make_unique<WebGlRenderBackend>(); }

}  // namespace engine
