// CRTMODEL and LDNAMES (see solver_model.h).
#include "engine/core/solver_model.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/names.h"
#include "engine/core/solver_calls.h"
#include "engine/core/workmem.h"

namespace {

// Recreates the solver library's model object and loads names into it from the engine's tables.
// LDNAMES drives the naming: it asks the library for the model's dimensions, and those counts
// decide how many variable and constraint names the helpers build. A library call that fails there
// ends the load at once, with its code and routine name left in the record for the caller.
// CRTMODEL leaves an empty model, so the model has to be loaded between the two calls.
constexpr int32_t kTitleMax = 799;
constexpr int32_t kNameBuffer = 1024;

// A name for the solver library: the printable name without its blanks, so that it is one word
// in the files the library writes; its parentheses stay, so that it reads back as the same name.
std::string solverName(const char *text, int32_t length) {
  std::string name;
  name.reserve(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] != ' ') name.push_back(text[i]);
  }
  return name;
}

std::string printableVariable(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  char buffer[kNameBuffer];
  int32_t length = kNameBuffer;
  // length goes in as the size of the buffer and comes back as the number of characters written,
  // so the result does not depend on a closing NUL.
  VARNAME(work, tpo, &j, buffer, &length);
  return std::string(buffer, static_cast<size_t>(length));
}

std::string printableRow(const WORKAREA *work, const TPOTYPE *tpo, int32_t i) {
  char buffer[kNameBuffer];
  int32_t length = kNameBuffer;
  ROWNAME(work, tpo, &i, buffer, &length);
  return std::string(buffer, static_cast<size_t>(length));
}

std::string genericName(const TPOTYPE *tpo, const char *prefix, int32_t width, int32_t number) {
  // The 16 extra characters leave room beyond the requested width, and a negative width counts as
  // 0. The text is returned only up to its first NUL, so the unused zero filling is dropped.
  std::string text(static_cast<size_t>(std::max(width, 0)) + 16, '\0');
  NUMNAME(tpo, prefix, &width, &number, text.data());
  return std::string(text.c_str());
}

// The names as the library takes them: an array of pointers into one list of texts.
struct NameList {
  std::vector<std::string> names;
  // The pointers lead into the strings held in names, so the list must outlive their use, and
  // adding or changing a name afterwards can leave them dangling.
  std::vector<char *> pointers() {
    std::vector<char *> p;
    p.reserve(names.size());
    for (std::string &n : names) p.push_back(n.data());
    return p;
  }
};

int32_t namesFailed(TPOTYPE *tpo, int32_t code, const char *routine) {
  tpo->SCLSOLVERR = code;
  setFailedRoutine(tpo, routine);
  return kNamesSolverFailed;
}

int32_t loadTitle(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->TITLELEN <= 0) return 0;
  // Blanks become underscores here instead of being dropped as in solverName, so the title is one
  // word with its parts still apart. A title longer than kTitleMax is cut.
  std::string title = blockText(work, tpo, tpo->TITLEBLK, 1, std::min(tpo->TITLELEN, kTitleMax));
  std::replace(title.begin(), title.end(), ' ', '_');
  return ZKloadTitleZ(&tpo->SOLVMODEL, title.c_str());
}

NameList variableNames(const WORKAREA *work, const TPOTYPE *tpo, bool generic, int32_t count) {
  NameList list;
  // The library's count includes the dummy column, which has no place in the variable order. With
  // count 5, SCLDUMMY 1 and GENOFFSET 2, real is 4: positions 3 to 6 supply the names and the
  // dummy is appended as the fifth.
  const int32_t real = count - tpo->SCLDUMMY;
  for (int32_t k = 1; k <= real; ++k) {
    if (generic) {
      list.names.push_back(genericName(tpo, "C", tpo->VARNAMEW, k));
    } else {
      const std::string name =
          printableVariable(work, tpo, variableAtPosition(work, tpo, tpo->GENOFFSET + k));
      list.names.push_back(solverName(name.data(), static_cast<int32_t>(name.size())));
    }
  }
  if (tpo->SCLDUMMY == 1) {
    list.names.push_back(generic ? genericName(tpo, "C", tpo->VARNAMEW, count)
                                 : std::string("<Dummy_Variable>"));
  }
  return list;
}

NameList constraintNames(const WORKAREA *work, const TPOTYPE *tpo, bool generic, int32_t count) {
  NameList list;
  const int32_t real = count - tpo->SCLDUMMY;
  if (generic) {
    for (int32_t i = 1; i <= real; ++i) {
      list.names.push_back(genericName(tpo, "R", tpo->ROWNAMEW, i));
    }
  } else {
    // The objective row is passed over without using up a name, so the loop is bounded by names
    // collected as well as by position. With GENOFFSET 2, NROWS 6, three constraints, no dummy and
    // the objective at position 4, positions 3, 5 and 6 are named.
    for (int32_t p = tpo->GENOFFSET + 1;
         p <= tpo->NROWS && static_cast<int32_t>(list.names.size()) < real; ++p) {
      const int32_t r = rowAtPosition(work, tpo, p);
      if (r == tpo->OBJROW) continue;
      const std::string name = printableRow(work, tpo, r);
      list.names.push_back(solverName(name.data(), static_cast<int32_t>(name.size())));
    }
    // The library reads one name per constraint: rows the order does not reach (a model loaded
    // from elsewhere) keep their running number.
    while (static_cast<int32_t>(list.names.size()) < real) {
      list.names.push_back(std::to_string(list.names.size() + 1));
    }
  }
  if (tpo->SCLDUMMY == 1) {
    list.names.push_back(generic ? genericName(tpo, "R", tpo->ROWNAMEW, real + 1)
                                 : std::string("<Dummy_Constraint>"));
  }
  return list;
}

std::string objectiveName(const WORKAREA *work, const TPOTYPE *tpo, bool generic) {
  if (generic) return "ROBJ";
  if (tpo->OBJROW > 0) return printableRow(work, tpo, tpo->OBJROW);
  return "<Dummy_Objective>";
}

}  // namespace

void setFailedRoutine(TPOTYPE *tpo, std::string_view name) {
  // A name too long for the field is cut, keeping the last byte for the NUL.
  const size_t n = std::min(name.size(), sizeof tpo->SCLFAILTXT - 1);
  std::memcpy(tpo->SCLFAILTXT, name.data(), n);
  tpo->SCLFAILTXT[n] = '\0';
}

int32_t CRTMODEL(TPOTYPE *tpo) {
  if (tpo->SOLVMODEL != nullptr) {
    // A failed deletion returns before the handle is cleared, so the old model stays reachable and
    // no second one is created over it.
    const int32_t code = ZKdeleteModelZ(&tpo->SOLVMODEL);
    if (code != 0) return code;
  }
  tpo->SOLVMODEL = nullptr;
  int32_t error = 0;
  tpo->SOLVMODEL = ZKcreateModelZ(&tpo->SOLVENV, &error);
  return error;
}

int32_t LDNAMES(WORKAREA *work, TPOTYPE *tpo, const int32_t *generic) {
  int32_t columns = 0;
  int32_t constraints = 0;
  int32_t code = ZKgetDimensionsZ(&tpo->SOLVMODEL, &columns, &constraints, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (code != 0) return namesFailed(tpo, code, "ZKgetDimensions");
  code = loadTitle(work, tpo);
  if (code != 0) return namesFailed(tpo, code, "ZKloadNameData");
  const bool by_number = *generic == 1;
  try {
    NameList variables = variableNames(work, tpo, by_number, columns);
    std::vector<char *> pointers = variables.pointers();
    if (!pointers.empty()) {
      code = ZKloadVarNamesZ(&tpo->SOLVMODEL, pointers.data());
      if (code != 0) return namesFailed(tpo, code, "ZKloadNameData");
    }
    const std::string objective = objectiveName(work, tpo, by_number);
    code = ZKloadObjNameZ(&tpo->SOLVMODEL, objective.c_str());
    if (code != 0) return namesFailed(tpo, code, "ZKloadNameData");
    NameList rows = constraintNames(work, tpo, by_number, constraints);
    // The array is reused only after the variable names have been loaded; rows stays in scope
    // until the library has read its texts.
    pointers = rows.pointers();
    if (!pointers.empty()) {
      code = ZKloadConNamesZ(&tpo->SOLVMODEL, pointers.data());
      if (code != 0) return namesFailed(tpo, code, "ZKloadNameData");
    }
  } catch (const std::bad_alloc &) {
    return kNamesNoMemory;
  }
  return 0;
}
