// The configuration file and the start-up command file (see config_file.h).
#include "engine/commands/config_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/command_input.h"
#include "engine/core/list_form.h"
#include "engine/settings/engine_params.h"

namespace {

constexpr std::string_view kHeader = "! TARPO Custom Configuration Data:";
constexpr const char *kFileNames[] = {"TARPO.CNF", "tarpo.cnf"};
constexpr const char *kStartUpFiles[] = {"AUTOQX.DAT", "autoqx.dat"};
// The environment variables: "TARPO64_" and the engine's major version, then a suffix.
constexpr std::string_view kVariablePrefix = "TARPO64_12";
constexpr int32_t kFileVariableLimit = 300;
constexpr int32_t kHomeVariableLimit = 512;
// Real values in the file: a general field of 16 columns with 8 significant digits.
constexpr int kRealWidth = 16;
constexpr int kRealDigits = 8;
constexpr int32_t kNameLength = 6;

// ---- Places ----

std::optional<std::string> environmentValue(std::string_view suffix, int32_t limit) {
  const std::string name = std::string(kVariablePrefix) + std::string(suffix);
  std::vector<char> buffer(static_cast<size_t>(limit));
  if (CGETENV(name.c_str(), buffer.data(), limit) != 0) return std::nullopt;
  return std::string(buffer.data());
}

// The file in the folder named by TARPO64_12_HOME. An empty value would name the root of a
// drive.
std::optional<std::string> homeLocation() {
  std::optional<std::string> home = environmentValue("_HOME", kHomeVariableLimit);
  if (!home) return std::nullopt;
  if (home->empty()) return rootFolderFile(kFileNames[0]);
  if (home->back() != '/' && home->back() != '\\') *home += '/';
  return *home + kFileNames[0];
}

// A folder argument: up to its first NUL or the scan length, without trailing blanks.
std::string folderText(const char *text, const int32_t *length, const int32_t *scan_length) {
  if (text == nullptr || length == nullptr || scan_length == nullptr) return {};
  const auto n = static_cast<size_t>(std::max(std::min(*length, *scan_length), 0));
  std::string folder(text, strnlen(text, n));
  while (!folder.empty() && folder.back() == ' ') folder.pop_back();
  return folder;
}

// The places of the search order, first to last.
std::vector<std::string> searchOrder(const std::string &first_folder,
                                     const std::string &second_folder) {
  std::vector<std::string> places;
  if (auto file = environmentValue("_CNF_FILE", kFileVariableLimit)) places.push_back(*file);
  if (auto home = homeLocation()) places.push_back(*home);
  places.push_back(CFGJOIN(second_folder));
  places.push_back(CFGJOIN(first_folder));
  return places;
}

// A place fits CFGLOC when it leaves room for the ending NUL.
bool fitsLocation(const std::string &place) {
  return place.size() < static_cast<size_t>(kCfgLocLen);
}

void setLocation(TPOTYPE *tpo, const std::string &place) {
  std::memset(tpo->CFGLOC, 0, sizeof tpo->CFGLOC);
  std::memcpy(tpo->CFGLOC, place.data(), std::min(place.size(), sizeof tpo->CFGLOC - 1));
}

std::string storedLocation(const TPOTYPE *tpo) {
  return {tpo->CFGLOC, strnlen(tpo->CFGLOC, sizeof tpo->CFGLOC)};
}

// A folder place whose file is missing may hold it under its lower-case name.
std::string existingSpelling(const std::string &place) {
  const std::string_view upper = kFileNames[0];
  if (CFEXIST(place.c_str()) != 0 || !place.ends_with(upper)) return place;
  const std::string lower = place.substr(0, place.size() - upper.size()) + kFileNames[1];
  return CFEXIST(lower.c_str()) != 0 ? lower : place;
}

// ---- Writing ----

// The file's line of parameter k, or nothing when the parameter is at its default.
std::optional<std::string> parameterLine(const TPOTYPE *tpo, int32_t k) {
  const PARMENTRY &p = PARMTABLE[k];
  std::string line(p.name, kNameLength);
  line += '=';
  if (p.type == kParmInt) {
    if (tpo->PARMIVAL[k] == p.idef) return std::nullopt;
    return line + "  " + std::to_string(tpo->PARMIVAL[k]);
  }
  const double value = tpo->PARMDVAL[k];
  const bool differs = p.type == kParmReal ? value < p.rdef || value > p.rdef
                                           : tpo->PARMIVAL[k] != 0 && value == value;
  if (!differs) return std::nullopt;
  appendGeneralField(line, value, kRealWidth, kRealDigits);
  return line;
}

// ---- Reading ----

// The parameter whose name the line starts with, exactly; 0 when none.
int32_t lineParameter(const TPOTYPE *tpo, const std::string &line) {
  std::string name = line.substr(0, kNameLength);
  name.resize(kNameLength, ' ');
  int32_t k = 0;
  PARMFIND(tpo, name.c_str(), &k);
  return k;
}

// The first item after the name and the character behind it: ended by a blank, a comma or a
// slash. Empty when the rest of the line holds none.
std::string_view firstItem(std::string_view line) {
  std::string_view rest = line.size() > kNameLength + 1 ? line.substr(kNameLength + 1) : "";
  const size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  rest = rest.substr(start);
  return rest.substr(0, rest.find_first_of(" ,/"));
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::optional<int32_t> readInteger(std::string_view item) {
  std::string_view digits = item;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return std::nullopt;
  int32_t value = 0;
  const char *first = item.data() + (item.front() == '+' ? 1 : 0);
  const auto result = std::from_chars(first, item.data() + item.size(), value);
  if (result.ec != std::errc() || result.ptr != item.data() + item.size()) return std::nullopt;
  return value;
}

// A real written as a sign, digits with an optional point, and an optional exponent (E or D,
// either case), nothing else.
std::optional<double> readReal(std::string_view item) {
  std::string text(item);
  size_t p = 0;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  const size_t mantissa = p;
  size_t digits = 0;
  for (; p < text.size() && (isDigit(text[p]) || text[p] == '.'); ++p) digits += isDigit(text[p]);
  if (digits == 0 || std::count(text.begin() + mantissa, text.begin() + p, '.') > 1) {
    return std::nullopt;
  }
  if (p < text.size()) {
    if (std::strchr("EeDd", text[p]) == nullptr) return std::nullopt;
    text[p++] = 'E';
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    if (p == text.size() || !std::all_of(text.begin() + p, text.end(), isDigit)) {
      return std::nullopt;
    }
  }
  double value = 0.0;
  const char *first = text.data() + (text.front() == '+' ? 1 : 0);
  const auto result = std::from_chars(first, text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Applies one line of parameter k; false when it was refused.
bool applyLine(TPOTYPE *tpo, int32_t k, const std::string &line) {
  const PARMENTRY &p = PARMTABLE[k];
  const std::string_view item = firstItem(line);
  int32_t ivalue = tpo->PARMIVAL[k];
  double rvalue = tpo->PARMDVAL[k];
  if (p.type == kParmInt) {
    const std::optional<int32_t> value = readInteger(item);
    if (!value) return false;
    ivalue = *value;
  } else {
    const std::optional<double> value = readReal(item);
    if (!value) return false;
    rvalue = *value;
    if (p.type == kParmSpecial) ivalue = 1;
  }
  int32_t status = 0;
  PARMSET(tpo, p.name, &ivalue, &rvalue, &status);
  return status == kParmSetDone;
}

// The next line of the file without its line end; false at the end of the file or on a read
// failure (*failed tells which).
bool nextLine(std::FILE *file, std::string &line, bool *failed) {
  line.clear();
  char chunk[256];
  const int32_t size = sizeof chunk;
  while (CFGETLINE(chunk, &size, &file) != nullptr) {
    line += chunk;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      return true;
    }
  }
  *failed = std::ferror(file) != 0;
  return !line.empty() && !*failed;
}

// ---- The start-up command file ----

bool startUpFileAllowed() {
  const std::optional<std::string> value = environmentValue("_AUTOQX", kFileVariableLimit);
  if (!value) return true;
  return CSTRICMP(value->c_str(), "0") != 0 && CSTRICMP(value->c_str(), "NO") != 0 &&
         CSTRICMP(value->c_str(), "OFF") != 0;
}

}  // namespace

std::string CFGJOIN(const std::string &folder) {
  if (folder.empty() || folder.back() == '/') return folder + kFileNames[0];
  return folder + "/" + kFileNames[0];
}

int32_t CFGWRITE(const TPOTYPE *tpo, const char *location) {
  std::FILE *file = CFOPEN(location, "wt");
  if (file == nullptr) return 0;
  bool written = CFPUTLINE(std::string(kHeader).c_str(), &file) >= 0;
  for (int32_t k = 1; k <= kNumParms && written; ++k) {
    if (const auto line = parameterLine(tpo, k)) written = CFPUTLINE(line->c_str(), &file) >= 0;
  }
  const bool closed = CFCLOSE(&file) == 0;
  return written && closed ? 1 : 0;
}

void CFGREAD(TPOTYPE *tpo, const char *location, int32_t *found, int32_t *status) {
  *status = 0;
  PARMGATHER(tpo);
  *found = CFEXIST(location) != 0 ? 1 : 0;
  std::FILE *file = *found != 0 ? CFOPEN(location, "rt") : nullptr;
  if (*found != 0 && file == nullptr) *status = 1;
  if (file != nullptr) {
    std::string line;
    bool failed = false;
    while (nextLine(file, line, &failed)) {
      const int32_t k = line.empty() ? 0 : lineParameter(tpo, line);
      if (k > 0 && !applyLine(tpo, k, line)) *status = 1;
    }
    if (failed) *status = 1;
    CFCLOSE(&file);
  }
  PARMAPPLY(tpo);
}

void GETCONFIG(TPOTYPE *tpo, const char *folder1, const int32_t *folder1_length,
               const char *folder2, const int32_t *folder2_length, const int32_t *scan_length,
               int32_t *found, int32_t *status) {
  *found = 0;
  *status = 0;
  setLocation(tpo, "");
  const std::vector<std::string> places =
      searchOrder(folderText(folder1, folder1_length, scan_length),
                  folderText(folder2, folder2_length, scan_length));
  for (const std::string &candidate : places) {
    const std::string place = existingSpelling(candidate);
    if (!fitsLocation(place)) continue;
    CFGREAD(tpo, place.c_str(), found, status);
    if (*found != 0) {
      setLocation(tpo, place);
      return;
    }
  }
}

void PUTCONFIG(TPOTYPE *tpo, const char *folder1, const int32_t *folder1_length,
               const char *folder2, const int32_t *folder2_length, const int32_t *scan_length,
               int32_t *status) {
  const std::string stored = storedLocation(tpo);
  if (!stored.empty()) {
    *status = CFGWRITE(tpo, stored.c_str()) != 0 ? kConfigWritten : kConfigNotWritten;
    return;
  }
  const std::vector<std::string> places =
      searchOrder(folderText(folder1, folder1_length, scan_length),
                  folderText(folder2, folder2_length, scan_length));
  for (const std::string &place : places) {
    if (!fitsLocation(place)) continue;
    if (CFGWRITE(tpo, place.c_str()) != 0) {
      setLocation(tpo, place);
      *status = kConfigWritten;
      return;
    }
  }
  setLocation(tpo, "");
  *status = kConfigNotWritten;
}

void GETCFGLOC(const TPOTYPE *tpo, char *text) {
  std::string place = storedLocation(tpo).substr(0, kCfgLocLen - 1);
  while (!place.empty() && place.back() == ' ') place.pop_back();
  if (place.empty()) place = " ";
  std::memcpy(text, place.c_str(), place.size() + 1);
}

void STARTTAKE(TPOTYPE *tpo) {
  if (!startUpFileAllowed()) return;
  for (const char *name : kStartUpFiles) {
    if (std::FILE *file = CFOPEN(name, "rt")) {
      PUSHTAKE(tpo, &file);
      return;
    }
  }
}
