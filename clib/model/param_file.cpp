/*
 * param_file.cpp: saving parameters to, and loading them from, plain text files.
 *
 * Parameter file, one line per public parameter in table order and nothing else:
 *   name    the parameter name, left-aligned and padded with blanks to 42 characters;
 *   " = "   then the value: an int in decimal, a double as "%g" (6 significant digits, the
 *           shorter of fixed and exponent notation, e.g. 1e+30, -1, 0.5, 1e-07);
 *   "\n"    each line ends with a line feed.
 * A parameter whose value cannot be read (the MIP cut-off objective while its flag is down) has
 * no line.
 *
 * Companion file, same parameters and order, two lines: every name followed by ",", then every
 * value (the same text as in the parameter file) followed by ",". Its name is the parameter
 * file's name up to and including the last "." of its last path component, followed by
 * "_param.csv" (run.par gives run._param.csv); without such a dot "_param.csv" is appended.
 *
 * Loading reads the file in pieces of at most 255 characters (a longer line gives several
 * pieces, each treated as a line). A piece sets parameter N when, after leading white space, it
 * starts with N's name, followed by optional white space, "=", optional white space and a value;
 * names are case-sensitive and the first such piece wins. The value is read as an int or a
 * double by N's kind and set through the typed set operations, so every check and side effect
 * applies; text that is no number sets nothing. A file that cannot be opened sets nothing and
 * is no error.
 *
 * Numbers are written and read without the C library's locale, so a program that changes the
 * locale still reads and writes the same files.
 */
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_path.h"
#include "core/param_index.h"
#include "model/handle_check.h"
#include "model/param_access.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "platform/atomic_file.h"
#include "zunka.h"

namespace {

constexpr size_t kNameWidth = 42;
/* Line pieces hold at most this many characters, as a 256-byte line buffer would. */
constexpr size_t kPieceLength = 255;
constexpr const char *kDefaultFileName = "zunka.par";

/* ---- Writing ---------------------------------------------------------------------------- */

std::string companion_name(const std::string &file_name) {
  const size_t slash = file_name.rfind('/');
  const size_t dot = file_name.rfind('.');
  const bool dot_in_last_part =
      dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (dot_in_last_part ? file_name.substr(0, dot + 1) : file_name) + "_param.csv";
}

std::string int_text(int value) {
  char buffer[16];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

/* "%g": general notation with 6 significant digits. */
std::string double_text(double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

/* "%2.1e", the form values take in the loaders' log lines. */
std::string double_log_text(double value) {
  char buffer[32];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 1);
  return std::string(buffer, result.ptr);
}

/* Reads a model's value of `d` as text; the read's result code is returned. */
int model_value_text(SolverModel *model, const ParamDescriptor &d, std::string *text) {
  if (d.size == 8) {
    double value = 0.0;
    int rc = model_get_double_param(model, d.id, &value);
    if (rc == 0) *text = double_text(value);
    return rc;
  }
  int value = 0;
  int rc = model_get_int_param(model, d.id, &value);
  if (rc == 0) *text = int_text(value);
  return rc;
}

struct ParamFileText {
  std::string lines;
  std::string companion; /* the names row, then the values row */
  int last_rc = 0;
};

void build_file_text(SolverModel *model, ParamFileText *out) {
  std::string names_row;
  std::string values_row;
  const ParamIndex &index = *model->env->params;
  for (int i = 0; i < index.list_count; ++i) {
    const ParamDescriptor &d = index.list[i];
    std::string value;
    out->last_rc = model_value_text(model, d, &value);
    if (out->last_rc != 0) continue;
    std::string name(d.name);
    if (name.size() < kNameWidth) name.resize(kNameWidth, ' ');
    out->lines += name + " = " + value + "\n";
    names_row += std::string(d.name) + ",";
    values_row += value + ",";
  }
  out->companion = names_row + "\n" + values_row + "\n";
}

/* Writes `text` and lets the file replace the old one; false (the old one kept) when either
   fails. */
// Writes `text` and flushes it to the disk; the file is replaced only at its commit.
bool write_through(platform::AtomicFile *file, const std::string &text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), file->file()) == text.size();
  return written && file->flush();
}

/* ---- Reading ---------------------------------------------------------------------------- */

/* The file's line pieces, or nothing when it cannot be opened. */
std::optional<std::vector<std::string>> read_pieces(const char *file_name) {
  FILE *file = std::fopen(file_name, "r");
  if (file == nullptr) return std::nullopt;
  std::vector<std::string> pieces;
  char buffer[kPieceLength + 1];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) pieces.emplace_back(buffer);
  std::fclose(file);
  return pieces;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skip_blanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  return text.substr(i);
}

/* The value text of a piece that sets parameter `name`, or nothing. */
std::optional<std::string_view> value_text_for(std::string_view piece, std::string_view name) {
  std::string_view rest = skip_blanks(piece);
  if (rest.substr(0, name.size()) != name) return std::nullopt;
  rest = skip_blanks(rest.substr(name.size()));
  if (rest.empty() || rest[0] != '=') return std::nullopt;
  rest = skip_blanks(rest.substr(1));
  if (rest.empty()) return std::nullopt;
  return rest;
}

/* Leading digits of a number, as the C library's "%d" and "%le" read them: an optional sign,
 * then the longest prefix that forms a number. */
template <typename T>
bool parse_number(std::string_view text, T *value) {
  const bool plus = !text.empty() && text[0] == '+';
  if (plus) text.remove_prefix(1);
  if (plus && !text.empty() && text[0] == '-') return false;
  const char *first = text.data();
  const auto result = std::from_chars(first, first + text.size(), *value);
  return result.ec == std::errc();
}

/* A value found in the file for one descriptor. */
struct FoundValue {
  int int_value = 0;
  double double_value = 0.0;
};

std::optional<FoundValue> find_value(const std::vector<std::string> &pieces,
                                     const ParamDescriptor &d) {
  for (const std::string &piece : pieces) {
    std::optional<std::string_view> text = value_text_for(piece, d.name);
    if (!text) continue;
    FoundValue found;
    const bool ok = d.size == 4 ? parse_number(*text, &found.int_value)
                                : parse_number(*text, &found.double_value);
    if (!ok) return std::nullopt;
    return found;
  }
  return std::nullopt;
}

/* What a loader sets and reads back: the model or environment side. */
struct ParamTarget {
  int (*set_int)(void *handle, int id, int value);
  int (*set_double)(void *handle, int id, double value);
  int (*get_int)(void *handle, int id, int *value);
  int (*get_double)(void *handle, int id, double *value);
  void (*log)(void *handle, const std::string &text);
  bool (*has_log)(void *handle);
  const char *heading;
  bool logs_set_errors;
};

void log_model(void *handle, const std::string &text) {
  SolverModel *model = static_cast<SolverModel *>(handle);
  model->log_cb(model, text.c_str(), model->log_cb_data);
}
bool model_has_log(void *handle) {
  return static_cast<SolverModel *>(handle)->log_cb != nullptr;
}
void log_env(void *handle, const std::string &text) {
  SolverEnv *env = static_cast<SolverEnv *>(handle);
  env->log_cb(env, text.c_str(), env->log_cb_data);
}
bool env_has_log(void *handle) {
  return static_cast<SolverEnv *>(handle)->log_cb != nullptr;
}

const ParamTarget kModelTarget = {
    [](void *h, int id, int v) {
      return model_set_int_param(static_cast<SolverModel *>(h), id, v);
    },
    [](void *h, int id, double v) {
      return model_set_double_param(static_cast<SolverModel *>(h), id, v);
    },
    [](void *h, int id, int *v) {
      return model_get_int_param(static_cast<SolverModel *>(h), id, v);
    },
    [](void *h, int id, double *v) {
      return model_get_double_param(static_cast<SolverModel *>(h), id, v);
    },
    log_model,
    model_has_log,
    "\nReading model parameters from ",
    false,
};

const ParamTarget kEnvTarget = {
    [](void *h, int id, int v) { return env_set_int_param(static_cast<SolverEnv *>(h), id, v); },
    [](void *h, int id, double v) {
      return env_set_double_param(static_cast<SolverEnv *>(h), id, v);
    },
    [](void *h, int id, int *v) { return env_get_int_param(static_cast<SolverEnv *>(h), id, v); },
    [](void *h, int id, double *v) {
      return env_get_double_param(static_cast<SolverEnv *>(h), id, v);
    },
    log_env,
    env_has_log,
    "\nReading environment parameters from ",
    true,
};

int set_found_value(const ParamTarget &target, void *handle, const ParamDescriptor &d,
                    const FoundValue &found) {
  return d.size == 4 ? target.set_int(handle, d.id, found.int_value)
                     : target.set_double(handle, d.id, found.double_value);
}

/* The log line of one value that was set: its current value, or the set's error. */
std::string value_log_line(const ParamTarget &target, void *handle, const ParamDescriptor &d,
                           int set_rc) {
  std::string line = std::string("\n") + d.description + ": ";
  if (set_rc != 0 && target.logs_set_errors) return line + "error=" + int_text(set_rc);
  if (d.size == 4) {
    int value = 0;
    target.get_int(handle, d.id, &value);
    return line + int_text(value);
  }
  double value = 0.0;
  target.get_double(handle, d.id, &value);
  return line + double_log_text(value);
}

int load_parameters(const ParamTarget &target, void *handle, const char *file_name, int count,
                    const ParamDescriptor *table) {
  if (file_name == nullptr) file_name = kDefaultFileName;
  const bool logging = target.has_log(handle);
  if (logging) target.log(handle, target.heading + std::string(file_name) + "\n");
  const std::optional<std::vector<std::string>> pieces = read_pieces(file_name);
  int last_rc = 0;
  bool logged_value = false;
  for (int i = 0; i < count; ++i) {
    const ParamDescriptor &d = table[i];
    if (d.size != 4 && d.size != 8) return ZKERR_INDEX_OUT_OF_RANGE;
    if (d.name == nullptr || !pieces) continue;
    const std::optional<FoundValue> found = find_value(*pieces, d);
    if (!found) continue;
    last_rc = set_found_value(target, handle, d, *found);
    if (logging && d.description != nullptr) {
      target.log(handle, value_log_line(target, handle, d, last_rc));
      logged_value = true;
    }
  }
  if (logged_value) target.log(handle, "\n\n");
  return last_rc;
}

int write_parameter_files(SolverModel *model, const char *file_name) {
  platform::AtomicFile file(file_name);
  if (file.file() == nullptr) return ZKERR_CANNOT_OPEN_FILE;
  platform::AtomicFile companion(companion_name(file_name));
  if (companion.file() == nullptr) return ZKERR_CANNOT_OPEN_FILE;
  ParamFileText text;
  try {
    build_file_text(model, &text);
  } catch (...) {
    return zk_exception_code();
  }
  /* The pair changes together: both are on the disk before either replaces its old file, so a
     full disk leaves the old pair (the destructors discard the temporaries), and a file that
     could not be written completely never passes for a saved one. */
  if (!write_through(&file, text.lines) || !write_through(&companion, text.companion))
    return ZKERR_CANNOT_OPEN_FILE;
  if (!file.commit() || !companion.commit()) return ZKERR_CANNOT_OPEN_FILE;
  return text.last_rc;
}

}  // namespace

extern "C" ZK_API int ZKloadModelParameter(SolverModel *model, const char *file_name, int count,
                                           const ParamDescriptor *table) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || (table == nullptr && count > 0)) return ZKERR_NULL_POINTER;
    return load_parameters(kModelTarget, model, file_name, count, table);
  });
}

extern "C" ZK_API int ZKloadEnvParameter(SolverEnv *env, const char *file_name, int count,
                                         const ParamDescriptor *table) {
  return zk_boundary([&]() -> int {
    if (!env_is_valid(env) || (table == nullptr && count > 0)) return ZKERR_NULL_POINTER;
    return load_parameters(kEnvTarget, env, file_name, count, table);
  });
}

extern "C" ZK_API int ZKreadModelParameter(SolverModel *model, const char *file_name) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || file_name == nullptr) return ZKERR_NULL_POINTER;
    const ParamIndex &index = *model->env->params;
    return load_parameters(kModelTarget, model, file_name, param_table_measure(index, nullptr),
                           index.list);
  });
}

extern "C" ZK_API int ZKreadEnvParameter(SolverEnv *env, const char *file_name) {
  return zk_boundary([&]() -> int {
    if (!env_is_valid(env) || file_name == nullptr) return ZKERR_NULL_POINTER;
    const ParamIndex &index = *env->params;
    return load_parameters(kEnvTarget, env, file_name, param_table_measure(index, nullptr),
                           index.list);
  });
}

extern "C" ZK_API int ZKwriteModelParameter(SolverModel *model, const char *file_name) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || file_name == nullptr) return ZKERR_NULL_POINTER;
    return write_parameter_files(model, file_name);
  });
}
