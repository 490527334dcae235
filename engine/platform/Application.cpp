/*
 * Passes quit requests to the current world and opens web addresses. OpenURL puts each address
 * through CheckURL first, and only one that passes reaches the installed opener or, without one,
 * SDL.
 */
#include "engine/platform/Application.h"

#include <SDL2/SDL.h>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace kx {

namespace {
Application::UrlOpener gOpener;

// Only `s` is lowered, so `prefix` must be given in lower case. Just A to Z are folded, whatever
// the locale.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}
}  // namespace

void Application::Quit() {
  if (World* w = World::Current()) {
    w->RequestQuit();
  } else {
    Log::Warning("Application.Quit: there is no world to stop");
  }
}

std::string Application::CheckURL(std::string_view url) {
  for (char c : url) {
    // Where char is signed, bytes above 0x7F would be negative and count as control characters
    // without this cast.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "it contains control characters";
  }
  size_t hostStart = 0;
  if (StartsWithNoCase(url, "http://")) {
    hostStart = 7;
  } else if (StartsWithNoCase(url, "https://")) {
    hostStart = 8;
  } else {
    return "only http:// and https:// addresses are opened";
  }
  if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == ' ') return "it names no host";
  return {};
}

bool Application::OpenURL(std::string_view url) {
  std::string address(url);
  std::string why = CheckURL(url);
  if (!why.empty()) {
    // Control characters would garble the log line; show them escaped.
    std::string shown;
    for (char c : address) {
      auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F) {
        static const char* hex = "0123456789ABCDEF";
        // A line feed, 0x0A, is logged as \x0A: the high four bits pick the first digit, the low
        // four the second.
        shown += "\\x";
        shown += hex[u >> 4];
        shown += hex[u & 15];
      } else {
        shown += c;
      }
    }
    Log::Error("Application.OpenURL: refused \"" + shown + "\": " + why);
    return false;
  }
  // The opener's answer is returned as it is, and a failure there is not logged here.
  if (gOpener) return gOpener(address);
  if (SDL_OpenURL(address.c_str()) != 0) {
    Log::Error("Application.OpenURL: could not open \"" + address + "\": " + SDL_GetError());
    return false;
  }
  return true;
}

void Application::SetUrlOpener(UrlOpener opener) { gOpener = std::move(opener); }

}  // namespace kx
