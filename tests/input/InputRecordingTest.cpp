/*
 * Checks that recorded input, written as text and read back, gives the game the same input in
 * every frame. Session provides one fixed list of events for the round trip in memory and for the
 * replay from a file, and Take captures what a game would read after each BeginFrame so that two
 * runs can be compared. The remaining cases feed bad text, bad paths and failing writes, and
 * expect an error message and no events from a bad recording.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/InputSystem.h"

namespace kx {
namespace {

// In frame order, as the parser demands, with some frames holding several events. The last is in
// frame 14, so a run needs at least that many frames to use them all. The fractions check that
// such values survive the text form.
std::vector<InputEvent> Session() {
  return {
      InputEvent::Key(2, KeyCode::W, true),
      InputEvent::MouseMove(3, {640, 360}, {5, -3}),
      InputEvent::MouseMove(3, {641.5f, 360.25f}, {1.5f, 0.25f}),
      InputEvent::MouseButton(4, 0, true),
      InputEvent::Key(5, KeyCode::LeftShift, true),
      InputEvent::Wheel(6, {0, -1}),
      InputEvent::TouchEvent(7, InputEventKind::TouchBegan, 1, {100, 200}),
      InputEvent::TouchEvent(8, InputEventKind::TouchMoved, 1, {120, 210}),
      InputEvent::Pad(9, PadButton::A, true),
      InputEvent::PadMove(9, PadAxis::LeftX, -0.75f),
      InputEvent::TouchEvent(10, InputEventKind::TouchEnded, 1, {120, 210}),
      InputEvent::Key(11, KeyCode::W, false),
      InputEvent::MouseButton(12, 0, false),
      InputEvent::Pad(12, PadButton::A, false),
      InputEvent::TouchEvent(13, InputEventKind::TouchBegan, 2, {1, 2}),
      InputEvent::TouchEvent(14, InputEventKind::TouchCanceled, 2, {1, 2}),
  };
}

// What a game would read each frame, to compare runs.
struct Snapshot {
  float h, v, mx, my;
  bool w, shift, fire, jump;
  Vec2 mouse;
  int touches;
  // Compares the floats exactly: a replay has to give equal values, not merely close ones.
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const InputSystem& in) {
  return {in.GetAxis("Horizontal"), in.GetAxis("Vertical"),   in.GetAxis("Mouse X"),
          in.GetAxis("Mouse Y"),    in.GetKey(KeyCode::W),    in.GetKey(KeyCode::LeftShift),
          in.GetButton("Fire1"),    in.GetButtonDown("Jump"), in.MousePosition(),
          in.TouchCount()};
}

TEST(InputRecording, TextRoundTripGivesTheSameEvents) {
  InputSystem in;
  in.SetKeepHistory(true);
  in.Feed(Session());
  // Two frames more than the last event needs, so the whole session has passed into the history.
  for (int i = 0; i < 16; ++i) in.BeginFrame(1.0f / 60.0f);
  ASSERT_EQ(in.History().size(), Session().size());
  EXPECT_EQ(in.History(), Session());

  std::string text = FormatRecording(in.History());
  EXPECT_NE(text.find("2 key_down W\n"), std::string::npos);
  EXPECT_NE(text.find("3 mouse_move 640 360 5 -3\n"), std::string::npos);
  EXPECT_NE(text.find("4 mouse_down 0\n"), std::string::npos);
  EXPECT_NE(text.find("7 touch_began 1 100 200\n"), std::string::npos);
  RecordingParse parsed = ParseRecording(text);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.events, Session());
}

TEST(InputRecording, CommentsBlankLinesAndSpacingAreAccepted) {
  // Also covers a key name in lower case, a Windows line end and a last line without a line break.
  RecordingParse p = ParseRecording("# a comment\n\n  12   key_down   escape\r\n#another\n30 mouse_down 0");
  ASSERT_TRUE(p.ok()) << p.error;
  ASSERT_EQ(p.events.size(), 2u);
  EXPECT_EQ(p.events[0], InputEvent::Key(12, KeyCode::Escape, true));
  EXPECT_EQ(p.events[1], InputEvent::MouseButton(30, 0, true));
}

TEST(InputRecording, MalformedLinesAreReportedWithTheirLineNumber) {
  // The expected text is only a part of the message, searched for within it.
  const struct {
    const char* text;
    const char* expect;
  } cases[] = {
      {"1 key_down W\n# c\nx key_down W", "line 3: the frame number"},
      {"5 key_down", "line 1: key_down takes 1 argument, got 0"},
      {"1 key_down W\n5 jump_around", "line 2: unknown event kind 'jump_around'"},
      {"5 key_down Qwerty", "line 1: unknown key 'Qwerty'"},
      {"5 mouse_down 7", "line 1: the mouse button must be 0, 1 or 2"},
      {"5 mouse_move 1 2 3", "line 1: mouse_move takes 4 arguments, got 3"},
      {"5 mouse_move 1 2 three 4", "line 1: mouse_move needs four numbers"},
      {"9 key_down W\n4 key_up W", "line 2: frame 4 comes after frame 9"},
      {"-1 key_down W", "line 1: the frame number"},
      {"5 touch_began 1 100", "line 1: touch_began takes 3 arguments, got 2"},
      {"5 pad_axis leftx 3", "line 1: the axis value must be a number in -1..1"},
      {"5 pad_down turbo", "line 1: unknown controller button 'turbo'"},
      {"5 wheel 0 nan", "line 1: wheel needs two numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingParse p = ParseRecording(c.text);
    EXPECT_FALSE(p.ok());
    EXPECT_TRUE(p.events.empty());
    EXPECT_NE(p.error.find(c.expect), std::string::npos) << p.error;
  }
}

class RecordingFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so two cases do not write to the same file.
    path = (std::filesystem::temp_directory_path() /
            ("kx-input-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             ".txt"))
               .string();
  }
  void TearDown() override { std::remove(path.c_str()); }
  std::string path;
};

TEST_F(RecordingFile, ReplayReproducesTheRecordedRun) {
  std::vector<Snapshot> first;
  {
    InputSystem live;
    // An empty string means success; anything else is the error message.
    ASSERT_EQ(live.StartRecording(path), "");
    live.Feed(Session());
    for (int i = 0; i < 20; ++i) {
      // The replay loop uses the same frame length, so the two runs differ only in where their
      // events come from.
      live.BeginFrame(1.0f / 30.0f);
      first.push_back(Take(live));
    }
    // Ends the recording before the file is read back below.
    live.StopRecording();
  }
  InputSystem replay;
  ASSERT_EQ(replay.LoadReplay(path), "");
  for (int i = 0; i < 20; ++i) {
    replay.BeginFrame(1.0f / 30.0f);
    EXPECT_EQ(Take(replay), first[static_cast<size_t>(i)]) << "frame " << i + 1;
  }
  // The run actually did something worth comparing.
  EXPECT_TRUE(first[1].w);
  // Frames count from 1 and the vector from 0, so index 2 is frame 3 with its mouse moves, and
  // index 6 is frame 7, where the touch begins.
  EXPECT_NE(first[2].mx, 0.0f);
  EXPECT_EQ(first[6].touches, 1);
}

TEST_F(RecordingFile, BadReplayNamesTheFileAndLine) {
  {
    std::ofstream out(path);
    out << "# recorded\n3 key_down W\n4 key_down\n";
  }
  InputSystem in;
  std::string err = in.LoadReplay(path);
  EXPECT_NE(err.find(path), std::string::npos) << err;
  EXPECT_NE(err.find("line 3"), std::string::npos) << err;
  // Three frames reach frame 3, where the good second line would have pressed W.
  in.BeginFrame(0.1f);
  in.BeginFrame(0.1f);
  in.BeginFrame(0.1f);
  EXPECT_FALSE(in.GetKey(KeyCode::W));  // nothing of a bad file is fed

  std::string missing = path + ".missing";
  EXPECT_NE(in.LoadReplay(missing).find(missing), std::string::npos);
  EXPECT_NE(in.StartRecording("/nonexistent-dir/x/rec.txt").find("/nonexistent-dir/x/rec.txt"),
            std::string::npos);
}

TEST_F(RecordingFile, ARecordingThatCannotBeWrittenSaysSoWhenItStops) {
  InputSystem in;
  // This Linux device opens normally but fails every write as if the disk were full, so starting
  // succeeds and the error appears only on stopping.
  ASSERT_EQ(in.StartRecording("/dev/full"), "");
  in.Feed(Session());
  for (int i = 0; i < 5; ++i) in.BeginFrame(1.0f / 30.0f);
  std::string err = in.StopRecording();
  EXPECT_NE(err.find("cannot write the input recording '/dev/full'"), std::string::npos) << err;
  EXPECT_EQ(in.StopRecording(), "") << "reported once";

  // The same system can record again after a failed recording, and the old error does not come
  // back.
  ASSERT_EQ(in.StartRecording(path), "");
  in.BeginFrame(1.0f / 30.0f);
  EXPECT_EQ(in.StopRecording(), "");
}

TEST_F(RecordingFile, OnlyRegularFilesOfBoundedLinesAreReplayed) {
  InputSystem in;
  // This device never ends and holds no line break, so reading it as a recording would not finish.
  EXPECT_NE(in.LoadReplay("/dev/zero").find("/dev/zero is not a regular file"), std::string::npos);
  std::string dir = std::filesystem::temp_directory_path().string();
  EXPECT_NE(in.LoadReplay(dir).find("is a folder, not a file"), std::string::npos);
  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // loaded. The second line is one character over the limit, and the limit applies even though the
  // line is a comment.
  std::ofstream(path) << "1 key_down W\n" << std::string(kMaxRecordingLine + 1, '#') << "\n";
  EXPECT_NE(in.LoadReplay(path).find("line 2: longer than 4096 characters"), std::string::npos)
      << in.LoadReplay(path);
}

}  // namespace
}  // namespace kx
