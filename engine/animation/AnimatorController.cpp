/*
 * Turns a JSON description of an animator into an AnimatorController and answers name and id
 * lookups on the result. Load reads and parses a text file and passes the JSON to FromJson, which
 * fills a new controller through a Builder: parameters first, then the library of named clips,
 * then the layers. That order matters, because layers refer to parameters by index and to clips by
 * name, and both must be known by then. A problem in the data is thrown as a ParseError and
 * becomes a null result with an error text, so a half-filled controller is not handed out.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/animation/Animator.h"
#include "engine/core/TextFile.h"

namespace kx {

namespace {

using json = nlohmann::json;

// Parse failures carry a message naming where they happened; caught once in FromJson.
struct ParseError {
  std::string message;
};

// Being noreturn lets value-returning functions such as ParamByName end in a call to Fail without
// a dummy return.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw ParseError{where + ": " + what};
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The pointer refers into obj and lives only as long as obj does. Null means the key is absent; a
// key holding JSON null is found, and then fails the type checks of the getters.
const json* Field(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// The default stands in for a missing field only. A field of the wrong type is an error, so a typo
// in a value does not silently become the default.
float GetNumber(const json& obj, const char* key, float def, const std::string& where) {
  const json* v = Field(obj, key);
  if (!v) return def;
  if (!v->is_number()) Fail(where, std::string("field '") + key + "' must be a number");
  float f = v->get<float>();
  // Tested after narrowing: 1e39 is a valid JSON number but becomes infinity as a float.
  if (!std::isfinite(f)) Fail(where, std::string("field '") + key + "' must be finite");
  return f;
}

bool GetBool(const json& obj, const char* key, bool def, const std::string& where) {
  const json* v = Field(obj, key);
  if (!v) return def;
  if (!v->is_boolean()) Fail(where, std::string("field '") + key + "' must be true or false");
  return v->get<bool>();
}

// With required false, a missing field and an empty string both come back empty, and the callers
// that use this treat the two alike.
std::string GetString(const json& obj, const char* key, const std::string& where, bool required = true) {
  const json* v = Field(obj, key);
  if (!v) {
    if (required) Fail(where, std::string("missing field '") + key + "'");
    return {};
  }
  if (!v->is_string()) Fail(where, std::string("field '") + key + "' must be a string");
  return v->get<std::string>();
}

const json& GetArray(const json& obj, const char* key, const std::string& where) {
  // Static because the function returns a reference; a local would be gone by the time the caller
  // loops over it. A missing array thus behaves as one with no elements.
  static const json empty = json::array();
  const json* v = Field(obj, key);
  if (!v) return empty;
  if (!v->is_array()) Fail(where, std::string("field '") + key + "' must be an array");
  return *v;
}

Vec3 GetVec3(const json& obj, const char* key, const std::string& where) {
  const json* v = Field(obj, key);
  if (!v) return {};
  if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() ||
      !(*v)[2].is_number())
    Fail(where, std::string("field '") + key + "' must be an array of 3 numbers");
  return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

void RequireObject(const json& v, const std::string& where) {
  if (!v.is_object()) Fail(where, "must be an object");
}

// Fills the controller it refers to, which must outlive it. Clips in the library stay as JSON
// until a state asks for one.
struct Builder {
  AnimatorController& c;
  std::vector<std::pair<std::string, json>> clipLibrary;

  // Returns the index of a bone, adding the name at its first use. Clip tracks and layer masks
  // share this one list, so equal names mean equal indices: "hip" gets 0, "spine" gets 1, and a
  // later "hip" gets 0 again. Entries must not be reordered or removed, since tracks and masks
  // already hold their indices.
  int BoneIndex(const std::string& name) {
    auto it = std::find(c.bones.begin(), c.bones.end(), name);
    if (it != c.bones.end()) return static_cast<int>(it - c.bones.begin());
    c.bones.push_back(name);
    return static_cast<int>(c.bones.size() - 1);
  }

  // Gives the position in the parameter list, not the hash id, so it works only for parameters
  // that have already been added.
  int ParamByName(const std::string& name, const std::string& where) {
    for (size_t i = 0; i < c.parameters.size(); ++i)
      if (c.parameters[i].name == name) return static_cast<int>(i);
    Fail(where, "unknown parameter " + Quoted(name));
  }

  void Parameters(const json& root) {
    const json& arr = GetArray(root, "parameters", "parameters");
    for (size_t i = 0; i < arr.size(); ++i) {
      std::string where = "parameter " + std::to_string(i);
      RequireObject(arr[i], where);
      AnimatorParameter p;
      p.name = GetString(arr[i], "name", where);
      if (p.name.empty()) Fail(where, "field 'name' is empty");
      where = "parameter " + Quoted(p.name);
      for (auto& q : c.parameters)
        if (q.name == p.name) Fail(where, "is defined twice");
      p.id = Animator::StringToHash(p.name);
      // Two different names can share a hash. ParameterIndex searches by id and stops at the first
      // match, so the second parameter could not be reached that way.
      for (auto& q : c.parameters)
        if (q.id == p.id) Fail(where, "has the same hash as parameter " + Quoted(q.name));
      std::string type = GetString(arr[i], "type", where);
      if (type == "float") {
        p.type = AnimatorParameterType::Float;
        p.defaultFloat = GetNumber(arr[i], "default", 0.0f, where);
      } else if (type == "int") {
        p.type = AnimatorParameterType::Int;
        float d = GetNumber(arr[i], "default", 0.0f, where);
        // Numbers are read as floats, so 3 and 3.0 both pass and 2.5 is refused instead of being
        // cut to 2.
        if (d != std::floor(d)) Fail(where, "field 'default' must be a whole number");
        p.defaultInt = static_cast<int>(d);
      } else if (type == "bool") {
        p.type = AnimatorParameterType::Bool;
        p.defaultBool = GetBool(arr[i], "default", false, where);
      } else if (type == "trigger") {
        // No default is read for a trigger; a 'default' field here is ignored.
        p.type = AnimatorParameterType::Trigger;
      } else {
        Fail(where, "field 'type' is " + Quoted(type) + "; expected float, int, bool or trigger");
      }
      c.parameters.push_back(std::move(p));
    }
  }

  // Builds one clip from its JSON. Event and key times are stored as fractions of the clip length,
  // so the length has to be read and checked first.
  AnimationClip Clip(const json& j, const std::string& name, const std::string& where) {
    RequireObject(j, where);
    AnimationClip clip;
    clip.name = name;
    clip.length = GetNumber(j, "length", 1.0f, where);
    // Event times given in seconds are divided by the length below, so it must stay clear of zero.
    if (!(clip.length >= 0.001f)) Fail(where, "field 'length' must be at least 0.001 seconds");
    clip.loop = GetBool(j, "loop", false, where);
    clip.rootVelocity = GetVec3(j, "rootVelocity", where);
    const json& events = GetArray(j, "events", where);
    for (size_t i = 0; i < events.size(); ++i) {
      std::string ew = where + " event " + std::to_string(i);
      RequireObject(events[i], ew);
      AnimationEvent e;
      e.function = GetString(events[i], "function", ew);
      if (e.function.empty()) Fail(ew, "field 'function' is empty");
      ew = where + " event " + Quoted(e.function);
      bool hasTime = Field(events[i], "time") != nullptr, hasSeconds = Field(events[i], "seconds") != nullptr;
      // Equal flags mean both fields or neither. Seconds are converted to a fraction: 0.5 seconds
      // in a clip of 2 seconds gives 0.25.
      if (hasTime == hasSeconds) Fail(ew, "needs exactly one of 'time' (normalised) or 'seconds'");
      e.time = hasTime ? GetNumber(events[i], "time", 0.0f, ew)
                       : GetNumber(events[i], "seconds", 0.0f, ew) / clip.length;
      // The small slack admits times a rounding error past the end, and the next line pulls them
      // back to exactly 1. In a clip of 2 seconds, 2.00001 seconds gives about 1.000005 and is
      // stored as 1.
      if (e.time < 0.0f || e.time > 1.0f + 1e-5f) Fail(ew, "time is outside the clip");
      e.time = std::min(e.time, 1.0f);
      e.ending = GetBool(events[i], "ending", false, ew);
      // The flag records that the field was present, so a parameter of 0 is still distinct from no
      // parameter.
      if (const json* f = Field(events[i], "float")) {
        e.hasFloat = true;
        e.floatParameter = GetNumber(events[i], "float", 0.0f, ew);
        (void)f;
      }
      if (Field(events[i], "int")) {
        e.hasInt = true;
        e.intParameter = static_cast<int>(GetNumber(events[i], "int", 0.0f, ew));
      }
      if (Field(events[i], "string")) {
        e.hasString = true;
        e.stringParameter = GetString(events[i], "string", ew);
      }
      if (int(e.hasFloat) + int(e.hasInt) + int(e.hasString) > 1) Fail(ew, "takes at most one parameter");
      clip.events.push_back(std::move(e));
    }
    // The stable sort keeps events with equal times in the order the file lists them.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    if (const json* bones = Field(j, "bones")) {
      if (!bones->is_object()) Fail(where, "field 'bones' must be an object of bone names");
      // nlohmann::json keeps object keys sorted, so tracks come out in order of bone name, not in
      // file order.
      for (auto it = bones->begin(); it != bones->end(); ++it) {
        std::string bw = where + " bone " + Quoted(it.key());
        if (!it->is_array() || it->empty()) Fail(bw, "must be a non-empty array of keys");
        BoneTrack track;
        track.bone = it.key();
        track.boneIndex = BoneIndex(it.key());
        // Starts below the allowed range so that a first key at 0 passes. The comparison is
        // strict: times 0, 0.5, 0.5 fail at the third key, so neighbouring keys never share a
        // time. A missing 't' counts as 0, which only the first key can use.
        float last = -1.0f;
        for (size_t k = 0; k < it->size(); ++k) {
          const json& key = (*it)[k];
          std::string kw = bw + " key " + std::to_string(k);
          RequireObject(key, kw);
          BoneKey bk;
          bk.time = GetNumber(key, "t", 0.0f, kw);
          if (bk.time < 0.0f || bk.time > 1.0f) Fail(kw, "field 't' must be in 0..1");
          if (bk.time <= last) Fail(kw, "keys must be in increasing time");
          last = bk.time;
          bk.rotation = GetVec3(key, "rot", kw);
          // The angles are converted once at load, and the key keeps both forms.
          bk.rotationQuat = Quat::Euler(bk.rotation);
          // One key with 'pos' marks the whole track as having positions; keys of that track
          // without 'pos' then carry the default vector from GetVec3.
          if (Field(key, "pos")) track.hasPosition = true;
          bk.position = GetVec3(key, "pos", kw);
          track.keys.push_back(bk);
        }
        clip.tracks.push_back(std::move(track));
      }
    }
    return clip;
  }

  // Resolves the destination to an index into layer.states, so the layer must already hold its
  // full list of states.
  AnimatorTransition Transition(const json& j, const AnimatorLayer& layer, const std::string& where) {
    RequireObject(j, where);
    AnimatorTransition t;
    std::string to = GetString(j, "to", where);
    for (size_t s = 0; s < layer.states.size(); ++s)
      if (layer.states[s].name == to) t.destination = static_cast<int>(s);
    if (t.destination < 0) Fail(where, "unknown destination state " + Quoted(to));
    // Presence is kept apart from the value because 0 is a valid exit time. Without the field,
    // exitTime holds 1 but hasExitTime is false.
    t.hasExitTime = Field(j, "exitTime") != nullptr;
    t.exitTime = GetNumber(j, "exitTime", 1.0f, where);
    if (t.exitTime < 0.0f) Fail(where, "field 'exitTime' must be >= 0");
    t.duration = GetNumber(j, "duration", 0.0f, where);
    if (t.duration < 0.0f) Fail(where, "field 'duration' must be >= 0");
    t.offset = GetNumber(j, "offset", 0.0f, where);
    if (t.offset < 0.0f || t.offset > 1.0f) Fail(where, "field 'offset' must be in 0..1");
    t.canTransitionToSelf = GetBool(j, "canTransitionToSelf", false, where);
    const json& conds = GetArray(j, "conditions", where);
    for (size_t i = 0; i < conds.size(); ++i) {
      std::string cw = where + " condition " + std::to_string(i);
      RequireObject(conds[i], cw);
      AnimatorCondition cond;
      std::string pname = GetString(conds[i], "parameter", cw);
      // The condition stores an index into the controller's parameter list, and the parameter's
      // type decides below which modes are accepted.
      cond.parameter = ParamByName(pname, cw);
      const AnimatorParameter& p = c.parameters[static_cast<size_t>(cond.parameter)];
      cw += " (" + Quoted(pname) + ")";
      // The mode may be left out for a trigger only; other types fail here when it is missing.
      std::string mode = GetString(conds[i], "mode", cw, p.type != AnimatorParameterType::Trigger);
      bool needsThreshold = true;
      switch (p.type) {
        case AnimatorParameterType::Trigger:
          if (!mode.empty() && mode != "If" && mode != "Trigger")
            Fail(cw, "a trigger takes mode If or nothing");
          cond.mode = ConditionMode::If;
          needsThreshold = false;
          break;
        case AnimatorParameterType::Bool:
          if (mode == "If" || mode == "true")
            cond.mode = ConditionMode::If;
          else if (mode == "IfNot" || mode == "false")
            cond.mode = ConditionMode::IfNot;
          else
            Fail(cw, "mode " + Quoted(mode) + " does not apply to a bool; use true or false");
          needsThreshold = false;
          break;
        case AnimatorParameterType::Float:
          if (mode == "Greater")
            cond.mode = ConditionMode::Greater;
          else if (mode == "Less")
            cond.mode = ConditionMode::Less;
          else
            Fail(cw, "mode " + Quoted(mode) + " does not apply to a float; use Greater or Less");
          break;
        case AnimatorParameterType::Int:
          if (mode == "Greater")
            cond.mode = ConditionMode::Greater;
          else if (mode == "Less")
            cond.mode = ConditionMode::Less;
          else if (mode == "Equals")
            cond.mode = ConditionMode::Equals;
          else if (mode == "NotEquals")
            cond.mode = ConditionMode::NotEquals;
          else
            Fail(cw, "mode " + Quoted(mode) +
                         " does not apply to an int; use Equals, NotEquals, Greater or Less");
          break;
      }
      // Float and int comparisons must state their threshold instead of falling back to 0. For
      // bools and triggers it is optional, though a value that is given must still be a number.
      if (needsThreshold && !Field(conds[i], "threshold")) Fail(cw, "missing field 'threshold'");
      cond.threshold = GetNumber(conds[i], "threshold", 0.0f, cw);
      t.conditions.push_back(cond);
    }
    // A transition needs something to wait for: an empty condition list is accepted only together
    // with an exit time.
    if (t.conditions.empty() && !t.hasExitTime) Fail(where, "has neither conditions nor an exit time");
    return t;
  }

  // A state's clip can be absent, the name of a library clip, or written in place. An absent clip
  // becomes an empty looping one named after the state, so the state still has a clip.
  AnimationClip ClipOfState(const json& s, const std::string& stateName, const std::string& where) {
    const json* clip = Field(s, "clip");
    if (!clip) {
      AnimationClip empty;
      empty.name = stateName;
      empty.loop = true;
      return empty;
    }
    if (clip->is_string()) {
      std::string name = clip->get<std::string>();
      // The library entry is parsed anew for each state that names it, so each state owns a
      // separate copy. An entry no state names is not parsed, and its contents are not checked.
      for (auto& [n, j] : clipLibrary)
        if (n == name) return Clip(j, name, "clip " + Quoted(name));
      Fail(where, "unknown clip " + Quoted(name));
    }
    return Clip(*clip, stateName, where + " clip");
  }

  // Builds one layer in two passes over the states, then adds it to the controller. Parameters and
  // the clip library must be in place before the call.
  void Layer(const json& j, size_t index) {
    std::string where = "layer " + std::to_string(index);
    RequireObject(j, where);
    AnimatorLayer layer;
    layer.name = GetString(j, "name", where);
    where = "layer " + Quoted(layer.name);
    // This layer is not in the controller yet, so a match can only be an earlier layer with the
    // same name.
    if (c.LayerIndex(layer.name) >= 0) Fail(where, "is defined twice");
    // The first layer has weight 1 whatever its 'weight' field says. It is also the one layer
    // whose IK pass is on by default.
    layer.defaultWeight = index == 0 ? 1.0f : GetNumber(j, "weight", 1.0f, where);
    layer.ikPass = GetBool(j, "ikPass", index == 0, where);
    const json& states = GetArray(j, "states", where);
    if (states.empty()) Fail(where, "has no states");
    // States first, so transitions can name any of them.
    for (size_t i = 0; i < states.size(); ++i) {
      std::string sw = where + " state " + std::to_string(i);
      RequireObject(states[i], sw);
      AnimatorState st;
      st.name = GetString(states[i], "name", sw);
      if (st.name.empty()) Fail(sw, "field 'name' is empty");
      sw = where + " state " + Quoted(st.name);
      for (auto& o : layer.states)
        if (o.name == st.name) Fail(sw, "is defined twice");
      st.nameHash = Animator::StringToHash(st.name);
      st.speed = GetNumber(states[i], "speed", 1.0f, sw);
      std::string sp = GetString(states[i], "speedParameter", sw, false);
      if (!sp.empty()) {
        // The suffix makes an unknown name report as coming from speedParameter. Only a float is
        // accepted, which is checked right after.
        st.speedParameter = ParamByName(sp, sw + " speedParameter");
        if (c.parameters[static_cast<size_t>(st.speedParameter)].type != AnimatorParameterType::Float)
          Fail(sw, "speedParameter " + Quoted(sp) + " must be a float");
      }
      st.clip = ClipOfState(states[i], st.name, sw);
      const json& behaviours = GetArray(states[i], "behaviours", sw);
      for (size_t b = 0; b < behaviours.size(); ++b) {
        std::string bw = sw + " behaviour " + std::to_string(b);
        RequireObject(behaviours[b], bw);
        // Keeps the type name and the behaviour's whole JSON as text, 'type' included. The type is
        // not checked against any list here.
        st.behaviours.emplace_back(GetString(behaviours[b], "type", bw), behaviours[b].dump());
      }
      layer.states.push_back(std::move(st));
    }
    // Second pass: states[i] and layer.states[i] match because the first loop added exactly one
    // state per element or threw.
    for (size_t i = 0; i < states.size(); ++i) {
      const json& tr = GetArray(states[i], "transitions", where);
      for (size_t t = 0; t < tr.size(); ++t) {
        std::string tw =
            where + " state " + Quoted(layer.states[i].name) + " transition " + std::to_string(t);
        layer.states[i].transitions.push_back(Transition(tr[t], layer, tw));
      }
    }
    const json& any = GetArray(j, "anyState", where);
    for (size_t t = 0; t < any.size(); ++t)
      layer.anyStateTransitions.push_back(
          Transition(any[t], layer, where + " any-state transition " + std::to_string(t)));
    std::string def = GetString(j, "defaultState", where, false);
    if (!def.empty()) {
      // Cleared so that a name matching no state can be told from a valid index. When the field is
      // absent or empty, the layer's initial default state stands.
      layer.defaultState = -1;
      for (size_t s = 0; s < layer.states.size(); ++s)
        if (layer.states[s].name == def) layer.defaultState = static_cast<int>(s);
      if (layer.defaultState < 0) Fail(where, "defaultState " + Quoted(def) + " is not one of its states");
    }
    for (auto& b : GetArray(j, "mask", where)) {
      if (!b.is_string()) Fail(where, "field 'mask' must list bone names");
      // A mask may name a bone that no clip moves; BoneIndex then adds it to the shared list.
      layer.mask.push_back(BoneIndex(b.get<std::string>()));
    }
    c.layers.push_back(std::move(layer));
  }
};

}  // namespace

// Returns the controller with an empty error, or null with a message. Once the name has been read,
// messages start with it, as in "animator 'Hero': layer 'Base': has no states".
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j,
                                                                 std::string& error) {
  error.clear();
  auto c = std::make_shared<AnimatorController>();
  Builder b{*c, {}};
  try {
    if (!j.is_object()) Fail("controller", "must be a JSON object");
    c->name = GetString(j, "name", "controller", false);
    // Must come before the layers, whose conditions and speed parameters look names up in the
    // finished list.
    b.Parameters(j);
    if (const json* clips = Field(j, "clips")) {
      if (!clips->is_object()) Fail("controller", "field 'clips' must be an object of clips by name");
      for (auto it = clips->begin(); it != clips->end(); ++it) b.clipLibrary.emplace_back(it.key(), *it);
    }
    const json& layers = GetArray(j, "layers", "controller");
    if (layers.empty()) Fail("controller", "has no layers");
    for (size_t i = 0; i < layers.size(); ++i) b.Layer(layers[i], i);
  } catch (const ParseError& e) {
    error = (c->name.empty() ? std::string() : "animator " + Quoted(c->name) + ": ") + e.message;
    // Exceptions from the JSON library itself are reported in the same form, so callers have a
    // single way to detect failure.
    return nullptr;
  } catch (const json::exception& e) {
    error = (c->name.empty() ? std::string() : "animator " + Quoted(c->name) + ": ") + e.what();
    return nullptr;
  }
  return c;
}

// A syntax error is reported as path:line:column, and a fault in the content as the path followed
// by FromJson's message. A read failure passes on the reader's own text.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& path, std::string& error) {
  std::string text, why;
  if (!ReadRegularFile(path, text, why)) {
    error = why;
    return nullptr;
  }
  json j;
  JsonTextError perr;
  if (!ParseJsonText(text, j, perr)) {
    error = path + ":" + std::to_string(perr.line) + ":" + std::to_string(perr.column) + ": " + perr.message;
    return nullptr;
  }
  auto c = FromJson(j, error);
  if (!c) error = path + ": " + error;
  return c;
}

// Maps a hash id to a position in the list, or -1. Ids are unique in a parsed controller because
// Parameters refuses clashing hashes.
int AnimatorController::ParameterIndex(int id) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].id == id) return static_cast<int>(i);
  return -1;
}

// The builder also calls this while layers are still being added, so it sees only those finished
// so far.
int AnimatorController::LayerIndex(std::string_view n) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == n) return static_cast<int>(i);
  return -1;
}

// The layer is checked first, so any integer may be passed. A result of -1 means either a bad
// layer or an unknown state, and the caller cannot tell which.
int AnimatorController::StateIndex(int layer, std::string_view n) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[static_cast<size_t>(layer)].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

}  // namespace kx
