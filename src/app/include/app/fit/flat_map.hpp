#pragma once
// Keys with a value each, in one array (and a byte per slot telling whether
// it is taken): open addressing with linear probing,
// so that a key added costs no allocation and finding its slot no division
// (the slot is the high bits of the key's hash times the golden ratio, as
// keys such as coordinates in hundredths share their low bits). At most half
// full. Erasing a key moves the later keys of its run back, so no marks of
// erased keys are left behind.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quarvel {

template <class Key, class Value, class Hash>
class FlatMap {
 public:
  FlatMap() : slots_(std::size_t{1} << kFirstBits), used_(slots_.size(), 0) {}

  // The key's value, or nullptr.
  Value* find(const Key& key) {
    const std::size_t i = slot_of(key);
    return used_[i] ? &slots_[i].value : nullptr;
  }
  const Value* find(const Key& key) const {
    const std::size_t i = slot_of(key);
    return used_[i] ? &slots_[i].value : nullptr;
  }
  // The key's value, made (value-initialised) when the key is new; second
  // tells whether it was.
  std::pair<Value*, bool> insert(const Key& key) {
    std::size_t i = slot_of(key);
    if (used_[i]) return {&slots_[i].value, false};
    if ((size_ + 1) * 2 > slots_.size()) {
      rehash(bits_ + 1);
      i = slot_of(key);
    }
    slots_[i] = {key, Value{}};
    used_[i] = 1;
    ++size_;
    return {&slots_[i].value, true};
  }
  // Erases a key that is in.
  void erase(const Key& key) {
    std::size_t i = slot_of(key);
    if (!used_[i]) throw std::logic_error("FlatMap: erasing a key that is not in");
    // Each later key of the run moves into the hole unless its home lies
    // cyclically within (hole, its slot].
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t j = (i + 1) & mask; used_[j]; j = (j + 1) & mask) {
      const std::size_t k = home(slots_[j].key);
      const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
      if (stays) continue;
      slots_[i] = std::move(slots_[j]);
      i = j;
    }
    slots_[i] = Slot{};
    used_[i] = 0;
    --size_;
  }
  // Room for count keys at once.
  void expect(std::size_t count) {
    int bits = bits_;
    while (count * 2 > (std::size_t{1} << bits)) ++bits;
    if (bits > bits_) rehash(bits);
  }
  std::size_t size() const { return size_; }

 private:
  static constexpr int kFirstBits = 10;
  struct Slot {
    Key key{};
    [[no_unique_address]] Value value{};  // a set's empty value takes no room
  };

  std::size_t home(const Key& key) const {
    return static_cast<std::size_t>((Hash{}(key) * 0x9E3779B97F4A7C15ULL) >> (64 - bits_));
  }
  // The key's slot, or the free one it would take.
  std::size_t slot_of(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(key);
    while (used_[i] && !(slots_[i].key == key)) i = (i + 1) & mask;
    return i;
  }
  void rehash(int bits) {
    std::vector<Slot> old(std::size_t{1} << bits);
    std::vector<std::uint8_t> old_used(old.size(), 0);
    old.swap(slots_);
    old_used.swap(used_);
    bits_ = bits;
    for (std::size_t k = 0; k < old.size(); ++k) {
      if (!old_used[k]) continue;
      const std::size_t i = slot_of(old[k].key);
      slots_[i] = std::move(old[k]);
      used_[i] = 1;
    }
  }

  int bits_ = kFirstBits;
  std::vector<Slot> slots_;
  std::vector<std::uint8_t> used_;
  std::size_t size_ = 0;
};

}  // namespace quarvel
