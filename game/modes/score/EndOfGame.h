#pragma once
// How a score level ends and pauses: countdowns and a touch trigger that swap the play canvas for
// the game-over canvas, the pause swap, and the background music that outlives scene loads.
//
// The countdowns and the pause swap flip their canvases on every frame they run; the level places
// them on the canvas that the flip switches off, so each flips once.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace kx {
class Text;
}

class CountdownTimer : public kx::Component {
 public:
  std::string_view TypeName() const override { return "CountdownTimer"; }
  float timeLeft = 200.0f;  // seconds
  kx::Handle<kx::Text> startText;
  kx::Handle<kx::GameObject> playCanvas;
  kx::Handle<kx::GameObject> overCanvas;
  kx::Handle<kx::GameObject> PlayerBody;
  bool isShowing = false;
  void Update() override;

 protected:
  virtual void Flip();
};

// The same, and the touch controls go with the play canvas.
class OPWCountdownTimer : public CountdownTimer {
 public:
  std::string_view TypeName() const override { return "OPWCountdownTimer"; }
  kx::Handle<kx::GameObject> MobileInput;

 protected:
  void Flip() override;
};

// Any collider entering swaps to the game-over canvas; a second entry swaps back.
class PlayerDeath : public kx::Component {
 public:
  std::string_view TypeName() const override { return "PlayerDeath"; }
  bool isShowing = false;
  kx::Handle<kx::GameObject> playCanvas;
  kx::Handle<kx::GameObject> overCanvas;
  kx::Handle<kx::GameObject> PlayerBody;
  kx::Handle<kx::GameObject> MobileInput;
  void OnTriggerEnter(kx::Collider* other) override;
};

class PauseButton : public kx::Component {
 public:
  std::string_view TypeName() const override { return "PauseButton"; }
  kx::Handle<kx::GameObject> pauseCanvas;
  kx::Handle<kx::GameObject> playCanvas;
  bool isShowing = false;
  void Update() override;
};

// Switches objects on and off when its button is clicked or its key goes down, and optionally
// sets the time scale: what the score levels' pause and resume buttons do.
class ObjectSwitch : public kx::Component {
 public:
  std::string_view TypeName() const override { return "ObjectSwitch"; }
  std::vector<kx::Handle<kx::GameObject>> show;
  std::vector<kx::Handle<kx::GameObject>> hide;
  float timeScale = -1.0f;  // below 0: left as it is
  std::string key;          // a key name ("Escape"); empty for none
  void Switch();
  void OnEnable() override;
  void Update() override;

 private:
  int enabledFrame_ = -1;  // the key that switched this on does not switch it again in that frame
};

// Background music that survives scene loads; a second carrier arriving with a scene goes away.
class BGSoundScript : public kx::Component {
 public:
  std::string_view TypeName() const override { return "BGSoundScript"; }
  static inline kx::Handle<BGSoundScript> instance;
  void Awake() override;
};

// Pauses the surviving background music when the level starts (nothing resumes it).
class PauseAudio : public kx::Component {
 public:
  std::string_view TypeName() const override { return "PauseAudio"; }
  void Start() override;
};
