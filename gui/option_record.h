// CTARPOTolerances: the graphical program's snapshot of the engine parameter table. For each
// numbered engine parameter it holds the kind, the current value, the default and the limits,
// as reals and as integers. The options sheet fills its pages from one, edits the current values
// and sends them back; other commands read one option from a fresh record and drop it. A record
// never follows later changes in the engine: it is filled when made and sent only on request.
#ifndef GUI_OPTION_RECORD_H
#define GUI_OPTION_RECORD_H

#include <array>
#include <cstdint>

struct TPOTYPE;

class CTARPOTolerances {
 public:
  static constexpr int kMaxParameters = 120;
  // Parameter numbers the program reads itself.
  static constexpr int kMxmemb = 12;  // work memory limit in megabytes at start-up
  static constexpr int kStawin = 24;  // above 0: the status window is shown during runs
  static constexpr int kFilfmt = 30;  // kind of a new document: 0 text, 1 rich, 2 row syntax
  // Kinds.
  static constexpr int kIntegerKind = 1;
  static constexpr int kRealKind = 2;

  // An empty record (count 0); filled from the engine when `state` is not null.
  explicit CTARPOTolerances(TPOTYPE *state = nullptr);
  // Dynamic creation: a new record filled from the engine state (when not null).
  static CTARPOTolerances *Create(TPOTYPE *state);

  // RETTOLS: every array and the count from the engine.
  void FillFromEngine(TPOTYPE *state);
  // RECTOLS: the engine takes the current values of the first count parameters and applies them.
  void SendToEngine(TPOTYPE *state) const;
  // Current values := defaults for the first count parameters; nothing reaches the engine.
  void ResetToDefaults();

  int count() const { return count_; }
  // Parameter `number` (1 to kMaxParameters); out-of-range numbers read as 0 and are not
  // written.
  int kind(int number) const;
  double real(int number) const;
  int integer(int number) const;
  double defaultReal(int number) const;
  int defaultInteger(int number) const;
  double lowerReal(int number) const;
  double upperReal(int number) const;
  int lowerInteger(int number) const;
  int upperInteger(int number) const;
  void setReal(int number, double value);
  void setInteger(int number, int value);

 private:
  static bool isNumber(int number) { return number >= 1 && number <= kMaxParameters; }

  int32_t count_ = 0;
  std::array<double, kMaxParameters> currentReals_{};
  std::array<double, kMaxParameters> defaultReals_{};
  std::array<double, kMaxParameters> lowerReals_{};
  std::array<double, kMaxParameters> upperReals_{};
  std::array<int32_t, kMaxParameters> currentInts_{};
  std::array<int32_t, kMaxParameters> defaultInts_{};
  std::array<int32_t, kMaxParameters> lowerInts_{};
  std::array<int32_t, kMaxParameters> upperInts_{};
  std::array<int32_t, kMaxParameters> kinds_{};
};

#endif
