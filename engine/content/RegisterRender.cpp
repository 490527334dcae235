/*
 * Teaches the registry how to read and write textures, meshes, rendering enums, materials and the
 * camera, light and renderer components. Textures and meshes appear in content as short names,
 * which are looked up in the two tables below and turned into built-in objects. These value kinds,
 * the enums and Material are registered before the components whose fields use them.
 */
#include "engine/content/RegisterEngine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace kx::content {

namespace {
// Holds a function instead of a finished texture, so starting the program makes none; a lambda
// without captures converts to this plain pointer.
struct NamedTexture {
  const char* name;
  TexturePtr (*make)();
};
// Adding a row is enough to make a name readable, and it then shows up in the error text too. The
// writer puts out the texture's own Name(), so that must equal the name here for a written value
// to be read back.
const NamedTexture kTextures[] = {
    {"checker", [] { return MakeCheckerTexture(64, Color::White(), Color::Gray()); }},
    {"stripes", [] { return MakeStripesTexture(64, Color::White(), Color::Gray()); }},
    {"bricks", [] { return MakeBricksTexture(64, Color(0.6f, 0.25f, 0.2f), Color(0.8f, 0.8f, 0.75f)); }},
    {"noise", [] { return MakeNoiseTexture(64, Color(0.35f, 0.5f, 0.25f), Color(0.45f, 0.6f, 0.3f)); }},
    {"softdot", [] { return MakeSoftDotTexture(); }},
};
// The mesh names accepted in content come from PrimitiveName() for these values; a primitive left
// out of this list cannot be named there.
const PrimitiveType kPrimitives[] = {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
                                     PrimitiveType::Cube,   PrimitiveType::Plane,   PrimitiveType::Quad};
}  // namespace

void RegisterRenderTypes(Registry& r) {
  r.ValueKind<TexturePtr>(
      "texture",
      [](const Json& j, TexturePtr& out, std::string& why) {
        // Null is a valid value that clears the texture. On a failed read, out keeps what it had
        // and why is filled in.
        if (j.is_null()) {
          out.reset();
          return true;
        }
        // Collects the names that did not match, so when the loop runs out it holds the full list:
        // "checker, stripes, bricks, noise, softdot".
        std::string names;
        for (const NamedTexture& t : kTextures) {
          if (j.is_string() && j.get<std::string>() == t.name) {
            out = t.make();
            return true;
          }
          names += (names.empty() ? "" : ", ") + std::string(t.name);
        }
        why = "expected a texture name (one of: " + names + "), got " + detail::JsonTypeName(j);
        return false;
      },
      [](const TexturePtr& t) { return t ? Json(t->Name()) : Json(); });
  // Works like the texture kind, with null for no mesh. The writer uses the mesh's name member,
  // which must equal its PrimitiveName() to be readable again.
  r.ValueKind<MeshPtr>(
      "mesh",
      [](const Json& j, MeshPtr& out, std::string& why) {
        if (j.is_null()) {
          out.reset();
          return true;
        }
        std::string names;
        for (PrimitiveType p : kPrimitives) {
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

  // The texts are the spellings used in content and are kept apart from the numeric values, so the
  // enumerators can be reordered without touching any file.
  r.Enum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                {"SolidColor", CameraClearFlags::SolidColor},
                                                {"Depth", CameraClearFlags::Depth},
                                                {"Nothing", CameraClearFlags::Nothing}});
  r.Enum<LightType>("LightType", {{"Directional", LightType::Directional}, {"Point", LightType::Point}});
  r.Enum<LightShadows>(
      "LightShadows",
      {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});

  // As a record, not a component, a material can also stand in a data file of its own and be
  // shared by the objects that name it.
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
  // The mesh is given by primitive name, through the kind registered above.
  r.Component<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("material", &MeshRenderer::material)
      .Field("castShadows", &MeshRenderer::castShadows)
      .Field("receiveShadows", &MeshRenderer::receiveShadows);
}

}  // namespace kx::content
