/*
 * Exercises the application-level services: opening web addresses, quitting, frame pacing, quality
 * settings, screen size, window events and the timed advertisement. Most of this state is static
 * and outlives a single test, so the fixture resets it both before and after each one. Addresses
 * go to a recording opener instead of a browser, and refusals or corrected values are recognised
 * by the words they leave in the log.
 */
#include <gtest/gtest.h>

#include "engine/platform/Advertisement.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/WindowEvents.h"
#include "tests/support/TestWorld.h"

namespace kx {
namespace {

class ApplicationTest : public test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // Records the address and reports success, so a test can count what would have been opened
    // without starting a browser.
    Application::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    QualitySettings::Reset();
    Advertisement::Reset();
  }
  void TearDown() override {
    // The opener captured this fixture's pointer, so it is removed before the fixture is
    // destroyed.
    Application::SetUrlOpener(nullptr);
    QualitySettings::Reset();
    Advertisement::Reset();
    // Focus is shared state that window events change; a test that stops halfway could otherwise
    // leave the next one unfocused.
    SetApplicationFocused(true);
    TestWorld::TearDown();
  }
  std::vector<std::string> opened;
};

TEST_F(ApplicationTest, OpenURLOpensOnlyWebAddresses) {
  // The address is a std::string so that it can hold a zero byte. The last row gives its length, 8
  // for the scheme, 6 for "a.org/", 1 for the zero and 1 for the x, making 16; without it the text
  // would end at the zero.
  struct Case {
    std::string url;
    bool opens;
    const char* reason;
  } cases[] = {
      {"https://example.org/more-games", true, ""},
      {"http://example.org", true, ""},
      {"HTTPS://EXAMPLE.ORG", true, ""},
      {"file:///etc/passwd", false, "only http:// and https://"},
      {"javascript:alert(1)", false, "only http:// and https://"},
      {"ftp://example.org", false, "only http:// and https://"},
      {"example.org", false, "only http:// and https://"},
      {"", false, "only http:// and https://"},
      {"https://", false, "names no host"},
      {"https://exa\nmple.org", false, "control characters"},
      {std::string("https://a.org/\0x", 16), false, "control characters"},
  };
  for (const Case& c : cases) {
    // Both records are emptied for each row, so the counts below belong to this address alone.
    Log::Clear();
    opened.clear();
    EXPECT_EQ(Application::OpenURL(c.url), c.opens) << c.url;
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    if (!c.opens) {
      // An assertion, not an expectation, because the next lines index the first error.
      ASSERT_EQ(Errors().size(), 1u) << c.url;
      EXPECT_NE(Errors()[0].find(c.reason), std::string::npos) << Errors()[0];
      EXPECT_NE(Errors()[0].find("refused"), std::string::npos) << Errors()[0];
    } else {
      EXPECT_TRUE(Errors().empty()) << c.url;
    }
  }
}

TEST_F(ApplicationTest, RefusedAddressIsNamedWithControlCharactersEscaped) {
  Application::OpenURL("mailto:someone@example.org");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("\"mailto:someone@example.org\""), std::string::npos);
  Log::Clear();
  // Written raw, this escape sequence would clear a terminal that shows the log. The message must
  // therefore hold the visible text \x1B and not the byte itself.
  Application::OpenURL("http://a.org/\x1b[2J");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("\\x1B[2J"), std::string::npos) << Errors()[0];
  EXPECT_EQ(Errors()[0].find('\x1b'), std::string::npos);
}

TEST_F(ApplicationTest, QuitAsksTheWorldToStop) {
  EXPECT_FALSE(world->QuitRequested());
  Application::Quit();
  EXPECT_TRUE(world->QuitRequested());
}

TEST_F(ApplicationTest, TargetFrameRateGivesTheFramePeriod) {
  Application::targetFrameRate = 60;
  EXPECT_DOUBLE_EQ(Application::TargetFrameSeconds(), 1.0 / 60.0);
  // A rate of -1 sets no target, which shows up as a period of zero. It also leaves the static
  // rate without a target for later tests.
  Application::targetFrameRate = -1;
  EXPECT_DOUBLE_EQ(Application::TargetFrameSeconds(), 0.0);
}

TEST_F(ApplicationTest, QualitySettingsKeepValidValuesAndClampTheRest) {
  QualitySettings::SetShadowCascades(4);
  QualitySettings::SetShadowDistance(500.0f);
  QualitySettings::SetGlobalTextureReduction(1);
  QualitySettings::SetVSyncCount(0);
  QualitySettings::SetShadows(false);
  EXPECT_EQ(QualitySettings::shadowCascades(), 4);
  EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 500.0f);
  EXPECT_EQ(QualitySettings::globalTextureReduction(), 1);
  EXPECT_EQ(QualitySettings::vSyncCount(), 0);
  EXPECT_FALSE(QualitySettings::shadows());
  // Accepted values must pass silently; only a corrected one may leave a message.
  EXPECT_TRUE(Log::Entries().empty());

  // The lambdas capture nothing, so they convert to plain function pointers and one table can
  // cover different settings. An unsupported value moves to a supported one: 3 cascades become 2,
  // 9 become 4, and a texture reduction of 5 becomes 2. The words are a fragment of the expected
  // message.
  struct Case {
    void (*set)();
    int (*get)();
    int expected;
    const char* words;
  } cases[] = {
      {[] { QualitySettings::SetShadowCascades(3); }, [] { return QualitySettings::shadowCascades(); }, 2,
       "cascades"},
      {[] { QualitySettings::SetShadowCascades(9); }, [] { return QualitySettings::shadowCascades(); }, 4,
       "cascades"},
      {[] { QualitySettings::SetGlobalTextureReduction(5); },
       [] { return QualitySettings::globalTextureReduction(); }, 2, "texture reduction 5"},
      {[] { QualitySettings::SetGlobalTextureReduction(-1); },
       [] { return QualitySettings::globalTextureReduction(); }, 0, "texture reduction -1"},
      {[] { QualitySettings::SetVSyncCount(2); }, [] { return QualitySettings::vSyncCount(); }, 1,
       "vertical sync"},
      {[] { QualitySettings::SetShadowDistance(-5.0f); },
       [] { return static_cast<int>(QualitySettings::shadowDistance()); }, 0, "shadow distance"},
  };
  for (const Case& c : cases) {
    Log::Clear();
    c.set();
    EXPECT_EQ(c.get(), c.expected) << c.words;
    EXPECT_TRUE(Logged(c.words)) << c.words;
  }
}

TEST_F(ApplicationTest, HeadlessScreenReportsTheSetSizeAndFullScreenFlag) {
  Screen::SetHeadlessSize(1920, 1080);
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_EQ(Screen::height(), 1080);
  Screen::SetFullScreen(true);
  EXPECT_TRUE(Screen::fullScreen());
  Screen::SetFullScreen(false);
  EXPECT_FALSE(Screen::fullScreen());
  // Put back by hand, since TearDown does not touch the screen size.
  Screen::SetHeadlessSize(1280, 720);
}

// Turns the callbacks into words in arrival order, so one comparison checks both which calls came
// and their sequence.
struct Recorder : Component {
  std::vector<std::string> calls;
  void OnApplicationFocus(bool f) override { calls.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { calls.push_back(p ? "pause" : "resume"); }
};

TEST_F(ApplicationTest, WindowEventsReachComponentsOncePerChange) {
  auto* r = Create("Listener")->AddComponent<Recorder>();
  ApplyWindowEvent(WindowEventKind::FocusLost);
  ApplyWindowEvent(WindowEventKind::FocusLost);  // repeated by the window system
  EXPECT_FALSE(Application::isFocused());
  ApplyWindowEvent(WindowEventKind::Minimized);
  ApplyWindowEvent(WindowEventKind::Restored);
  ApplyWindowEvent(WindowEventKind::FocusGained);
  // Five events give four calls: the second loss of focus changes nothing and is swallowed.
  EXPECT_EQ(r->calls, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
  EXPECT_TRUE(Application::isFocused());
  // Closing the window ends in the same stop request that Application::Quit makes.
  ApplyWindowEvent(WindowEventKind::Quit);
  EXPECT_TRUE(world->QuitRequested());
}

TEST_F(ApplicationTest, AdvertisementShowsForTwoUnscaledSeconds) {
  // Showing before initialisation is only logged; no advertisement starts.
  Advertisement::Show();
  EXPECT_TRUE(Logged("before Advertisement.Initialize"));
  EXPECT_FALSE(Advertisement::IsShowing());
  Advertisement::Initialize("1234567", true);
  EXPECT_TRUE(Advertisement::isInitialized());
  EXPECT_TRUE(Advertisement::testMode());
  EXPECT_EQ(Advertisement::gameId(), "1234567");
  Step(3);
  world->time().timeScale = 0.0f;  // the menu pauses the game; the advertisement still times out
  Advertisement::Show();
  EXPECT_TRUE(Advertisement::IsShowing());
  // The two waits bracket the two-second limit: still showing at 1.9, gone at 2.1.
  Simulate(1.9f);
  EXPECT_TRUE(Advertisement::IsShowing());
  Simulate(0.2f);
  EXPECT_FALSE(Advertisement::IsShowing());
  EXPECT_EQ(Advertisement::ShowCount(), 1);
  world->time().timeScale = 1.0f;
}

TEST_F(ApplicationTest, AdvertisementOverlayCoversTheScreenAndCarriesALabel) {
  Advertisement::Initialize("1234567", true);
  UIDrawList list;
  Advertisement::AppendOverlay(list, 1280, 720, 0.0f);
  EXPECT_TRUE(list.vertices.empty()) << "nothing before Show";
  Advertisement::Show();
  // Read right after Show, so the overlay below is drawn at the very start of its showing time.
  float now = world->time().unscaledTime;
  std::string labelled;
  // This drawer notes the text and adds no vertices, so the vertices measured below come from the
  // overlay's own shapes. It refers to local variables, which is why it is removed before the test
  // ends.
  Advertisement::SetTextDrawer([&](UIDrawList&, std::string_view text, Vec2 centre, float, Color) {
    labelled = std::string(text);
    EXPECT_FLOAT_EQ(centre.x, 640.0f);
  });
  Advertisement::AppendOverlay(list, 1280, 720, now);
  EXPECT_EQ(labelled, "Test advertisement");
  ASSERT_GE(list.vertices.size(), 4u);
  // The bounds start from the first vertex, which the assertion above guarantees to exist.
  Vec2 lo = list.vertices[0].pos, hi = list.vertices[0].pos;
  for (const UIVertex& v : list.vertices) {
    lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y)};
    hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y)};
  }
  EXPECT_EQ(lo, (Vec2{0, 0}));
  EXPECT_EQ(hi, (Vec2{1280, 720}));
  // The built-in text lands inside the panel, centred.
  Advertisement::SetTextDrawer(nullptr);
  UIDrawList text;
  Advertisement::DrawBuiltinText(text, "Test advertisement", {640, 360}, 20, Color::White());
  ASSERT_GT(text.vertices.size(), 40u);
  // The extremes start far outside the screen, so the first vertex replaces them.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const UIVertex& v : text.vertices) {
    minX = std::min(minX, v.pos.x), maxX = std::max(maxX, v.pos.x);
    minY = std::min(minY, v.pos.y), maxY = std::max(maxY, v.pos.y);
  }
  EXPECT_NEAR((minX + maxX) * 0.5f, 640.0f, 15.0f);
  // The text is 20 high and centred on y = 360, so it must stay within 20 either side, between 340
  // and 380.
  EXPECT_GT(minY, 340.0f);
  EXPECT_LT(maxY, 380.0f);
}

}  // namespace
}  // namespace kx
