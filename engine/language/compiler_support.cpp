#include "engine/language/compiler_support.h"

#include <cctype>
#include <cmath>

#include "engine/core/model_tables.h"
#include "engine/core/tpo_compiler.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/language/model_scanner.h"

int32_t LOOKTOK(TPOTYPE *tpo, const int32_t *token, const int32_t *position) {
  const TokenTable &tokens = compilerTokens();
  const auto k = static_cast<size_t>(*token);
  if (*token < 1 || k + 1 >= tokens.starts.size()) return 0;
  // A look-ahead: the line marks it passes must not change the current line.
  const auto line = tpo->CMPLINE;
  int32_t p = *position;
  int32_t result = -1;
  for (int32_t c = tokens.starts[k]; c < tokens.starts[k + 1]; ++c) {
    const char expected = tokens.texts[static_cast<size_t>(c - 1)];
    if (expected == ' ') continue;
    char got = ' ';
    GETKX2(tpo, "!", tpo->CMPBUF, &p, &tpo->CMPLEN, &got);
    if (std::toupper(static_cast<unsigned char>(got)) != expected) {
      result = 0;
      break;
    }
  }
  tpo->CMPLINE = line;
  return result;
}

int32_t ISINTVAL(const double *x, int32_t *i) {
  if (!(std::fabs(*x) <= 2147483640.0)) return 0;
  const double whole = std::trunc(*x);
  *i = static_cast<int32_t>(whole);
  return std::fabs(*x - whole) <= 1e-8 ? -1 : 0;
}

int32_t ISPRIMSET(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *s) {
  return setDimension(work, tpo, *s) == 0 ? -1 : 0;
}

namespace {

// Names agree up to the first place where both are blank.
bool sameName(const char *a, const char *b) {
  for (int32_t c = 0; c < kNameLen; ++c) {
    if (a[c] != b[c]) return false;
    if (a[c] == ' ') return true;
  }
  return true;
}

int32_t findInSet(const WORKAREA *work, const TPOTYPE *tpo, const char *name, int32_t s) {
  const int32_t first = setTableInt(work, tpo, s, kINXNTR);
  const int32_t count = setTableInt(work, tpo, s, kNNTRYS);
  const char *names = blkBytes(work, tpo, tpo->MEMBNAMES.NAMBLK);
  for (int32_t m = 1; m <= count; ++m) {
    const int32_t entry = first + m - 1;
    if (entry < 1 || entry > tpo->MEMBNAMES.COUNT) break;
    if (sameName(names + static_cast<size_t>(entry - 1) * kNameLen, name)) return m;
  }
  return 0;
}

}  // namespace

int32_t FNDPMBR(const WORKAREA *work, const TPOTYPE *tpo, const char *name, int32_t *set) {
  if (tpo->NSETS < 1 || tpo->MEMBNAMES.COUNT < 1 || *set > tpo->NSETS || *set < 0) return 0;
  if (*set > 0) return findInSet(work, tpo, name, *set);
  for (int32_t s = 1; s <= tpo->NSETS; ++s) {
    if (setDimension(work, tpo, s) != 0) continue;
    const int32_t m = findInSet(work, tpo, name, s);
    if (m > 0) {
      *set = s;
      return m;
    }
  }
  return 0;
}
