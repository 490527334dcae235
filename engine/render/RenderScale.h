#pragma once
// How much of the window's resolution the 3D view is drawn at. The UI is always drawn at full size.
// In dynamic mode the scale follows the frame's work time: it steps down when frames run over the
// target and back up when there is room, between a floor and full size.
namespace kx {

struct RenderScaleSettings {
  float scale = 1.0f;  // the fixed scale, or where dynamic mode starts
  bool dynamic = false;
  float minimum = 0.5f;
  float step = 0.05f;
  int patienceFrames = 8;  // frames in a row over (or well under) the target before a step
};

class RenderScale {
 public:
  static constexpr float kMinimum = 0.5f;

  void Configure(const RenderScaleSettings& settings);
  const RenderScaleSettings& Settings() const { return settings_; }
  float Current() const { return current_; }
  // Feeds the work time of one frame against the frame time aimed at; returns the scale to draw at.
  float Update(double workSeconds, double targetSeconds);

 private:
  RenderScaleSettings settings_;
  float current_ = 1.0f;
  int over_ = 0, under_ = 0;
};

}  // namespace kx
