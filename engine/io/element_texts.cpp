// Texts of the model's elements (element_texts.h).
#include "engine/io/element_texts.h"

#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/tpo_model.h"

namespace {

// Turns variable and row numbers, and row sense codes, into the short texts shown to users. Names
// pass through a local buffer into a returned string; types and classes are string literals, so
// the caller releases nothing.
constexpr int32_t kNameCapacity = 800;
constexpr int32_t kFixedClass = 4;  // class codes from here on: fixed variables

}  // namespace

std::string printableVariableName(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  char name[kNameCapacity];
  // n goes in as the capacity of the buffer and comes back as the length of the name, so the copy
  // below relies on no closing NUL.
  int32_t n = kNameCapacity;
  VARNAME(work, tpo, &j, name, &n);
  return std::string(name, static_cast<size_t>(n));
}

std::string printableRowName(const WORKAREA *work, const TPOTYPE *tpo, int32_t r) {
  char name[kNameCapacity];
  int32_t n = kNameCapacity;
  ROWNAME(work, tpo, &r, name, &n);
  return std::string(name, static_cast<size_t>(n));
}

const char *rowTypeText(int32_t sense) {
  switch (sense) {
    case 1:
      return "<";
    case 0:
      return "=";
    case -1:
      return ">";
    case 2:
      return "MAX";
    case -2:
      return "MIN";
    default:
      return "";
  }
}

const char *variableClassText(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  if (blockIntAt(work, tpo, tpo->GENCLSBLK, j) >= kFixedClass) return "F";
  // Subtracting GENOFFSET gives the column in the generated model: position 12 with offset 10 is
  // column 2.
  const int32_t column = blockIntAt(work, tpo, tpo->GENPOSBLK, j) - tpo->GENOFFSET;
  return blockIntAt(work, tpo, tpo->GENNLCOLBLK, column) == 1 ? "N" : "L";
}

const char *rowClassText(const WORKAREA *work, const TPOTYPE *tpo, int32_t r) {
  // With offset 10, position 10 gives g = 0, outside 1 to NMODROWS, hence "F" without a lookup.
  const int32_t g = blockIntAt(work, tpo, tpo->ROWIBLK[kRowGenPos], r) - tpo->GENOFFSET;
  if (g < 1 || g > tpo->NMODROWS) return "F";
  return blockIntAt(work, tpo, tpo->GENROWNLBLK, g) >= 1 ? "N" : "L";
}
