/*
 * Turns the argument list into an Options value in one pass from left to right, stopping at the
 * first argument it cannot accept. A flag that carries data takes the next argument through a
 * shared lambda that moves the loop index, and numbers then go through parsers that refuse
 * trailing text. Failure is an empty optional plus one line in the error string. Success is the
 * defaults with the given flags laid over them, so a repeated flag keeps its last value. Nothing
 * is carried out here: help and the content check only set a flag for the caller.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>

namespace korvex {

// The adjacent literals join into one constant string, so the caller never frees the result.
const char* Usage() {
  return "usage: korvex [options]\n"
         "  --scene NAME|INDEX   start in this scene (default: the home scene, build index 0)\n"
         "  --headless           no window, no GL, no audio device\n"
         "  --frames N           quit after N frames\n"
         "  --fixed-dt SECONDS   fixed frame time, for deterministic runs (0 < SECONDS <= 1)\n"
         "  --seed N             seed of the random source (default 1)\n"
         "  --record FILE        write every input event, by frame, to FILE\n"
         "  --replay FILE        feed the input events of FILE instead of the devices\n"
         "  --screenshot FILE    write a PNG of the last frame\n"
         "  --dump-state FILE    write the game state as JSON at exit\n"
         "  --size WxH           window size (default 1280x720)\n"
         "  --frame-rate N       store a frame rate of 30, 60 or 120 (0: the level's own)\n"
         "  --render-scale S     store the 3D view's scale, 0.5 to 1, or auto to hold the frame rate\n"
         "  --gles               ask for an OpenGL ES 3.0 context instead of OpenGL 3.3 core\n"
         "  --check-content      check every content file, list each problem, exit non-zero if any\n"
         "  --help               this text\n";
}

namespace {
// The whole text must be the number: "12a" stops before the end and fails. from_chars skips no
// spaces, takes no plus sign, and takes a minus only for signed types.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e && !s.empty();
}

// stof throws on text that is no number or is out of range, which becomes false here. It also
// reads "inf" and "nan", hence the finite test. After trailing text such as "0.5x", out already
// holds 0.5, so use it only on true.
bool ParseFloat(const std::string& s, float& out) {
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}
}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i past the value, so the loop does not read it again as a flag. The reference a stays
    // bound to the flag itself, so the messages after the move still name it.
    auto value = [&](std::string& out) {
      // A following flag counts as a missing value: "--record --headless" fails instead of naming
      // a file "--headless". One dash gets through, so "--frames -5" reaches the range check.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      if (out.empty()) {
        error = a + " needs a value, not an empty text";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--gles") {
      o.gles = true;
    } else if (a == "--check-content") {
      o.checkContent = true;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.frames) || o.frames < 0) {
        error = "--frames takes a whole number of frames, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--fixed-dt") {
      if (!value(v)) return std::nullopt;
      // Zero is refused because a stored 0 means measured time.
      if (!ParseFloat(v, o.fixedDt) || o.fixedDt <= 0.0f || o.fixedDt > 1.0f) {
        error = "--fixed-dt takes seconds between 0 and 1, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.seed)) {
        error = "--seed takes a whole number, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      size_t x = v.find('x');
      // The npos test comes first because npos + 1 wraps to 0. "1280x720" splits into 1280 and
      // 720; "1280x720x2" leaves "720x2", which ParseNumber refuses.
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) ||
          !ParseNumber(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 || o.width > 8192 ||
          o.height > 8192) {
        error = "--size takes WIDTHxHEIGHT in pixels, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--frame-rate") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.frameRate) ||
          (o.frameRate != 0 && o.frameRate != 30 && o.frameRate != 60 && o.frameRate != 120)) {
        error = "--frame-rate takes 30, 60 or 120 (0 forgets the choice), not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--render-scale") {
      if (!value(v)) return std::nullopt;
      if (v == "auto") {
        // 0 lies outside the accepted 0.5 to 1, so it can stand for auto, apart from the default
        // -1.
        o.renderScale = 0.0f;
      } else if (!ParseFloat(v, o.renderScale) || o.renderScale < 0.5f || o.renderScale > 1.0f) {
        error = "--render-scale takes a fraction from 0.5 to 1, or auto, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--record") {
      if (!value(o.recordFile)) return std::nullopt;
    } else if (a == "--replay") {
      if (!value(o.replayFile)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(o.screenshotFile)) return std::nullopt;
    } else if (a == "--dump-state") {
      if (!value(o.dumpStateFile)) return std::nullopt;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // Checked after the loop because the two flags may come in either order. Both may be given with
  // different names.
  if (!o.recordFile.empty() && !o.replayFile.empty() && o.recordFile == o.replayFile) {
    error = "--record and --replay name the same file";
    return std::nullopt;
  }
  return o;
}

}  // namespace korvex
