#pragma once
// Hit triggers that add a point when any collider enters them, and the gateway to the second gas
// tank level. ObjectDeath explodes and goes; the other three stay and score on every entry.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

class ObjectDeath : public kx::Component {
 public:
  std::string_view TypeName() const override { return "ObjectDeath"; }
  kx::Handle<kx::GameObject> explode;  // template
  void OnTriggerEnter(kx::Collider* other) override;

 private:
  bool done_ = false;  // destroyed at the end of the frame; a second entry before that is not scored
};

class OPWObjectDeath : public kx::Component {
 public:
  std::string_view TypeName() const override { return "OPWObjectDeath"; }
  void OnTriggerEnter(kx::Collider* other) override;
};

class OPW2ObjectDeath : public kx::Component {
 public:
  std::string_view TypeName() const override { return "OPW2ObjectDeath"; }
  void OnTriggerEnter(kx::Collider* other) override;
};

class G2ObjectDeath : public kx::Component {
 public:
  std::string_view TypeName() const override { return "G2ObjectDeath"; }
  void OnTriggerEnter(kx::Collider* other) override;
};

// Loads "Gameplay2" when a collider tagged "Player" enters.
class Gateway : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Gateway"; }
  void OnTriggerEnter(kx::Collider* other) override;
};

// Copies a template at a pose; nothing without a template.
void SpawnCopy(const kx::Handle<kx::GameObject>& tpl, kx::Transform* at);
