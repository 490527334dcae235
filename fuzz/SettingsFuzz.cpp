// Fuzzes the settings reader: any text is either read into values or refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/prefs/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  kx::PrefsStore::ValueMap values;
  std::string problem = kx::PrefsStore::ParseText(text, values);
  // A refused file leaves nothing half read.
  if (!problem.empty() && !values.empty()) std::abort();
  return 0;
}
