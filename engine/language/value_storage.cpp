// The assignment of data-statement values to variables (see value_storage.h).
#include "engine/language/value_storage.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/model_tables.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"

void PUTVARV(WORKAREA *work, TPOTYPE *tpo, const int32_t *variable, const double *value,
             const int32_t *mode, int32_t *result) {
  *result = 0;
  const int32_t v = *variable;
  if (v < 1 || v > tpo->VARCAP) return;
  const int32_t status = getBlkInt(work, tpo, tpo->VARIBLK[kVarStatus], v);
  if (*mode == kAssignStart) {
    if (status < 4) putBlkDbl(work, tpo, tpo->VARPRIMAL, v, *value);
    return;
  }
  if (*mode == kAssignData && (status == kStatusAsked || status == kStatusData)) {
    tpo->MSGINT[1] = v;
    *result = 1;
    return;
  }
  putBlkInt(work, tpo, tpo->VARIBLK[kVarStatus], v, kStatusData);
  putBlkInt(work, tpo, tpo->VARIBLK[kVarInt1], v, 0);
  putBlkDbl(work, tpo, tpo->VARPRIMAL, v, *value);
}

void PUTATTV(WORKAREA *work, TPOTYPE *tpo, const int32_t *object, const int32_t *flag,
             const double *values, const int32_t *mode, int32_t *result) {
  if (*flag % 2 != 0) {
    PUTVARV(work, tpo, object, values, mode, result);
    return;
  }
  *result = 0;
  const int32_t set = attributeSet(work, tpo, *object);
  if (set < 1 || setTableInt(work, tpo, set, kSETEVL) != 1) return;
  for (int32_t m = 1; m <= setMembers(work, tpo, set); ++m) {
    const int32_t v = static_cast<int32_t>(attributeVariable(work, tpo, set, *object, m));
    int32_t conflict = 0;
    PUTVARV(work, tpo, &v, &values[m - 1], mode, &conflict);
    if (conflict != 0) {
      *result = 1;
      tpo->MSGINT[1] = v;
    }
  }
}

void PUTLSTV(WORKAREA *work, TPOTYPE *tpo, const double *values, const int32_t *targets,
             const int32_t *kinds, const int32_t *count, const int32_t *mode, int32_t *result) {
  *result = 0;
  if (*mode < kAssignStart || *mode > kAssignCalc) {
    *result = 2;
    return;
  }
  int64_t next = 0;
  for (int32_t t = 0; t < *count; ++t) {
    const int32_t flag = kinds[t] > 3 ? 0 : 1;
    PUTATTV(work, tpo, &targets[t], &flag, values + next, mode, result);
    if (*result != 0 && *mode == kAssignData) return;
    next += flag == 1 ? 1 : setMembers(work, tpo, attributeSet(work, tpo, targets[t]));
  }
}

void FIXNAME(char *text, int32_t *length, const int32_t *width, const int32_t *digit_flag,
             int32_t *unchanged) {
  *unchanged = -1;
  int32_t n = std::max(*length, 0);
  int32_t lead = 0;
  while (lead < n && text[lead] == ' ') ++lead;
  if (lead == n) return;
  std::memmove(text, text + lead, static_cast<size_t>(n - lead));
  n -= lead;
  while (n > 0 && text[n - 1] == ' ') --n;
  if (n > *width) {
    n = *width;
    *unchanged = 0;
  }
  if (*digit_flag != 0 && text[0] >= '0' && text[0] <= '9') {
    const int32_t kept = std::min(n, *width - 1);
    std::memmove(text + 1, text, static_cast<size_t>(kept));
    text[0] = '_';
    n = kept + 1;
    *unchanged = 0;
  }
  for (int32_t k = 0; k < n; ++k) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
    const bool valid = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    text[k] = valid ? c : '_';
    if (!valid) *unchanged = 0;
  }
  *length = n;
}
