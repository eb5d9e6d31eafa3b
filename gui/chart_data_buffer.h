// CVStream, the growable buffer into which the engine's solution report writes the points of a
// solution graph (through RECVAR): for each reported element a key, a value and its name.
// Points are taken only while capturing is on and only when the key lies within [low, high].
// Compact shrinks the arrays to the data and builds one name pointer per point; a point added
// afterwards drops the pointers until the next Compact, since growing the text moves it.
#ifndef GUI_CHART_DATA_BUFFER_H
#define GUI_CHART_DATA_BUFFER_H

#include <cstdint>
#include <string_view>
#include <vector>

class CVStream {
 public:
  static constexpr int32_t kFirstPairCapacity = 64;
  static constexpr int32_t kFirstTextCapacity = 640;

  CVStream() { ClearAll(); }

  // Frees everything; capturing off, range (-infinity, +infinity).
  void ClearAll();
  // Capturing on with the range the keys must lie in, or off.
  void StartCapture(double low, double high);
  void StopCapture() { capturing_ = 0; }
  // 1 when the point was stored or lies outside the range; 0 when capturing is off or memory ran
  // short (the buffer is then cleared). The name ends at its first NUL, if any.
  int AddPoint(std::string_view name, double key, double value);
  // Shrinks the arrays to the stored points and builds the name pointers; no points: ClearAll.
  void Compact();

  bool capturing() const { return capturing_ != 0; }
  double low() const { return low_; }
  double high() const { return high_; }
  int32_t count() const { return count_; }
  int32_t textUsed() const { return textUsed_; }
  int32_t pairCapacity() const { return pairCapacity_; }
  int32_t textCapacity() const { return textCapacity_; }
  double key(int32_t i) const { return keys_[static_cast<size_t>(i)]; }
  double value(int32_t i) const { return values_[static_cast<size_t>(i)]; }
  // The name pointers that Compact built (empty before it, and after a later AddPoint).
  const std::vector<const char *> &names() const { return namePointers_; }

 private:
  bool growPairs();
  bool appendName(std::string_view name);

  int32_t capturing_ = 0;
  std::vector<double> values_;
  std::vector<double> keys_;
  double low_ = 0.0;
  double high_ = 0.0;
  std::vector<char> text_;
  std::vector<const char *> namePointers_;
  int32_t count_ = 0;
  int32_t textUsed_ = 0;
  int32_t pairCapacity_ = 0;
  int32_t textCapacity_ = 0;
};

#endif
