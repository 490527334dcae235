// Fuzzes the input recording reader; what it accepts is written out and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/input/InputTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kx::RecordingParse first = kx::ParseRecording(text);
  if (!first.ok()) {
    if (!first.events.empty()) std::abort();  // a refused file feeds nothing
    return 0;
  }
  std::string written = kx::FormatRecording(first.events);
  kx::RecordingParse again = kx::ParseRecording(written);
  if (!again.ok() || again.events.size() != first.events.size()) std::abort();
  if (kx::FormatRecording(again.events) != written) std::abort();
  return 0;
}
