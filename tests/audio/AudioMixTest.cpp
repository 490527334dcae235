/*
 * Plays constant or ramp clips through the mixer with no device and checks the exact samples that
 * come out. A test sets up sources, steps the world so the mixer sees their state, pulls a block
 * with Mix and measures it. A further Step after the block brings the playhead and the end of a
 * clip back to the source, so time() is read only after that. Clips of level 1 turn each sample
 * into the gain itself, and frame counts read as time at 44100 per second: 441 frames are 0.01 s.
 */
#include <gtest/gtest.h>

#include "tests/audio/AudioTestSupport.h"

namespace kx::test {
namespace {

class AudioMix : public AudioWorld {};

// The clip is 1.0 throughout, so the peak is the volume itself. With the spatial blend left alone,
// both channels must carry the same level.
TEST_F(AudioMix, PlayingSourceIsHeardAtItsVolume) {
  AudioSource* s = Source(Flat(44100));
  s->volume = 0.5f;
  Step();
  EXPECT_TRUE(s->isPlaying());
  auto out = Mix(441);
  EXPECT_FLOAT_EQ(Peak(out, 0), 0.5f);
  EXPECT_FLOAT_EQ(Peak(out, 1), 0.5f);
  EXPECT_EQ(AudibleFrames(out), 441);
}

TEST_F(AudioMix, NothingPlayingIsSilence) {
  Source(Flat(1000), {}, false);
  Step();
  auto out = Mix(256);
  EXPECT_EQ(AudibleFrames(out), 0);  // also overwrites what was in the buffer
}

// Two separate effects are checked: isPlaying() turns false on the call itself, while the mixed
// output and the voice count are looked at after the next Step.
TEST_F(AudioMix, StopSilencesAtOnce) {
  AudioSource* s = Source(Flat(44100));
  Step();
  ASSERT_GT(AudibleFrames(Mix(100)), 0);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  Step();
  EXPECT_EQ(AudibleFrames(Mix(100)), 0);
  EXPECT_EQ(audio.ActiveVoiceCount(), 0);
}

// The block is twice the clip's length, so the end falls inside it. Frame 4409 is the last with
// sound and frame 4410 the first without; the factor 2 picks the left sample of an interleaved
// pair.
TEST_F(AudioMix, ClipEndsOnItsLastSampleAndSourceStopsPlaying) {
  AudioSource* s = Source(Flat(4410));
  Step();
  auto out = Mix(8820);
  EXPECT_EQ(AudibleFrames(out), 4410);
  EXPECT_NE(out[2 * 4409], 0.0f);
  EXPECT_EQ(out[2 * 4410], 0.0f);
  Step();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio.ActiveVoiceCount(), 0);
}

// The ramp starts at 0.01 rather than 0, so a gap at the wrap can't pass for a sample.
TEST_F(AudioMix, LoopWrapsToTheStart) {
  std::vector<float> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[static_cast<size_t>(i)] = static_cast<float>(i + 1) / 100.0f;
  AudioSource* s = Source(AudioClip::Create("ramp", ramp), {}, false);
  s->loop = true;
  s->Play();
  Step();
  auto out = Mix(1000);
  // A stride of 37 shares no factor with 100, so the checks land on a different place in each lap.
  // Frame 111, for example, is sample 11 of the second lap and must be 0.12.
  for (int i = 0; i < 1000; i += 37)
    EXPECT_FLOAT_EQ(out[2 * static_cast<size_t>(i)], ramp[static_cast<size_t>(i % 100)]) << i;
  Step();
  EXPECT_TRUE(s->isPlaying());
  // 1000 frames are exactly ten laps, so the time must have wrapped and stay below one clip length
  // instead of growing.
  EXPECT_LT(s->time(), 100.0f / 44100.0f);
}

// The audible length is the sample count divided by the pitch: 4410 samples at pitch 2 last 2205
// frames. One frame of slack allows for rounding where the clip ends.
TEST_F(AudioMix, PitchScalesTheLength) {
  const struct {
    float pitch;
    int frames;
  } cases[] = {{1.0f, 4410}, {2.0f, 2205}, {0.5f, 8820}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch);
    AudioSource* s = Source(Flat(4410), {}, false);
    s->pitch = c.pitch;
    s->Play();
    Step();
    auto out = Mix(20000);
    EXPECT_NEAR(AudibleFrames(out), c.frames, 1);
    // Each case counts every audible frame in the mix, so the earlier source has to be gone before
    // the next one plays.
    world->Destroy(s->gameObject());
    Step();
  }
}

// 4410 frames are 0.1 s. After the seek to 0.75 the same block must end at 0.85, which shows that
// the new position replaces the old playhead.
TEST_F(AudioMix, TimeFollowsThePlayhead) {
  AudioSource* s = Source(Flat(44100));
  Step();
  Mix(4410);
  Step();
  EXPECT_NEAR(s->time(), 0.1f, 1e-4f);
  s->SetTime(0.75f);
  Step();
  Mix(4410);
  Step();
  EXPECT_NEAR(s->time(), 0.85f, 1e-4f);
}

// A block is mixed during the pause on purpose. If it moved the playhead, the last check would
// read 0.03 instead of 0.02.
TEST_F(AudioMix, PauseHoldsThePlayheadAndUnPauseResumes) {
  AudioSource* s = Source(Flat(44100));
  Step();
  Mix(441);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  Step();
  EXPECT_EQ(AudibleFrames(Mix(441)), 0);
  Step();
  float held = s->time();
  EXPECT_NEAR(held, 0.01f, 1e-4f);
  s->UnPause();
  Step();
  EXPECT_EQ(AudibleFrames(Mix(441)), 441);
  Step();
  EXPECT_NEAR(s->time(), 0.02f, 1e-4f);
}

// Unlike a pause, a muted source keeps running: 4410 silent frames still add 0.1 s.
TEST_F(AudioMix, MuteSilencesButKeepsTime) {
  AudioSource* s = Source(Flat(44100));
  s->mute = true;
  Step();
  EXPECT_EQ(AudibleFrames(Mix(4410)), 0);
  Step();
  EXPECT_NEAR(s->time(), 0.1f, 1e-4f);
}

// Builds its sources by hand because the Source helper turns playOnAwake off. The clips are set
// after AddComponent, so the start has to wait for the Step. A peak of 0.25 shows that only the
// first one sounds.
TEST_F(AudioMix, PlayOnAwakeStartsAtTheNextFrame) {
  GameObject* go = Create("Ambient");
  auto* on = go->AddComponent<AudioSource>();
  on->clip = Flat(44100, 0.25f);
  auto* off = Create("Quiet")->AddComponent<AudioSource>();
  off->clip = Flat(44100, 0.5f);
  off->playOnAwake = false;
  Step();
  EXPECT_TRUE(on->isPlaying());
  EXPECT_FALSE(off->isPlaying());
  EXPECT_FLOAT_EQ(Peak(Mix(100), 0), 0.25f);
}

// Deactivating the object ends playback at once, and activating it starts it again without a call
// to Play.
TEST_F(AudioMix, ReenabledSourcePlaysOnAwakeAgain) {
  auto* s = Create("Ambient")->AddComponent<AudioSource>();
  s->clip = Flat(44100);
  Step();
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  Step();
  EXPECT_EQ(AudibleFrames(Mix(100)), 0);
  s->gameObject()->SetActive(true);
  Step();
  EXPECT_TRUE(s->isPlaying());
}

// The master volume scales the sum: (0.8 + 0.1) * 0.5 = 0.45. Under the pause only the second
// source is left, 0.1 * 0.5 = 0.05.
TEST_F(AudioMix, MasterVolumeAndGlobalPause) {
  AudioSource* a = Source(Flat(44100, 0.8f));
  AudioSource* b = Source(Flat(44100, 0.1f));
  b->ignoreListenerPause = true;
  AudioListener::SetVolume(0.5f);
  EXPECT_EQ(AudioListener::Volume(), 0.5f);
  Step();
  EXPECT_FLOAT_EQ(Peak(Mix(100), 0), 0.45f);
  AudioListener::SetPause(true);
  Step();
  EXPECT_FLOAT_EQ(Peak(Mix(100), 0), 0.05f);  // only the one ignoring the pause
  AudioListener::SetPause(false);
  Step();
  EXPECT_FLOAT_EQ(Peak(Mix(100), 0), 0.45f);
  EXPECT_TRUE(a->isPlaying());
}

// One-shots add to the source's own clip, each with its own scale and length. Frame 0 holds all
// three, by frame 500 the 441-sample shot is over, and by frame 900 the 882-sample one is too.
TEST_F(AudioMix, OneShotsLayerOverTheSource) {
  AudioSource* s = Source(Flat(44100, 0.2f));
  s->PlayOneShot(Flat(441, 0.3f), 0.5f);
  s->PlayOneShot(Flat(882, 0.3f));
  Step();
  auto out = Mix(1000);
  EXPECT_FLOAT_EQ(out[0], 0.2f + 0.15f + 0.3f);
  EXPECT_FLOAT_EQ(out[2 * 500], 0.2f + 0.3f);
  EXPECT_FLOAT_EQ(out[2 * 900], 0.2f);
  s->Stop();
  s->PlayOneShot(Flat(44100, 0.3f));
  // A one-shot is heard without making the source count as playing; isPlaying() speaks for the
  // source's clip.
  EXPECT_FALSE(s->isPlaying());
  Step();
  EXPECT_FLOAT_EQ(Peak(Mix(100), 0), 0.3f);
  s->PlayOneShot(nullptr);
  EXPECT_TRUE(Logged("PlayOneShot with no clip"));
}

// The source is never stopped by hand, so its removal alone must end the voice. The count is read
// after one more Step.
TEST_F(AudioMix, DestroyingAPlayingSourceSilencesIt) {
  AudioSource* s = Source(Flat(44100));
  Step();
  world->Destroy(s->gameObject());
  Step();
  EXPECT_EQ(AudibleFrames(Mix(100)), 0);
  Step();
  EXPECT_EQ(audio.ActiveVoiceCount(), 0);
}

TEST_F(AudioMix, PlayWithoutClipIsReported) {
  AudioSource* s = Source(nullptr);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(Logged("AudioSource on 'Source': Play with no clip"));
}

// Four sources at 0.9 add up to 3.6, which must come out as 1.0.
TEST_F(AudioMix, OutputIsClippedToFullScale) {
  for (int i = 0; i < 4; ++i) Source(Flat(1000, 0.9f));
  Step();
  EXPECT_FLOAT_EQ(Peak(Mix(100), 0), 1.0f);
}

// Logarithmic gain is the minimum distance over the distance, so 8 gives 1/8. Linear gain falls
// from 1 at distance 1 to 0 at distance 10: at 5.5 it is 1 - 4.5 / 9 = 0.5. Sources sit straight
// ahead, so panning takes nothing from either channel.
TEST_F(AudioMix, DistanceFalloff) {
  const struct {
    AudioRolloffMode mode;
    float distance;
    float gain;
  } cases[] = {
      {AudioRolloffMode::Logarithmic, 0.5f, 1.0f},
      {AudioRolloffMode::Logarithmic, 2.0f, 0.5f},
      {AudioRolloffMode::Logarithmic, 8.0f, 0.125f},
      {AudioRolloffMode::Logarithmic, 100.0f, 0.1f},  // held at max 10
      {AudioRolloffMode::Linear, 1.0f, 1.0f},
      {AudioRolloffMode::Linear, 5.5f, 0.5f},
      {AudioRolloffMode::Linear, 10.0f, 0.0f},
      {AudioRolloffMode::Linear, 30.0f, 0.0f},
  };
  Listener();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    AudioSource* s = Source(Flat(44100), {0, 0, c.distance}, false);
    s->spatialBlend = 1.0f;
    s->minDistance = 1.0f;
    s->maxDistance = 10.0f;
    s->rolloffMode = c.mode;
    s->Play();
    Step();
    auto out = Mix(100);
    EXPECT_NEAR(Peak(out, 0), c.gain, 1e-5f);
    EXPECT_NEAR(Peak(out, 1), c.gain, 1e-5f);
    world->Destroy(s->gameObject());
    Step();
  }
}

// Half the signal ignores distance and half has the gain for distance 4, which is 0.25, so the sum
// is 0.625.
TEST_F(AudioMix, HalfSpatialBlendMixesFlatAndPlaced) {
  Listener();
  AudioSource* s = Source(Flat(44100), {0, 0, 4}, false);
  s->spatialBlend = 0.5f;
  s->Play();
  Step();
  EXPECT_NEAR(Peak(Mix(100), 0), 0.5f * 1.0f + 0.5f * 0.25f, 1e-5f);
}

TEST_F(AudioMix, PanningFollowsTheListenersFacing) {
  const struct {
    const char* what;
    Vec3 source;
    float listenerYaw;
    float left, right;
  } cases[] = {
      {"right", {2, 0, 0}, 0, 0.0f, 1.0f},
      {"left", {-2, 0, 0}, 0, 1.0f, 0.0f},
      {"ahead", {0, 0, 2}, 0, 1.0f, 1.0f},
      {"right, listener turned round", {2, 0, 0}, 180, 1.0f, 0.0f},
      {"ahead, listener turned right", {0, 0, 2}, 90, 1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AudioListener* l = Listener({}, {0, c.listenerYaw, 0});
    AudioSource* s = Source(Flat(44100), c.source, false);
    s->spatialBlend = 1.0f;
    // A source 2 units away is inside this minimum distance and keeps full gain, so the channel
    // levels show panning alone.
    s->minDistance = 5.0f;
    s->Play();
    Step();
    auto out = Mix(100);
    EXPECT_NEAR(Peak(out, 0), c.left, 1e-4f);
    EXPECT_NEAR(Peak(out, 1), c.right, 1e-4f);
    world->Destroy(s->gameObject());
    // The listener goes too, or the next case would have two of them with different facings.
    world->Destroy(l->gameObject());
    Step();
  }
}

TEST_F(AudioMix, MovingSourceRampsBetweenFrames) {
  Listener();
  AudioSource* s = Source(Flat(44100), {-2, 0, 0}, false);
  s->spatialBlend = 1.0f;
  s->minDistance = 5.0f;
  s->Play();
  Step();
  // This block fixes the gains at hard left, which is where the ramp in the next block starts
  // from.
  Mix(100);
  s->transform()->SetPosition({2, 0, 0});
  Step();
  auto out = Mix(100);
  // Left fades from full to nothing across the block instead of jumping.
  EXPECT_GT(out[0], 0.9f);
  // The left gain drops by about 0.01 a frame over 100 frames, so the tolerance allows for a step
  // or two either way.
  EXPECT_NEAR(out[2 * 50], 0.5f, 0.02f);
  EXPECT_NEAR(out[2 * 99], 0.0f, 1e-5f);
}

TEST_F(AudioMix, AutoMixAdvancesSoundsWithoutADevice) {
  AudioSystem offline(AudioSettings{false, true, 512});
  // The fixture's system is taken off first so that only one system serves the world. The local
  // one must be detached before it goes out of scope.
  audio.Detach(*world);
  offline.Attach(*world);
  AudioSource* s = Source(Flat(4410));
  // No Mix call is made: simulated time alone moves the sound. The clip lasts 0.1 s, so it is
  // still playing at 0.05 and finished by 0.15.
  Simulate(0.05f, 0.01f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.05f, 1e-3f);
  Simulate(0.1f, 0.01f);
  EXPECT_FALSE(s->isPlaying());
  offline.Detach(*world);
  audio.Attach(*world);
}

// Voices are counted as soon as Play is called, before any Step. Sources past the limit are
// reported in the log and leave the count at the limit.
TEST_F(AudioMix, VoicePoolExhaustionIsReportedNotFatal) {
  std::vector<AudioSource*> all;
  for (int i = 0; i < MaxVoices + 3; ++i) all.push_back(Source(Flat(44100, 0.001f)));
  EXPECT_EQ(audio.ActiveVoiceCount(), MaxVoices);
  EXPECT_TRUE(Logged("voices are busy"));
  Step();
  all[0]->Stop();
  // Stopping one source and playing one from past the limit must leave the pool exactly full.
  all.back()->Play();
  EXPECT_EQ(audio.ActiveVoiceCount(), MaxVoices);
}

}  // namespace
}  // namespace kx::test
