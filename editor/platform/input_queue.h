// What a front end has received and the editor not yet taken, in the order
// it came: PC key words, and text from outside (a paste, the desktop's input
// method) as UTF-8.
#pragma once

#include <deque>
#include <string>

#include "platform/pc_keyboard.h"

namespace kv {

class InputQueue {
 public:
  void PushKey(BiosKey key) { items_.push_back(Item{false, key, {}}); }
  // Text that follows a text still waiting joins it.
  void PushText(std::string utf8) {
    if (utf8.empty()) return;
    if (!items_.empty() && items_.back().is_text)
      items_.back().text += utf8;
    else
      items_.push_back(Item{true, {}, std::move(utf8)});
  }
  // A key waits, also behind a text: a loop that reads keys only (a menu, a
  // list) takes it and leaves the text for the key loop.
  bool KeyWaiting() const {
    for (const Item& i : items_)
      if (!i.is_text) return true;
    return false;
  }
  // The first key; a key word of 0 when none waits.
  BiosKey TakeKey() {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->is_text) continue;
      const BiosKey k = it->key;
      items_.erase(it);
      return k;
    }
    return BiosKey{};
  }
  // A text is next, before any key that came after it.
  bool TextWaiting() const { return !items_.empty() && items_.front().is_text; }
  std::string TakeText() {
    if (!TextWaiting()) return {};
    std::string t = std::move(items_.front().text);
    items_.pop_front();
    return t;
  }
  bool Empty() const { return items_.empty(); }

 private:
  struct Item {
    bool is_text;
    BiosKey key;
    std::string text;
  };
  std::deque<Item> items_;
};

}  // namespace kv
