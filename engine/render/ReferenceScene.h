#pragma once
// A minimal GL renderer of a fixed scene (200 cubes, one draw each, per-pixel Lambert from one sun),
// the yardstick the game's renderer is measured against on the same machine, in the same run.
#include <memory>
#include <string>

namespace kx {

class Window;

class ReferenceScene {
 public:
  ReferenceScene();
  ~ReferenceScene();
  ReferenceScene(const ReferenceScene&) = delete;
  ReferenceScene& operator=(const ReferenceScene&) = delete;

  // Empty on success, else a one-line reason.
  std::string Init(Window& window);
  // Draws one frame into the window's back buffer at its size, and waits until it is drawn.
  void DrawAndWait();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kx
