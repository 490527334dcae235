// A frame of touch play: three fingers held on the stick, the look area and the fire button, the
// look finger moving every frame, through the input, the UI's pointer events and the four panels.
// Heap allocations are counted by replacing the global operator new in this program.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputPointers.h"
#include "engine/ui/UISystem.h"
#include "game/core/Events.h"
#include "game/core/Registration.h"
#include "game/core/ui/CanvasElement.h"
#include "game/ui/menu/Registration.h"
#include "game/ui/mobile/MobileInputPanels.h"
#include "game/ui/mobile/PointerStay.h"
#include "game/ui/mobile/Registration.h"
#include "game/ui/mobile/Touchpad.h"
#include "game/ui/mobile/VirtualJoystick.h"
#include "tests/support/AllocationCounter.h"

namespace {

// The comma operator starts the counting while globals are initialised, before main, and leaves
// true in the variable; the benchmark then works with differences of the running count.
const bool countingFromStart = (kx::test::StartCountingAllocations(), true);

long fired = 0;
void OnFire() { ++fired; }

// Offsets are relative to the parent, so they add up along the chain. Rectangles placed at {} with
// the canvas's own size keep its centre, and the touch points further down depend on that.
kx::GameObject* Rect(kx::World& w, kx::GameObject* parent, const char* name, kx::Vec2 at, kx::Vec2 size) {
  kx::GameObject* go = w.CreateGameObject(name, true);
  go->transform()->SetParent(parent->transform(), false);
  go->rectTransform()->sizeDelta = size;
  go->rectTransform()->SetAnchoredPosition(at);
  return go;
}

void BM_TouchFrameThreeFingers(benchmark::State& state) {
  kx::Log::SetEcho(false);
  // The events are global and this function can be entered several times in one process, so both
  // ends of it clear them; a listener left from an earlier entry would count its calls into fired
  // again.
  Nimbra::Events::ResetAllForTests();
  fired = 0;
  kx::content::Registry registry;
  Nimbra::Core::RegisterCoreTypes(registry);
  Korvex::RegisterMenuTypes(registry);
  Korvex::RegisterMobileTypes(registry);
  registry.Install();
  {
    // The world lives in an inner block so that it is gone before the registry and before the last
    // event reset. The input, UI and event systems are declared after it and so are destroyed
    // before it, which is why the end of the block takes them off the world by hand.
    kx::World world;
    kx::InputSystem input;
    kx::UISystem ui;
    kx::EventSystem events;
    world.AddSubsystem(&input);
    world.SetService<kx::InputSystem>(&input);
    ui.Attach(world);
    events.Attach(world, ui);
    std::vector<kx::PointerInput> pointers;
    events.SetPointerSource(
        [&](std::vector<kx::PointerInput>& out) { kx::PointersFromInput(input.Pointers(), out); });

    kx::GameObject* canvas = world.CreateGameObject("Canvas", true);
    // The canvas stays inactive while the tree is built, so fields such as touchpads, joystick and
    // the fire listener are set before the panels become active.
    canvas->SetActive(false);
    canvas->AddComponent<kx::Canvas>();
    canvas->rectTransform()->sizeDelta = {1280, 720};
    canvas->AddComponent<Nimbra::UI::CanvasManager>();
    auto* permanent =
        Rect(world, canvas, "Permanent", {}, {1280, 720})->AddComponent<Korvex::UI::PermanentMobileInput>();
    kx::GameObject* look = Rect(world, permanent->gameObject(), "Look", {350, 0}, {500, 700});
    look->AddComponent<kx::Image>();
    permanent->touchpads = {look->AddComponent<Korvex::Touchpad>()};
    auto* onFoot =
        Rect(world, canvas, "Player", {}, {1280, 720})->AddComponent<Korvex::UI::PlayerMobileInput>();
    kx::GameObject* pad = Rect(world, onFoot->gameObject(), "Stick", {-450, -200}, {200, 200});
    auto* stick = pad->AddComponent<Korvex::VirtualJoystick>();
    stick->_imgBackground = pad->AddComponent<kx::Image>();
    kx::GameObject* knob = Rect(world, pad, "Knob", {}, {60, 60});
    stick->_imgJoystick = knob->AddComponent<kx::Image>();
    // The first finger lands on the centre of the knob, which lies over the stick's background;
    // with the knob out of raycasts the press goes to the stick.
    stick->_imgJoystick.Get()->raycastTarget = false;
    onFoot->joystick = stick;
    auto* weapon =
        Rect(world, canvas, "Weapon", {}, {1280, 720})->AddComponent<Korvex::UI::PlayerWeaponMobileInput>();
    kx::GameObject* fire = Rect(world, weapon->gameObject(), "Fire", {550, -250}, {140, 140});
    fire->AddComponent<kx::Image>();
    fire->AddComponent<Korvex::UI::PointerStay>()->pointerStayEvent.AddPersistentListener(weapon,
                                                                                          "OnFireStay");
    canvas->SetActive(true);
    Nimbra::Events::FireRequested += Nimbra::Bind(&OnFire);
    permanent->Show();
    onFoot->Show();
    weapon->Show();

    // Events are stamped for the frame after the current one, so each has to be fed before the
    // Step that is meant to see it.
    auto feed = [&](kx::InputEventKind kind, int id, kx::Vec2 p) {
      input.Feed(kx::InputEvent::TouchEvent(input.Frame() + 1, kind, id, p));
    };
    // The points are the centres of the three controls, measured from the canvas's lower left
    // corner. The canvas centre is (640, 360), so the stick at (-450, -200) is at (190, 160), the
    // look area at (990, 360) and the fire button at (1190, 110).
    feed(kx::InputEventKind::TouchBegan, 0, {190, 160});
    feed(kx::InputEventKind::TouchBegan, 1, {990, 360});
    feed(kx::InputEventKind::TouchBegan, 2, {1190, 110});
    world.Step(1.0f / 60.0f);
    // One move, 70 units up and inside the stick's 200-unit square, is enough: the finger then
    // rests there for the whole run.
    feed(kx::InputEventKind::TouchMoved, 0, {190, 230});
    float x = 990;
    for (int i = 0; i < 10; ++i) {  // past the drag threshold, buffers reach their size
      x += 3 + (i % 2);
      feed(kx::InputEventKind::TouchMoved, 1, {x, 360});
      world.Step(1.0f / 60.0f);
    }
    long before = kx::test::CountedAllocations();
    int i = 0;
    for (auto _ : state) {
      // Steps of 3 and 4 alternate, so the look finger has moved in every frame. It starts here
      // from 1025 and does not turn back.
      x += ++i % 2 ? 3.0f : 4.0f;
      feed(kx::InputEventKind::TouchMoved, 1, {x, 360});
      world.Step(1.0f / 60.0f);
    }
    long made = kx::test::CountedAllocations() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    state.counters["fire/frame"] =
        benchmark::Counter(static_cast<double>(fired), benchmark::Counter::kAvgIterations);
    // The scripted feed is a vector that keeps every event and doubles as it grows: that many
    // allocations are its own. Beyond them the frame must not allocate.
    long feedGrowth = 2;
    // One more allocation is granted for each doubling from 16 that is still below the iterations
    // plus 16. With 1000 iterations n takes 16, 32, 64, 128, 256 and 512, so the limit is 8.
    for (long n = 16; n < static_cast<long>(state.iterations()) + 16; n *= 2) ++feedGrowth;
    if (made > feedGrowth) state.SkipWithError("the steady-state touch frame allocated on the heap");
    // Objects are destroyed while the systems they use are still attached; only then are the
    // systems detached and the service pointer cleared.
    Nimbra::Events::FireRequested -= Nimbra::Bind(&OnFire);
    world.DestroyAllObjects();
    events.Detach();
    ui.Detach();
    world.RemoveSubsystem(&input);
    world.SetService<kx::InputSystem>(nullptr);
  }
  Nimbra::Events::ResetAllForTests();
}
BENCHMARK(BM_TouchFrameThreeFingers)->Unit(benchmark::kMicrosecond);

}  // namespace
