#pragma once
// A list of listeners an actor tells of something (its hit points changing, its death): called in
// the order they were added, each may remove itself or another while the list is being called.
#include <functional>
#include <utility>
#include <vector>

namespace Korvex {

class Notices {
 public:
  using Listener = std::function<void()>;

  // Returns the id that removes the listener again.
  int Add(Listener fn) {
    entries_.push_back({next_, std::move(fn)});
    return next_++;
  }
  void Remove(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  void Call() const {
    auto copy = entries_;
    for (const Entry& e : copy) e.fn();
  }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> entries_;
  int next_ = 1;
};

}  // namespace Korvex
