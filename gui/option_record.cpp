/*
 * Copies the engine's parameter table into parallel arrays, lets callers read and edit that copy,
 * and sends the current values back on request. Transfers and resets use the first count_
 * elements, while the accessors take parameter numbers from 1 and read element number - 1.
 */
#include "gui/option_record.h"

#include <algorithm>

#include "tarpf.h"

CTARPOTolerances::CTARPOTolerances(TPOTYPE *state) {
  if (state) FillFromEngine(state);
}

CTARPOTolerances *CTARPOTolerances::Create(TPOTYPE *state) {
  return new CTARPOTolerances(state);
}

void CTARPOTolerances::FillFromEngine(TPOTYPE *state) {
  // The count goes in as the capacity of the arrays and is read back as the number of parameters.
  count_ = kMaxParameters;
  RETTOLS(state, &count_, kinds_.data(), currentReals_.data(), defaultReals_.data(),
          lowerReals_.data(), upperReals_.data(), currentInts_.data(), defaultInts_.data(),
          lowerInts_.data(), upperInts_.data());
  // Keeps later copies inside the arrays: 130 becomes 120 and a negative count becomes 0.
  count_ = std::clamp(count_, 0, static_cast<int32_t>(kMaxParameters));
}

void CTARPOTolerances::SendToEngine(TPOTYPE *state) const {
  RECTOLS(state, &count_, currentReals_.data(), currentInts_.data());
}

void CTARPOTolerances::ResetToDefaults() {
  std::copy_n(defaultReals_.begin(), count_, currentReals_.begin());
  std::copy_n(defaultInts_.begin(), count_, currentInts_.begin());
}

int CTARPOTolerances::kind(int number) const {
  // The test is against the capacity, not count_. Number 120 reads element 119; 0 and 121 give 0.
  return isNumber(number) ? kinds_[number - 1] : 0;
}
double CTARPOTolerances::real(int number) const {
  return isNumber(number) ? currentReals_[number - 1] : 0.0;
}
int CTARPOTolerances::integer(int number) const {
  return isNumber(number) ? currentInts_[number - 1] : 0;
}
double CTARPOTolerances::defaultReal(int number) const {
  return isNumber(number) ? defaultReals_[number - 1] : 0.0;
}
int CTARPOTolerances::defaultInteger(int number) const {
  return isNumber(number) ? defaultInts_[number - 1] : 0;
}
double CTARPOTolerances::lowerReal(int number) const {
  return isNumber(number) ? lowerReals_[number - 1] : 0.0;
}
double CTARPOTolerances::upperReal(int number) const {
  return isNumber(number) ? upperReals_[number - 1] : 0.0;
}
int CTARPOTolerances::lowerInteger(int number) const {
  return isNumber(number) ? lowerInts_[number - 1] : 0;
}
int CTARPOTolerances::upperInteger(int number) const {
  return isNumber(number) ? upperInts_[number - 1] : 0;
}
void CTARPOTolerances::setReal(int number, double value) {
  // The value is not compared with the limits here, so that check belongs to the caller.
  if (isNumber(number)) currentReals_[number - 1] = value;
}
void CTARPOTolerances::setInteger(int number, int value) {
  if (isNumber(number)) currentInts_[number - 1] = value;
}
