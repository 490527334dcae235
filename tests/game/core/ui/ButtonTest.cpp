/*
 * Drives buttons with simulated pointer input and checks their press feedback, show animations and
 * fades, then does the same for the text component. A button works with two images: its own, which
 * receives the pointer, and a child used as target, which the scale, sprite and fade effects
 * change, while the colour effect tints the button's own. Tweens move only as frames run, so tests
 * advance time with Step or Simulate before reading a value. A missing target or Text is expected
 * to give one error and no further harm.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Texture.h"
#include "game/core/ui/BaseButton.h"
#include "game/core/ui/BaseText.h"
#include "tests/game/ui/menu/ControlFixture.h"

namespace Korvex::test {
namespace {

using Nimbra::UI::BaseButton;
using Nimbra::UI::ButtonColor;
using Nimbra::UI::ButtonImage;
using Nimbra::UI::ButtonScale;

class ButtonTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    canvas = MakeCanvas();
    Step();
  }
  // A button at the screen centre with a child image as its target, wired before it wakes.
  template <class B>
  B* MakeButton() {
    kx::GameObject* go = MakeChild(canvas, "Button", {0, 0}, {200, 60});
    // On an active object the button would wake as soon as it was added, before its target and
    // listener were set.
    go->SetActive(false);
    // Differs from the target's white, so a test can tell which of the two images an effect has
    // changed.
    go->AddComponent<kx::Image>()->color = kx::Color(0.2f, 0.4f, 0.6f, 1.0f);
    kx::GameObject* icon = MakeChild(go, "Icon", {0, 0}, {100, 30});
    auto* iconImage = icon->AddComponent<kx::Image>();
    auto* b = go->AddComponent<B>();
    b->target = iconImage;
    b->onClick.AddListener([this] { ++clicks; });
    go->SetActive(true);
    return b;
  }
  kx::Vec3 TargetScale(BaseButton* b) { return b->target->transform()->LocalScale(); }

  kx::GameObject* canvas = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, TheOwnImageTakesPointerInputAndTheTargetDoesNot) {
  auto* b = MakeButton<ButtonScale>();
  EXPECT_EQ(b->image.Get(), b->GetComponent<kx::Image>());
  EXPECT_TRUE(b->IsInteractable());
  // The icon covers the button's centre, where the tests click. If it took pointer input, it would
  // catch the click in place of the button's image.
  EXPECT_FALSE(b->target->raycastTarget);
  Click({0, 0});
  EXPECT_EQ(clicks, 1);
  b->SetIsInteractable(false);
  Click({0, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ScalePressShrinksTheTargetAndReleaseRestoresItEvenWhilePaused) {
  auto* b = MakeButton<ButtonScale>();
  // With game time stopped, the scale can change only if the animation runs in unscaled time.
  world->time().timeScale = 0.0f;
  Press({0, 0});
  Simulate(0.15f);
  EXPECT_NEAR(TargetScale(b).x, 0.8f, 1e-4f);
  EXPECT_NEAR(b->transform()->LocalScale().x, 1.0f, 1e-6f);  // the button itself does not move
  Release({0, 0});
  // Shortly after the release the scale lies between 0.8 and 1, which shows an animated return
  // instead of a jump; the next 0.1 s completes it.
  Simulate(0.05f);
  float half = TargetScale(b).x;
  EXPECT_GT(half, 0.8f);
  EXPECT_LT(half, 1.0f);
  Simulate(0.1f);
  EXPECT_NEAR(TargetScale(b).x, 1.0f, 1e-4f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ColorPressTintsTheOwnImageAndReleaseGoesBackToTheCapturedColour) {
  auto* b = MakeButton<ButtonColor>();
  kx::Image* own = b->GetComponent<kx::Image>();
  // The test never sets normalColor, so this value must have been taken from the button's own
  // image when it woke.
  EXPECT_EQ(b->normalColor, kx::Color(0.2f, 0.4f, 0.6f, 1.0f));
  b->AnimatePress();
  Simulate(0.1f);
  EXPECT_GT(own->color.r, 0.2f);
  // The pressed tint is 200/255, about 0.78. After 0.1 s red lies between 0.2 and that, and after
  // 0.25 s it has arrived.
  EXPECT_LT(own->color.r, 200.0f / 255.0f);
  Simulate(0.15f);
  EXPECT_NEAR(own->color.r, 200.0f / 255.0f, 1e-4f);
  EXPECT_NEAR(own->color.b, 200.0f / 255.0f, 1e-4f);
  EXPECT_EQ(b->target->color, kx::Color::White());
  b->AnimateUnpress();
  Simulate(0.25f);
  EXPECT_NEAR(own->color.r, 0.2f, 1e-4f);
  EXPECT_NEAR(own->color.g, 0.4f, 1e-4f);
}

TEST_F(ButtonTest, ImageButtonSwapsTheTargetsSpriteAtOnce) {
  kx::GameObject* go = MakeChild(canvas, "Button", {0, 0}, {200, 60});
  go->SetActive(false);
  go->AddComponent<kx::Image>();
  auto* icon = MakeChild(go, "Icon")->AddComponent<kx::Image>();
  auto* b = go->AddComponent<ButtonImage>();
  // Target and sprites are set while the object is off, because waking already puts the normal
  // sprite on the target.
  b->target = icon;
  b->normalImage = std::make_shared<kx::Sprite>();
  b->pressedImage = std::make_shared<kx::Sprite>();
  go->SetActive(true);
  EXPECT_EQ(icon->sprite, b->normalImage);
  // No frame is simulated between press and check, so the swap has to happen within the press
  // itself.
  Press({0, 0});
  EXPECT_EQ(icon->sprite, b->pressedImage);
  Release({0, 0});
  EXPECT_EQ(icon->sprite, b->normalImage);
}

TEST_F(ButtonTest, AButtonDoesNotReactDuringItsFadeIn) {
  auto* b = MakeButton<ButtonScale>();
  // The two times add up to 0.7 s. At 0.4 s the alpha is therefore still between 0 and 1 and the
  // click is ignored, while at 0.8 s the fade is over and the button reacts again.
  b->AnimateFadeShow(0.2f, 0.5f);
  EXPECT_FALSE(b->IsInteractable());
  EXPECT_EQ(b->target->color.a, 0.0f);
  EXPECT_EQ(b->target->color.r, 1.0f);  // only the alpha changes
  Simulate(0.4f);
  Click({0, 0});
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(TargetScale(b).x, 1.0f, 1e-6f);  // no press animation either
  float midway = b->target->color.a;
  EXPECT_GT(midway, 0.0f);
  EXPECT_LT(midway, 1.0f);
  Simulate(0.4f);
  EXPECT_TRUE(b->IsInteractable());
  EXPECT_NEAR(b->target->color.a, 1.0f, 1e-5f);
  Click({0, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ScaleShowGrowsFromNothingWithAnOvershoot) {
  auto* b = MakeButton<ButtonColor>();
  b->AnimateScaleShow(0.0f, 0.5f);
  EXPECT_EQ(TargetScale(b), kx::Vec3::Zero());
  float peak = 0.0f;
  // The overshoot exists only in mid-animation, so the peak is collected frame by frame. The loop
  // has to outlast the 0.5 s show for the final scale to be 1.
  for (int i = 0; i < 40; ++i) {
    Step();
    peak = std::max(peak, TargetScale(b).x);
  }
  EXPECT_GT(peak, 1.0f);
  EXPECT_NEAR(TargetScale(b).x, 1.0f, 1e-5f);
  EXPECT_TRUE(b->IsInteractable());
}

TEST_F(ButtonTest, AMissingTargetIsReportedOnceAndTheShowStillEnds) {
  kx::GameObject* go = MakeChild(canvas, "Bare", {0, 0}, {200, 60});
  go->AddComponent<kx::Image>();
  auto* b = go->AddComponent<ButtonScale>();
  // Both animations find no target, yet a single error is logged. The show must still run to its
  // end, or the button would never become interactable again.
  b->AnimateScaleShow(0.0f, 0.2f);
  b->AnimatePress();
  Simulate(0.5f);
  EXPECT_TRUE(b->IsInteractable());
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "BaseButton: 'Bare' has no target to animate.");
}

class BaseTextTest : public ControlFixture {};

TEST_F(BaseTextTest, SetsTextsNumbersAndTweensThem) {
  kx::GameObject* go = MakeChild(MakeCanvas(), "Label");
  auto* text = go->AddComponent<kx::Text>();
  auto* t = go->AddComponent<Nimbra::UI::BaseText>();
  EXPECT_EQ(t->GetTextComponent(), text);
  t->SetText(42);
  EXPECT_EQ(text->GetText(), "42");
  t->SetText(-7);
  EXPECT_EQ(text->GetText(), "-7");

  t->SetText(std::string(""));
  // The sequence types for 0.3 s and then fades for 0.1 s. The first check falls about halfway
  // through the typing, the second after the full 0.4 s.
  go->GetComponent<Nimbra::Core::Base>()->Sequence(
      {t->TweenText("<b>Go</b>!!", 0.3f), t->TweenFade(0.25f, 0.1f)});
  Step();
  Simulate(0.16f);
  EXPECT_EQ(text->GetText().rfind("<b>", 0), 0u);  // typing keeps the tag whole
  Simulate(0.3f);
  EXPECT_EQ(text->GetText(), "<b>Go</b>!!");
  EXPECT_NEAR(text->color.a, 0.25f, 1e-5f);
  // The colour tween replaces alpha too, taking it from the faded 0.25 back to 1.
  t->TweenColor(kx::Color(1, 0, 0, 1), 0.1f);
  Simulate(0.2f);
  EXPECT_EQ(text->color, kx::Color(1, 0, 0, 1));
}

TEST_F(BaseTextTest, WithoutATextItReportsOnceAndDoesNothing) {
  kx::GameObject* go = MakeChild(MakeCanvas(), "Empty");
  auto* t = go->AddComponent<Nimbra::UI::BaseText>();
  // Both calls need the Text, but only the first reports it missing. The fade hands back an
  // inactive tween, which the caller can query like any other.
  t->SetText(5);
  EXPECT_FALSE(t->TweenFade(0.0f, 1.0f).IsActive());
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "BaseText: 'Empty' has no Text component.");
}

}  // namespace
}  // namespace Korvex::test
