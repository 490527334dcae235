#pragma once
// Procedural pictures for interface art: white shapes with soft edges, to be tinted by the image
// that shows them.
#include "engine/core/Texture.h"

namespace kx {

// A filled round face.
TexturePtr MakeDiscTexture(int size = 128);
// A round rim, `thickness` as a share of the radius.
TexturePtr MakeRingTexture(int size = 128, float thickness = 0.06f);
// A rounded plate with a faint rim; the lit one has a bright, thicker rim and a lighter face.
TexturePtr MakePanelTexture(int size = 64, bool lit = false);
// Four ticks round a gap and a centre dot.
TexturePtr MakeCrosshairTexture(int size = 64);
// A short arc bowed upwards, brightest in its middle: a direction marker seen from the centre.
TexturePtr MakeArcTexture(int width = 128, int height = 32);

}  // namespace kx
