// @USER and its user function library (see user_function.h).
#include "engine/interpreter/user_function.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/command_tokens.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"

namespace {

using UserFunction = void (*)(int32_t *count, double *values, double *result, double *same);

constexpr const char *kMissingExport =
    "TARPO was unable to locate exported function MYUSER in MYUSER.DLL.";
constexpr const char *kUserPrompt = "Please input a value for @USER to return for this run:";
constexpr const char *kExplanation[] = {
    "  Call To @USER Function",
    "  ----------------------",
    "  The  @USER function may be replaced by a function of your",
    "  own design.  This  provides  you  with the ability to add",
    "  your own custom functions to the TARPO language. For more",
    "  information, please see the TARPO documentation.",
};

// What the user is shown before the prompt (unless output is terse): the feature, the count and
// every argument value.
void explainUserFunction(TPOTYPE *tpo, int32_t count, const double *values) {
  const auto unit = static_cast<TPOUNIT>(tpo->TERMUNIT);
  outputBlankLine(tpo, unit);
  for (const char *line : kExplanation) outputLine(tpo, unit, line);
  outputBlankLine(tpo, unit);
  std::string line = "   Number of arguments:";
  appendFixedInteger(line, count, 4);
  outputLine(tpo, unit, line);
  outputBlankLine(tpo, unit);
  outputLine(tpo, unit, "  Argument Values:");
  for (int32_t i = 0; i < count; ++i) {
    line = "   ";
    appendGeneralField(line, values[i], 12, 5);
    outputLine(tpo, unit, line);
  }
  outputBlankLine(tpo, unit);
  PRINTB();
}

// Asks for the value at the prompt: an optional sign, then a number; 0 when none can be read.
double askUserValue(TPOTYPE *tpo) {
  tpo->ASKUSERVAL = -1;
  // The answer is always a line of its own, whatever is left of the current command line.
  tpo->CMDLEN = 0;
  const auto units = static_cast<int32_t>((std::char_traits<char>::length(kUserPrompt) + 1) / 2);
  PROMPT(tpo, kUserPrompt, &units);
  double sign = 0.0;
  GETSGN(tpo, &sign);
  int32_t status = 0;
  double number = 0.0;
  GETRNUM(tpo, &status, &number);
  tpo->ASKUSERVAL = 0;
  if (status != 0) return 0.0;
  return (sign == 0.0 ? 1.0 : sign) * number;
}

}  // namespace

std::string programFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().string();
}

void loadUserLibraryFrom(const char *folder, void **library, void **function) {
  *library = nullptr;
  *function = nullptr;
  if (folder == nullptr || folder[0] == '\0') return;
  // An absolute path of the one folder: dlopen must not search anywhere else.
  const std::string path = (std::filesystem::path(folder) / kUserLibraryFile).string();
  if (path.front() != '/' || CFEXIST(path.c_str()) == 0) return;
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return;
  void *entry = dlsym(handle, kUserFunctionName);
  if (entry == nullptr) {
    const auto length = static_cast<int32_t>(std::char_traits<char>::length(kMissingExport));
    SIGBOXF(kMissingExport, &length);
    dlclose(handle);
    return;
  }
  *library = handle;
  *function = entry;
}

void UNLOADUSERLIB(TPOTYPE *tpo) {
  if (tpo->USERLIB != nullptr) dlclose(tpo->USERLIB);
  tpo->USERLIB = nullptr;
  tpo->USERFNADDR = nullptr;
}

void CALLUSER(void *function, const int32_t *count, const double *values, double *result) {
  int32_t n = *count;
  // At least one element, so that the function never receives a null array.
  std::vector<double> copy(static_cast<size_t>(n > 0 ? n : 1), 0.0);
  if (n > 0) std::copy(values, values + n, copy.begin());
  *result = 0.0;
  reinterpret_cast<UserFunction>(function)(&n, copy.data(), result, result);
}

double USERFN(TPOTYPE *tpo, const int32_t *count, const double *values) {
  if (tpo->USERFNADDR != nullptr) {
    double result = 0.0;
    CALLUSER(tpo->USERFNADDR, count, values, &result);
    return result;
  }
  if (tpo->USERKNOWN == 1) return tpo->USERVALUE;
  if (tpo->TERSEO == 0) explainUserFunction(tpo, *count, values);
  tpo->USERVALUE = askUserValue(tpo);
  tpo->USERKNOWN = 1;
  return tpo->USERVALUE;
}

int USERCALCCBK(SolverModel *, int count, double *values, void *user_data, double *result) {
  const int32_t n = count;
  *result = USERFN(static_cast<TPOTYPE *>(user_data), &n, values);
  return 0;
}

int32_t SETUSERCALC(SolverModel *model, TPOTYPE *tpo) {
  return ZKsetUsercalc(model, USERCALCCBK, tpo);
}
