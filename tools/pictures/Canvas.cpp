// Cairo canvas helpers: shapes, gradients, pango text and PNG / JPEG output.
// JPEG goes through SDL2_image because cairo writes PNG only.
#include "Canvas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pictures {

const char* const kKaiFamily = "AR PL UKai CN";
const char* const kSansFamily = "WenQuanYi Micro Hei";

Rgba Rgba::mix(const Rgba& o, double t) const {
  return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}
Rgba Rgba::lighter(double t) const { return mix({1, 1, 1, a}, t); }
Rgba Rgba::darker(double t) const { return mix({0, 0, 0, a}, t); }

Rgba rgb(unsigned hex, double alpha) {
  return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha};
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_), height_(other.height_), surface_(other.surface_), cr_(other.cr_) {
  other.surface_ = nullptr;
  other.cr_ = nullptr;
}

void Canvas::fill(const Rgba& c) {
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  setColour(c);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Canvas::setColour(const Rgba& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

void Canvas::roundedRect(double x, double y, double w, double h, double radius) {
  double r = std::min(radius, std::min(w, h) / 2);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr_, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr_);
}

void Canvas::fillRoundedRect(double x, double y, double w, double h, double radius, const Rgba& c) {
  roundedRect(x, y, w, h, radius);
  setColour(c);
  cairo_fill(cr_);
}

void Canvas::strokeRoundedRect(double x, double y, double w, double h, double radius, double lineWidth, const Rgba& c) {
  roundedRect(x, y, w, h, radius);
  setColour(c);
  cairo_set_line_width(cr_, lineWidth);
  cairo_stroke(cr_);
}

void Canvas::verticalGradient(double y0, double y1, const Rgba& top, const Rgba& bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr_, p);
  cairo_pattern_destroy(p);
}

void Canvas::radialGlow(double cx, double cy, double radius, const Rgba& inner, const Rgba& outer) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
  cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
  cairo_set_source(cr_, p);
  cairo_arc(cr_, cx, cy, radius, 0, 2 * M_PI);
  cairo_fill(cr_);
  cairo_pattern_destroy(p);
}

void Canvas::circle(double cx, double cy, double r, const Rgba& c) {
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
  setColour(c);
  cairo_fill(cr_);
}

namespace {

PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, style.family);
  pango_font_description_set_absolute_size(desc, style.pixelSize * PANGO_SCALE);
  pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  if (style.wrapWidth > 0) {
    pango_layout_set_width(layout, static_cast<int>(style.wrapWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  if (style.lineSpacing != 1.0) pango_layout_set_line_spacing(layout, static_cast<float>(style.lineSpacing));
  PangoAlignment a = style.align == Align::Left    ? PANGO_ALIGN_LEFT
                     : style.align == Align::Right ? PANGO_ALIGN_RIGHT
                                                   : PANGO_ALIGN_CENTER;
  pango_layout_set_alignment(layout, a);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

}  // namespace

void Canvas::measureText(const std::string& text, const TextStyle& style, double* w, double* h) const {
  PangoLayout* layout = makeLayout(cr_, text, style);
  int pw = 0, ph = 0;
  pango_layout_get_pixel_size(layout, &pw, &ph);
  if (w) *w = pw;
  if (h) *h = ph;
  g_object_unref(layout);
}

void Canvas::drawText(const std::string& text, double x, double y, const TextStyle& style) {
  PangoLayout* layout = makeLayout(cr_, text, style);
  int pw = 0, ph = 0;
  pango_layout_get_pixel_size(layout, &pw, &ph);
  double left = x;
  // With a wrap width pango aligns inside that width; without one we shift by the text width.
  double boxW = style.wrapWidth > 0 ? style.wrapWidth : pw;
  if (style.align == Align::Centre) left = x - boxW / 2;
  if (style.align == Align::Right) left = x - boxW;
  cairo_save(cr_);
  if (style.shadow.a > 0) {
    cairo_move_to(cr_, left + style.shadowDx, y + style.shadowDy);
    setColour(style.shadow);
    pango_cairo_show_layout(cr_, layout);
  }
  if (style.outline.a > 0 && style.outlineWidth > 0) {
    cairo_move_to(cr_, left, y);
    pango_cairo_layout_path(cr_, layout);
    setColour(style.outline);
    cairo_set_line_width(cr_, style.outlineWidth);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr_);
  }
  cairo_move_to(cr_, left, y);
  setColour(style.colour);
  pango_cairo_show_layout(cr_, layout);
  cairo_restore(cr_);
  g_object_unref(layout);
}

void Canvas::drawTextCentred(const std::string& text, double cx, double cy, const TextStyle& style) {
  TextStyle s = style;
  s.align = Align::Centre;
  double w = 0, h = 0;
  measureText(text, s, &w, &h);
  drawText(text, cx, cy - h / 2, s);
}

void Canvas::drawInkCentred(const std::string& text, double cx, double cy, const TextStyle& style) {
  PangoLayout* layout = makeLayout(cr_, text, style);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  g_object_unref(layout);
  TextStyle s = style;
  s.align = Align::Left;
  s.wrapWidth = -1;
  drawText(text, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0, s);
}

bool Canvas::savePng(const std::string& path) const {
  cairo_surface_flush(surface_);
  if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "pictures: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool Canvas::saveJpeg(const std::string& path, int quality) const {
  cairo_surface_flush(surface_);
  // Cairo's ARGB32 is premultiplied native-endian 0xAARRGGBB; JPEG pictures are opaque, so the
  // premultiplication does not matter and SDL's ARGB8888 reads the same words.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(surface_), width_, height_, 32,
                                         cairo_image_surface_get_stride(surface_), SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    std::fprintf(stderr, "pictures: cannot wrap %s: %s\n", path.c_str(), SDL_GetError());
    return false;
  }
  bool ok = IMG_SaveJPG(s, path.c_str(), quality) == 0;
  if (!ok) std::fprintf(stderr, "pictures: cannot write %s: %s\n", path.c_str(), SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

double Random::uniform() {
  // xorshift64*: small, fast and the same on every machine.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return static_cast<double>((state_ * 2685821657736338717ull) >> 11) / 9007199254740992.0;
}

}  // namespace pictures
