/*
 * Collects chart points as parallel key and value arrays plus one text block of NUL-ended names.
 * AddPoint appends while capturing is on, and Compact then makes the names addressable.
 * StartCapture keeps the points already stored, so a fresh set needs ClearAll first. Running out
 * of memory or capacity empties the whole buffer and turns capturing off, so the arrays are never
 * left with different lengths.
 */
#include "gui/chart_data_buffer.h"

#include <limits>
#include <new>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The capacity after `capacity`: twice it, at least `first`; false when that overflows.
bool nextCapacity(int32_t capacity, int32_t first, int32_t *next) {
  // Testing before doubling keeps the product within int32_t. With `first` 64, a capacity of 0 or
  // 3 gives 64 and 100 gives 200.
  if (capacity > std::numeric_limits<int32_t>::max() / 2) return false;
  *next = capacity * 2 < first ? first : capacity * 2;
  return true;
}

}  // namespace

void CVStream::ClearAll() {
  // Swapping with a temporary frees the storage, which clear() would keep.
  std::vector<double>().swap(values_);
  std::vector<double>().swap(keys_);
  std::vector<char>().swap(text_);
  std::vector<const char *>().swap(namePointers_);
  count_ = 0;
  textUsed_ = 0;
  pairCapacity_ = 0;
  textCapacity_ = 0;
  capturing_ = 0;
  low_ = -kInfinity;
  high_ = kInfinity;
}

void CVStream::StartCapture(double low, double high) {
  capturing_ = 1;
  low_ = low;
  high_ = high;
}

bool CVStream::growPairs() {
  int32_t capacity = 0;
  if (!nextCapacity(pairCapacity_, kFirstPairCapacity, &capacity)) return false;
  keys_.reserve(static_cast<size_t>(capacity));
  values_.reserve(static_cast<size_t>(capacity));
  pairCapacity_ = capacity;
  return true;
}

bool CVStream::appendName(std::string_view name) {
  const std::string_view bytes = name.substr(0, name.find('\0'));
  // The loop runs one step past the last byte to write the NUL: "ab" takes three bytes.
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (textUsed_ == textCapacity_) {
      int32_t capacity = 0;
      if (!nextCapacity(textCapacity_, kFirstTextCapacity, &capacity)) return false;
      text_.reserve(static_cast<size_t>(capacity));
      textCapacity_ = capacity;
    }
    text_.push_back(i < bytes.size() ? bytes[i] : '\0');
    ++textUsed_;
  }
  return true;
}

int CVStream::AddPoint(std::string_view name, double key, double value) {
  if (!capturing_) return 0;
  if (key < low_ || key > high_) return 1;
  try {
    if (count_ == pairCapacity_ && !growPairs()) {
      ClearAll();
      return 0;
    }
    keys_.push_back(key);
    values_.push_back(value);
    ++count_;
    // The pointers go even when the text did not move, since they no longer match the point count.
    namePointers_.clear();
    if (!appendName(name)) {
      ClearAll();
      return 0;
    }
  } catch (const std::bad_alloc &) {
    ClearAll();
    return 0;
  }
  return 1;
}

void CVStream::Compact() {
  if (count_ == 0) {
    ClearAll();
    return;
  }
  // Shrinking can move the text, so it comes before any pointer into it is taken.
  keys_.shrink_to_fit();
  values_.shrink_to_fit();
  text_.shrink_to_fit();
  pairCapacity_ = count_;
  textCapacity_ = textUsed_;
  try {
    namePointers_.clear();
    namePointers_.reserve(static_cast<size_t>(count_));
  } catch (const std::bad_alloc &) {
    ClearAll();
    return;
  }
  // Each name ends with its NUL, so the names start at the text and after each NUL but the last.
  namePointers_.push_back(text_.data());
  for (size_t i = 0; i + 1 < text_.size(); ++i) {
    if (text_[i] == '\0') namePointers_.push_back(&text_[i + 1]);
  }
}
