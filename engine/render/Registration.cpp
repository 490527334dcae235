/*
 * Tells the content registry how to read and write the render types by name. Value kinds turn JSON
 * into textures, meshes, sprites and particle ranges, and back; enums map words to values; records
 * and components then list their fields as member pointers. Kinds, enums and nested records
 * defined here are registered ahead of the types whose fields use them. The texture and sprite
 * readers search one shared table, so a name added there becomes valid for both.
 */
#include "engine/content/RegisterEngine.h"
#include "engine/content/ValueKinds.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/render/UiTextures.h"
#include "engine/ui/Graphics.h"

namespace kx::content {

namespace {
// A copy of a made texture under the name content knows it by, so surfaces can tell kinds apart.
TexturePtr Renamed(const TexturePtr& made, const char* name) {
  // Builds a separate texture, so the original keeps its own name. Only the pixels, point
  // filtering and repeat flag are carried over; another setting that a maker changes would have to
  // be copied here too.
  auto t = std::make_shared<Texture>(made->Width(), made->Height(), name);
  t->Pixels() = made->Pixels();
  t->filterPoint = made->filterPoint;
  t->repeat = made->repeat;
  return t;
}
// Holds a function and not a finished texture, so nothing is generated until content asks for that
// name. The lambdas in the table capture nothing, which is what lets them convert to a plain
// function pointer.
struct NamedTexture {
  const char* name;
  TexturePtr (*make)();
};
// The order here is the order in which names appear in error messages. Writing a texture out uses
// its own name and not the table's, so the Renamed entries make sure that the two agree. "wood"
// and "stripes" come from the same call and differ by name alone.
const NamedTexture kTextures[] = {
    {"checker", [] { return MakeCheckerTexture(64, Color::White(), Color::Gray()); }},
    {"stripes", [] { return MakeStripesTexture(64, Color::White(), Color::Gray()); }},
    {"bricks", [] { return MakeBricksTexture(64, Color(0.6f, 0.25f, 0.2f), Color(0.8f, 0.8f, 0.75f)); }},
    {"noise", [] { return MakeNoiseTexture(64, Color(0.35f, 0.5f, 0.25f), Color(0.45f, 0.6f, 0.3f)); }},
    {"softdot", [] { return MakeSoftDotTexture(); }},
    // Light ground surfaces that the material colour tints; footsteps tell them apart by name.
    {"asphalt",
     [] {
       return Renamed(MakeNoiseTexture(64, Color(0.86f, 0.86f, 0.88f), Color::White(), 7, 16), "asphalt");
     }},
    {"paving",
     [] {
       return Renamed(MakeBricksTexture(64, Color(0.95f, 0.95f, 0.93f), Color(0.78f, 0.78f, 0.76f), 8, 8),
                      "paving");
     }},
    {"grass",
     [] { return Renamed(MakeNoiseTexture(64, Color(0.8f, 0.9f, 0.75f), Color::White(), 3, 12), "grass"); }},
    {"metal",
     [] { return Renamed(MakeStripesTexture(64, Color::White(), Color(0.82f, 0.84f, 0.86f), 16), "metal"); }},
    {"wood", [] { return Renamed(MakeStripesTexture(64, Color::White(), Color::Gray()), "wood"); }},
    {"disc", [] { return MakeDiscTexture(); }},
    {"ring", [] { return MakeRingTexture(); }},
    {"panel", [] { return MakePanelTexture(64, false); }},
    {"panelLit", [] { return MakePanelTexture(64, true); }},
    {"crosshair", [] { return MakeCrosshairTexture(); }},
    {"arc", [] { return MakeArcTexture(); }},
};
// The primitives content may name, spelled as PrimitiveName gives them. A type left out of this
// list can't be loaded by name, even if GetPrimitiveMesh can build it.
const PrimitiveType kPrimitives[] = {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
                                     PrimitiveType::Cube,   PrimitiveType::Plane,   PrimitiveType::Quad};
}  // namespace

// The quoted field names are the keys used in content, separate from the C++ member names:
// renaming a member leaves content valid, while changing a string breaks content that uses it.
// Each reader below returns true with its output set, or false with a reason in why and the output
// left alone.
void RegisterRenderTypes(Registry& r) {
  r.ValueKind<TexturePtr>(
      "texture",
      [](const Json& j, TexturePtr& out, std::string& why) {
        // Null is a valid value meaning no texture, and the writer gives null back for an empty
        // pointer, so the absence of a texture survives a round trip.
        if (j.is_null()) {
          out.reset();
          return true;
        }
        // Collected during the search but used only if it fails, by which time every entry has
        // been passed and the list is complete.
        std::string names;
        for (const NamedTexture& t : kTextures) {
          // The type test must come first, because get<std::string> throws on a value that isn't a
          // string. The match is exact, including case.
          if (j.is_string() && j.get<std::string>() == t.name) {
            // The maker is called for each value read, with no cache at this level: two fields
            // that both say "grass" get two separate textures.
            out = t.make();
            return true;
          }
          names += (names.empty() ? "" : ", ") + std::string(t.name);
        }
        why = "expected a texture name (one of: " + names + "), got " + detail::JsonTypeName(j);
        return false;
      },
      [](const TexturePtr& t) { return t ? Json(t->Name()) : Json(); });
  r.ValueKind<MeshPtr>(
      "mesh",
      [](const Json& j, MeshPtr& out, std::string& why) {
        // As with textures, null clears the field and counts as success.
        if (j.is_null()) {
          out.reset();
          return true;
        }
        std::string names;
        for (PrimitiveType p : kPrimitives) {
          // A number or an object fails is_string for every primitive, so it falls through to the
          // same error as an unknown name.
          if (j.is_string() && j.get<std::string>() == PrimitiveName(p)) {
            out = GetPrimitiveMesh(p);
            return true;
          }
          names += (names.empty() ? "" : ", ") + std::string(PrimitiveName(p));
        }
        why = "expected a primitive mesh name (one of: " + names + "), got " + detail::JsonTypeName(j);
        return false;
      },
      [](const MeshPtr& m) { return m ? Json(m->name) : Json(); });
  // A UI picture is a whole named texture.
  r.ValueKind<SpritePtr>(
      "sprite",
      [](const Json& j, SpritePtr& out, std::string& why) {
        if (j.is_null()) {
          out.reset();
          return true;
        }
        std::string names;
        for (const NamedTexture& t : kTextures) {
          if (j.is_string() && j.get<std::string>() == t.name) {
            // The table name is passed on with the texture because the writer below reports the
            // sprite's own name, not that of the texture inside it.
            out = Sprite::Create(t.make(), t.name);
            return true;
          }
          names += (names.empty() ? "" : ", ") + std::string(t.name);
        }
        why = "expected a picture by texture name (one of: " + names + "), got " + detail::JsonTypeName(j);
        return false;
      },
      [](const SpritePtr& s) { return s ? Json(s->name) : Json(); });

  // These words are what content writes for each value. A new enumerator needs an entry in its
  // list before content can name it.
  r.Enum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                {"SolidColor", CameraClearFlags::SolidColor},
                                                {"Depth", CameraClearFlags::Depth},
                                                {"Nothing", CameraClearFlags::Nothing}});
  r.Enum<LightType>("LightType", {{"Directional", LightType::Directional}, {"Point", LightType::Point}});
  r.Enum<LightShadows>(
      "LightShadows",
      {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});

  // A plain record and not a component: it is a value that the material fields of the components
  // below refer to. Its mainTexture goes through the texture kind above, so it takes a table name
  // or null.
  r.Record<Material>("Material")
      .Field("name", &Material::name)
      .Field("color", &Material::color)
      .Field("mainTexture", &Material::mainTexture)
      .Field("textureScale", &Material::textureScale)
      .Field("textureOffset", &Material::textureOffset)
      .Field("emission", &Material::emission)
      .Field("transparent", &Material::transparent)
      .Field("unlit", &Material::unlit)
      .Field("specular", &Material::specular)
      .Field("shininess", &Material::shininess);

  // clearFlags is read through the enum above. depth decides the drawing order, as the render
  // system sorts cameras by it, lowest first.
  r.Component<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth)
      .Field("rect", &Camera::rect)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize);
  r.Component<Light>("Light")
      .Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("shadows", &Light::shadows);
  r.Component<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("material", &MeshRenderer::material)
      .Field("castShadows", &MeshRenderer::castShadows)
      .Field("receiveShadows", &MeshRenderer::receiveShadows);
  r.Component<TerrainRenderer>("TerrainRenderer").Field("material", &TerrainRenderer::material);
  r.Component<LineRenderer>("LineRenderer")
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor)
      .Field("material", &LineRenderer::material);

  r.Record<SkyGradient>("SkyGradient")
      .Field("top", &SkyGradient::top)
      .Field("horizon", &SkyGradient::horizon)
      .Field("bottom", &SkyGradient::bottom);
  r.Enum<FogMode>("FogMode", {{"Linear", FogMode::Linear},
                              {"Exponential", FogMode::Exponential},
                              {"ExponentialSquared", FogMode::ExponentialSquared}});
  // Awake copies these fields into the shared RenderSettings, so loaded values must be in place
  // before it runs. A field changed afterwards has no effect until Apply is called again.
  r.Component<SceneRenderSettings>("SceneRenderSettings")
      .Field("sky", &SceneRenderSettings::sky)
      .Field("ambientLight", &SceneRenderSettings::ambientLight)
      .Field("fog", &SceneRenderSettings::fog)
      .Field("fogMode", &SceneRenderSettings::fogMode)
      .Field("fogColor", &SceneRenderSettings::fogColor)
      .Field("fogDensity", &SceneRenderSettings::fogDensity)
      .Field("fogStartDistance", &SceneRenderSettings::fogStartDistance)
      .Field("fogEndDistance", &SceneRenderSettings::fogEndDistance);

  // A range is one number, or [min, max].
  r.ValueKind<ParticleRange>(
      "number or [min, max]",
      [](const Json& j, ParticleRange& out, std::string& why) {
        // One number fills both ends, so 2 becomes min = max = 2 and every particle gets the same
        // value.
        if (j.is_number()) {
          out = ParticleRange(j.get<float>());
          return true;
        }
        // The size is checked before the elements are read, so [3], [1, 2, 3] and ["a", 2] all end
        // in the error below.
        if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
          out = ParticleRange(j[0].get<float>(), j[1].get<float>());
          return true;
        }
        why = "expected a number or [min, max], got " + detail::JsonTypeName(j);
        return false;
      },
      [](const ParticleRange& v) {
        // Equal ends are written in the short form: [2, 2] comes back as 2, which reads as the
        // same range.
        return v.min == v.max ? Json(v.min) : Json::array({v.min, v.max});
      });
  r.Enum<ParticleSpace>("ParticleSpace", {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}});
  r.Enum<ParticleShapeType>("ParticleShapeType",
                            {{"Cone", ParticleShapeType::Cone}, {"Sphere", ParticleShapeType::Sphere}});
  // The three start ranges accept either form of the range kind above. No limits are applied here,
  // so maxParticles arrives as written; ParticleSystem has its own ceiling of 100000.
  r.Record<ParticleMainModule>("ParticleMainModule")
      .Field("duration", &ParticleMainModule::duration)
      .Field("loop", &ParticleMainModule::loop)
      .Field("startDelay", &ParticleMainModule::startDelay)
      .Field("startLifetime", &ParticleMainModule::startLifetime)
      .Field("startSpeed", &ParticleMainModule::startSpeed)
      .Field("startSize", &ParticleMainModule::startSize)
      .Field("startColor", &ParticleMainModule::startColor)
      .Field("gravityModifier", &ParticleMainModule::gravityModifier)
      .Field("maxParticles", &ParticleMainModule::maxParticles)
      .Field("playOnAwake", &ParticleMainModule::playOnAwake)
      .Field("simulationSpace", &ParticleMainModule::simulationSpace);
  // Registered on its own because the emission module below holds a list of these.
  r.Record<ParticleBurst>("ParticleBurst")
      .Field("time", &ParticleBurst::time)
      .Field("count", &ParticleBurst::count)
      .Field("cycles", &ParticleBurst::cycles)
      .Field("interval", &ParticleBurst::interval);
  r.Record<ParticleEmissionModule>("ParticleEmissionModule")
      .Field("enabled", &ParticleEmissionModule::enabled)
      .Field("rateOverTime", &ParticleEmissionModule::rateOverTime)
      .Field("bursts", &ParticleEmissionModule::bursts);
  r.Record<ParticleShapeModule>("ParticleShapeModule")
      .Field("enabled", &ParticleShapeModule::enabled)
      .Field("shapeType", &ParticleShapeModule::shapeType)
      .Field("angle", &ParticleShapeModule::angle)
      .Field("radius", &ParticleShapeModule::radius);
  // Disabled by default, unlike emission and shape, so content that gives start and end must also
  // set enabled to true.
  r.Record<ParticleColorOverLifetime>("ParticleColorOverLifetime")
      .Field("enabled", &ParticleColorOverLifetime::enabled)
      .Field("start", &ParticleColorOverLifetime::start)
      .Field("end", &ParticleColorOverLifetime::end);
  // Also off by default. The two values multiply the start size: with the defaults of 1 and 0, a
  // particle shrinks from its full size to nothing.
  r.Record<ParticleSizeOverLifetime>("ParticleSizeOverLifetime")
      .Field("enabled", &ParticleSizeOverLifetime::enabled)
      .Field("start", &ParticleSizeOverLifetime::start)
      .Field("end", &ParticleSizeOverLifetime::end);
  // randomSeed has no field here, so content can't set it and it keeps its default unless code
  // assigns one. Play is the one playback method registered as an operation.
  r.Component<ParticleSystem>("ParticleSystem")
      .Field("main", &ParticleSystem::main)
      .Field("emission", &ParticleSystem::emission)
      .Field("shape", &ParticleSystem::shape)
      .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
      .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
      .Field("material", &ParticleSystem::material)
      .Field("additive", &ParticleSystem::additive)
      .Operation("Play", &ParticleSystem::Play);
}

}  // namespace kx::content
