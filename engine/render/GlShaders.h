#pragma once
// GLSL sources of the renderer's programs (private to engine/render).

namespace kx::glr {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kFxVertex;
extern const char* const kFxFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace kx::glr
