/*
 * Supplies the components, records and enum that the content tests load, together with the
 * function that registers them. Probe holds one member for nearly every kind of value and writes
 * its life-cycle calls to a shared list, so tests can check both what was read and when the engine
 * called it. A member can be named in JSON only if RegisterTestTypes lists it, under the string
 * given there.
 */
#pragma once
// Small component and record types that exercise every field kind the content reader knows.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ValueKinds.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace kx::test {

// JSON may give the number instead of the name, so the order matters: 1 reads as FrontWheelDrive.
enum class DriveType { RearWheelDrive, FrontWheelDrive, AllWheelDrive };

// These defaults fill whatever a JSON record leaves out, so {"speed": 1} still has 1 jump.
struct MoveSettings {
  float speed = 5.0f;
  int jumps = 1;
  Vec3 offset{0.0f, 1.5f, 0.0f};
  Handle<Transform> anchor;
};

struct IconSet {
  std::vector<std::string> tags;
  std::vector<Color> tints;
  Handle<GameObject> marker;  // a template
};

// Counts life-cycle calls in order, across every probe.
struct CallLog {
  // The static local is created on first use and is the same vector in every source file that
  // includes this header. It lasts for the whole process, so entries stay until someone clears
  // them.
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
};

class BaseProbe : public Component {
 public:
  float baseValue = 1.0f;
  int hits = 0;
  void Hit() { ++hits; }
};

class Probe : public BaseProbe {
 public:
  float f = 1.0f;
  double d = 2.0;
  int i = 3;
  bool b = false;
  std::string s = "default";
  DriveType drive = DriveType::RearWheelDrive;
  Vec2 v2;
  Vec3 v3;
  Quat q;
  Color c = Color::White();
  LayerMask mask;
  Handle<GameObject> object;
  Handle<Transform> point;
  // Typed as the base, so it also accepts a Probe, which is what the scenes put there.
  Handle<BaseProbe> peer;
  // Has the same type as object. Only the JSON tells them apart: a path string finds a scene
  // object, while {"template": ...} gives a stored template.
  Handle<GameObject> prefab;
  std::vector<float> numbers;
  std::vector<Handle<Transform>> points;
  MoveSettings settings;
  std::vector<MoveSettings> moves;
  // Held by shared_ptr, so copies of a probe share one record where settings and moves are
  // duplicated.
  std::shared_ptr<IconSet> icons;
  // damage, validated and the inherited hits are not registered. They record what happened to the
  // probe and take no part in reading or writing JSON.
  float damage = 0.0f;
  int validated = 0;

  void ReceiveDamage(float amount) { damage += amount; }
  void Rename(std::string n) { s = std::move(n); }
  // Entries use the object's name at the time of the call, and tests match them letter for letter,
  // so the "Awake Name" form must stay.
  void Awake() override { CallLog::Calls().push_back("Awake " + gameObject()->Name()); }
  void OnEnable() override { CallLog::Calls().push_back("OnEnable " + gameObject()->Name()); }
  void Start() override { CallLog::Calls().push_back("Start " + gameObject()->Name()); }
  void OnDisable() override { CallLog::Calls().push_back("OnDisable " + gameObject()->Name()); }
  void OnDestroy() override { CallLog::Calls().push_back("OnDestroy " + gameObject()->Name()); }
  void OnValidate() override {
    ++validated;
    // Only negative values are changed; 0 passes without a message. The tests look for this exact
    // text in the log.
    if (f < 0.0f) {
      f = 0.0f;
      Log::Error("Probe: f can't be negative.");
    }
  }
};

// A second kind, to refer to with the wrong type.
class Other : public Component {
 public:
  int value = 7;
};

// Field takes the JSON key and the member it fills. The member's type decides how the value is
// read, so every enum or record used by a field needs its own registration.
inline void RegisterTestTypes(content::Registry& r) {
  r.Enum<DriveType>("DriveType", {{"RearWheelDrive", DriveType::RearWheelDrive},
                                  {"FrontWheelDrive", DriveType::FrontWheelDrive},
                                  {"AllWheelDrive", DriveType::AllWheelDrive}});
  r.Record<MoveSettings>("MoveSettings")
      .Field("speed", &MoveSettings::speed)
      .Field("jumps", &MoveSettings::jumps)
      .Field("offset", &MoveSettings::offset)
      .Field("anchor", &MoveSettings::anchor);
  r.Record<IconSet>("IconSet")
      .Field("tags", &IconSet::tags)
      .Field("tints", &IconSet::tints)
      .Field("marker", &IconSet::marker);
  r.Component<BaseProbe>("Test.BaseProbe")
      .Field("baseValue", &BaseProbe::baseValue)
      .Operation("Hit", &BaseProbe::Hit);
  // The second name links to the base type, through which baseValue and Hit are found without
  // being listed again. Verify reports a base name that is not registered.
  r.Component<Probe>("Test.Probe", "Test.BaseProbe")
      .Field("f", &Probe::f)
      .Field("d", &Probe::d)
      .Field("i", &Probe::i)
      .Field("b", &Probe::b)
      .Field("s", &Probe::s)
      .Field("drive", &Probe::drive)
      .Field("v2", &Probe::v2)
      .Field("v3", &Probe::v3)
      .Field("q", &Probe::q)
      .Field("c", &Probe::c)
      .Field("mask", &Probe::mask)
      .Field("object", &Probe::object)
      .Field("point", &Probe::point)
      .Field("peer", &Probe::peer)
      .Field("prefab", &Probe::prefab)
      .Field("numbers", &Probe::numbers)
      .Field("points", &Probe::points)
      .Field("settings", &Probe::settings)
      .Field("moves", &Probe::moves)
      .Field("icons", &Probe::icons)
      .Operation("ReceiveDamage", &Probe::ReceiveDamage)
      .Operation("Rename", &Probe::Rename);
  r.Component<Other>("Test.Other").Field("value", &Other::value);
}

}  // namespace kx::test
