/*
 * Holds RGBA pixels in a flat byte array, four bytes per pixel, row after row. Writes outside the
 * image are ignored, while reads outside it return the nearest edge pixel.
 */
#include "engine/core/Texture.h"

namespace kx {

Texture::Texture(int width, int height, std::string name)
    : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height), name_(std::move(name)) {
  // Starts opaque white. The sides are at least 1, so the array is never empty and GetPixel has a
  // pixel to clamp to.
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4u, 255);
}

Texture::~Texture() {
  if (gpuId != 0 && releaseGpu) releaseGpu(gpuId);
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4u;
  // Adding a half rounds to the nearest byte: 0.5 becomes 128.
  auto b = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  pixels_[i] = b(c.r);
  pixels_[i + 1] = b(c.g);
  pixels_[i + 2] = b(c.b);
  pixels_[i + 3] = b(c.a);
}

Color Texture::GetPixel(int x, int y) const {
  x = Mathf::Clamp(x, 0, width_ - 1);
  y = Mathf::Clamp(y, 0, height_ - 1);
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4u;
  return Color::FromBytes(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]);
}

void Texture::Fill(Color c) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, c);
  // SetPixel does not raise the version itself, so a whole fill counts as one change.
  MarkDirty();
}

}  // namespace kx
