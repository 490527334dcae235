#pragma once
// A texture as pixels in memory. The renderer uploads it when it draws it and re-uploads it when
// its version changes; headless runs never touch the GPU side.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace kx {

class Texture {
 public:
  Texture(int width, int height, std::string name = "");
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  // Called with the renderer's handle when a texture that was uploaded goes away.
  static inline void (*releaseGpu)(uint32_t gpuId) = nullptr;
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::string& Name() const { return name_; }
  // RGBA8, row 0 at the bottom.
  std::vector<uint8_t>& Pixels() { return pixels_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  void Fill(Color c);
  // Call after changing pixels so the renderer uploads them again.
  void MarkDirty() { ++version_; }
  uint32_t Version() const { return version_; }
  bool filterPoint = false;
  bool repeat = true;

  // Slot for the renderer's own handle.
  uint32_t gpuId = 0;
  uint32_t gpuVersion = 0;

 private:
  int width_, height_;
  std::string name_;
  std::vector<uint8_t> pixels_;
  uint32_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace kx
