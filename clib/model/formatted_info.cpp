// ZKgetFormattedInfo: a list of information items and model parameters printed as two
// comma-separated lines, a header of column labels and the matching values.
//
// The list is a built-in report (info_report_list), the parameter report, or a list file of the
// caller. A list file holds one entry a line, at most 255 characters, split at blanks, tabs,
// commas and semicolons into up to three tokens:
//   label   the column header (at most 255 characters kept)
//   format  the printf format of the value (at most 12 characters kept)
//   name    the item or parameter name (at most 60 characters kept), for example ZK_DINFO_POBJ;
//           "DINFO", "IINFO", "SINFO", "DPARAM" or "IPARAM" in it tells the kind of value
// A fourth token is an error (2015). An empty line ends the list.
//
// A format from a file is data, never handed to printf as it stands: it must be literal text
// around one conversion of the value's kind (d, i or u for integers; e, f or g for doubles; s
// for texts) with only flags, a width and a precision; anything else prints with the kind's
// default format. Both lines stop growing before they would pass ZK_FORMATTED_INFO_SIZE bytes.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/param_index.h"
#include "core/str_tok.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/info_reports.h"
#include "model/param_access.h"
#include "model/solver_env.h"
#include "zunka.h"

namespace {

constexpr int kLabelSize = 255;
constexpr int kFormatSize = 12;
constexpr int kNameSize = 60;
constexpr int kLineSize = 255;
constexpr int kTextSize = 1024;     // a text item: a file name or folder
constexpr int kPieceSize = 1024;    // one printed column
constexpr int kMaxFieldDigits = 3;  // of a width or a precision in a checked format
constexpr char kTokenDelimiters[] = " \t,;\r\n";

enum class ValueKind { kNone, kDoubleInfo, kIntInfo, kTextInfo, kDoubleParam, kIntParam };

ValueKind kind_of_name(const char *name) {
  static constexpr struct {
    const char *word;
    ValueKind kind;
  } kWords[] = {{"DINFO", ValueKind::kDoubleInfo},
                {"IINFO", ValueKind::kIntInfo},
                {"SINFO", ValueKind::kTextInfo},
                {"DPARAM", ValueKind::kDoubleParam},
                {"IPARAM", ValueKind::kIntParam}};
  for (const auto &w : kWords) {
    if (std::strstr(name, w.word)) return w.kind;
  }
  return ValueKind::kNone;
}

bool is_double_kind(ValueKind k) {
  return k == ValueKind::kDoubleInfo || k == ValueKind::kDoubleParam;
}
bool is_int_kind(ValueKind k) {
  return k == ValueKind::kIntInfo || k == ValueKind::kIntParam;
}

// ---- Checked formats --------------------------------------------------------------------

// A format that is safe to print a value of its kind with, and the matching label format: the
// same text with the conversion printing a string at the value's width.
struct CheckedFormat {
  char value[2 * kLineSize];
  char label[2 * kLineSize];
  char conversion;
};

const char *conversions_of(ValueKind k) {
  if (is_int_kind(k)) return "diu";
  if (is_double_kind(k)) return "eEfFgG";
  return "s";
}
const char *flags_of(ValueKind k) {
  if (is_int_kind(k)) return "-+ 0";
  if (is_double_kind(k)) return "-+ 0#";
  return "-";
}

// Reads up to kMaxFieldDigits digits at *p; false when there are more.
bool take_digits(const char **p, std::string_view *digits) {
  const char *start = *p;
  while (**p >= '0' && **p <= '9') ++*p;
  *digits = std::string_view(start, static_cast<size_t>(*p - start));
  return digits->size() <= kMaxFieldDigits;
}

// Parses the conversion at `p` (just after its '%') and appends the value and label forms of it
// to `out`. Returns the position after the conversion, or NULL when it is not allowed.
const char *take_conversion(const char *p, ValueKind kind, CheckedFormat *out, size_t *at) {
  bool left = false;
  while (*p && std::strchr(flags_of(kind), *p)) left = left || *p++ == '-';
  std::string_view width, precision;
  if (!take_digits(&p, &width)) return nullptr;
  const bool has_precision = *p == '.';
  if (has_precision && (++p, !take_digits(&p, &precision))) return nullptr;
  if (!*p || !std::strchr(conversions_of(kind), *p)) return nullptr;
  out->conversion = *p;
  char field[2 * kMaxFieldDigits + 4];
  std::snprintf(field, sizeof field, "%s%.*s%s%.*s", left ? "-" : "",
                static_cast<int>(width.size()), width.data(), has_precision ? "." : "",
                static_cast<int>(precision.size()), precision.data());
  *at +=
      static_cast<size_t>(std::snprintf(out->label + *at, sizeof out->label - *at, "%%%ss", field));
  return p + 1;
}

// Checks `text` against the value kind; false when it is not literal text around exactly one
// allowed conversion.
bool check_format(const char *text, ValueKind kind, CheckedFormat *out) {
  size_t value_at = 0;
  size_t label_at = 0;
  int conversions = 0;
  for (const char *p = text; *p;) {
    if (value_at + 2 >= sizeof out->value ||
        label_at + 2 * kMaxFieldDigits + 6 >= sizeof out->label)
      return false;
    if (*p != '%' || p[1] == '%') {
      const int n = *p == '%' ? 2 : 1;
      std::memcpy(out->value + value_at, p, n);
      std::memcpy(out->label + label_at, p, n);
      value_at += n;
      label_at += n;
      p += n;
      continue;
    }
    const char *end = take_conversion(p + 1, kind, out, &label_at);
    if (!end || ++conversions > 1) return false;
    std::memcpy(out->value + value_at, p, static_cast<size_t>(end - p));
    value_at += static_cast<size_t>(end - p);
    p = end;
  }
  out->value[value_at] = '\0';
  out->label[label_at] = '\0';
  return conversions == 1;
}

// The format of a value of `kind` that comes without a usable one.
const char *default_format(ValueKind kind) {
  if (is_int_kind(kind)) return "%d,";
  if (is_double_kind(kind)) return "%g,";
  return "%s,";
}

CheckedFormat checked_or_default(const char *text, ValueKind kind) {
  CheckedFormat f{};
  if (!check_format(text, kind, &f)) check_format(default_format(kind), kind, &f);
  return f;
}

// ---- Printing ---------------------------------------------------------------------------

// The two lines under construction; a column that does not fit in both ends the growth.
class ReportLines {
 public:
  ReportLines(char *labels, char *values) : labels_(labels), values_(values) {
    labels_[0] = values_[0] = '\0';
  }

  void append(const char *label, const char *value) {
    const size_t nl = std::strlen(label);
    const size_t nv = std::strlen(value);
    if (full_ || used_labels_ + nl >= kRoom || used_values_ + nv >= kRoom) {
      full_ = true;
      return;
    }
    std::memcpy(labels_ + used_labels_, label, nl + 1);
    std::memcpy(values_ + used_values_, value, nv + 1);
    used_labels_ += nl;
    used_values_ += nv;
  }

  // Ends both lines before their last comma.
  void cut_last_commas() {
    cut_last_comma(labels_);
    cut_last_comma(values_);
  }

 private:
  static constexpr size_t kRoom = ZK_FORMATTED_INFO_SIZE;
  static void cut_last_comma(char *line) {
    char *comma = std::strrchr(line, ',');
    if (comma) *comma = '\0';
  }

  char *labels_;
  char *values_;
  size_t used_labels_ = 0;
  size_t used_values_ = 0;
  bool full_ = false;
};

// The value of a number in its checked format (an int for d and i, unsigned for u).
void print_number(char *piece, const CheckedFormat &f, ValueKind kind, double d, int32_t i) {
  if (is_double_kind(kind))
    std::snprintf(piece, kPieceSize, f.value, d);
  else if (f.conversion == 'u')
    std::snprintf(piece, kPieceSize, f.value, static_cast<unsigned>(i));
  else
    std::snprintf(piece, kPieceSize, f.value, i);
}

// Reads the value of one entry and prints it; returns the read's code.
int print_value(SolverModel *model, const InfoReportEntry &e, ValueKind kind, int id,
                const CheckedFormat &f, char *piece) {
  double d = -1.0;
  int32_t i = -1;
  int rc = 0;
  switch (kind) {
    case ValueKind::kTextInfo: {
      char text[kTextSize] = "";
      rc = model_get_info(model, id, text);
      int32_t alternative = 0;
      model_get_int_param(model, ZK_IPARAM_SINFO_ALTFMT, &alternative);
      const CheckedFormat quoted = checked_or_default(e.quoted, kind);
      const bool use_quoted = rc == 0 && alternative == 1 && e.quoted[0] != '\0';
      std::snprintf(piece, kPieceSize, use_quoted ? quoted.value : f.value, rc == 0 ? text : " ");
      return rc;
    }
    case ValueKind::kDoubleInfo:
      rc = model_get_info(model, id, &d);
      break;
    case ValueKind::kIntInfo:
      rc = model_get_info(model, id, &i);
      break;
    case ValueKind::kDoubleParam:
      rc = model_get_double_param(model, id, &d);
      break;
    default:
      rc = model_get_int_param(model, id, &i);
      break;
  }
  print_number(piece, f, kind, d, i);
  return rc;
}

// The code of a named information item, or `fallback` when the name is not in the table.
int id_of_name(const char *name, int fallback) {
  for (int k = 0; k < kNumInfoNames; ++k) {
    if (std::strncmp(name, kInfoNameTable[k].name, kNameSize) == 0) return kInfoNameTable[k].id;
  }
  return fallback;
}

// Prints the entries up to the first without a name. Returns the code of the last read, 0 when
// nothing was read.
int print_list(SolverModel *model, const InfoReportEntry *list, int count, ReportLines *lines) {
  int rc = 0;
  for (int k = 0; k < count && list[k].name[0] != '\0'; ++k) {
    const InfoReportEntry &e = list[k];
    const ValueKind kind = kind_of_name(e.name);
    if (kind == ValueKind::kNone) continue;
    const CheckedFormat f = checked_or_default(e.format, kind);
    char value[kPieceSize];
    char label[kPieceSize];
    rc = print_value(model, e, kind, id_of_name(e.name, e.id), f, value);
    std::snprintf(label, sizeof label, f.label, e.label);
    lines->append(label, value);
  }
  return rc;
}

// The parameter report: every listed parameter the table knows, as "name, " and "value, ",
// without the last comma. Returns the code of the last read.
int print_parameters(SolverModel *model, ReportLines *lines) {
  int rc = 0;
  for (int id : kParamReportIds) {
    const ParamIndex &index = *model->env->params;
    const ParamDescriptor *p = nullptr;
    for (int k = 0; k < index.list_count && !p; ++k) {
      if (index.list[k].id == id) p = &index.list[k];
    }
    if (!p) continue;
    char value[kPieceSize];
    char label[kPieceSize];
    if (p->size == 8) {
      double d = 0.0;
      rc = model_get_double_param(model, id, &d);
      std::snprintf(value, sizeof value, "%g, ", d);
    } else {
      int32_t i = 0;
      rc = model_get_int_param(model, id, &i);
      std::snprintf(value, sizeof value, "%d, ", i);
    }
    if (rc != 0) continue;
    std::snprintf(label, sizeof label, "%s, ", p->name);
    lines->append(label, value);
  }
  lines->cut_last_commas();
  return rc;
}

// ---- List files -------------------------------------------------------------------------

struct FileEntry {
  char label[kLabelSize + 1];
  char format[kFormatSize + 1];
  char name[kNameSize + 1];
};

// Reads one line into `line` (its first kLineSize characters; the rest and the line end are
// dropped). False at the end of the file.
bool read_line(std::FILE *file, char (&line)[kLineSize + 1]) {
  int c = std::fgetc(file);
  if (c == EOF) return false;
  size_t n = 0;
  for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
    if (n < kLineSize) line[n++] = static_cast<char>(c);
  }
  line[n] = '\0';
  return true;
}

void copy_token(char *to, const char *token, size_t room) {
  std::snprintf(to, room, "%s", token ? token : "");
}

// Splits a list-file line into `entry`. Returns 0, or 2015 for a fourth token.
int parse_line(char *line, FileEntry *entry) {
  char *save = nullptr;
  const char *label = str_tok(line, kTokenDelimiters, &save);
  const char *format = label ? str_tok(nullptr, kTokenDelimiters, &save) : nullptr;
  const char *name = format ? str_tok(nullptr, kTokenDelimiters, &save) : nullptr;
  if (name && str_tok(nullptr, kTokenDelimiters, &save)) return ZKERR_INTERNAL_ERROR;
  copy_token(entry->label, label, sizeof entry->label);
  copy_token(entry->format, format, sizeof entry->format);
  copy_token(entry->name, name, sizeof entry->name);
  return 0;
}

// Reads the list file into `entries` (kNumInfoNames + 1 of them, zeroed), one line each.
int read_list(std::FILE *file, FileEntry *entries) {
  char line[kLineSize + 1];
  for (int k = 0; k <= kNumInfoNames && read_line(file, line); ++k) {
    ZK_CALL(parse_line(line, &entries[k]));
  }
  return 0;
}

int print_list_file(SolverModel *model, const char *path, ReportLines *lines) {
  std::FILE *file = std::fopen(path, "r");
  if (!file) return ZKERR_CANNOT_OPEN_FILE;
  constexpr int kEntries = kNumInfoNames + 1;
  FileEntry *entries = nullptr;
  void *block = nullptr;
  if (mem_new_block(&block, kEntries, sizeof(FileEntry), MemInit::kZeroed) != 0) {
    std::fclose(file);
    return ZKERR_OUT_OF_MEMORY;
  }
  entries = static_cast<FileEntry *>(block);
  int rc = read_list(file, entries);
  std::fclose(file);
  if (rc == 0) {
    InfoReportEntry list[kEntries];
    for (int k = 0; k < kEntries; ++k)
      list[k] = {0, entries[k].name, entries[k].label, entries[k].format, ""};
    rc = print_list(model, list, kEntries, lines);
  }
  std::free(entries);
  return rc;
}

}  // namespace

extern "C" ZK_API int ZKgetFormattedInfo(SolverModel *model, const char *list_file, char *labels,
                                         char *values, int report) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !labels || !values) return ZKERR_NULL_POINTER;
    ReportLines lines(labels, values);
    if (list_file) return print_list_file(model, list_file, &lines);
    if (report == kParamReport) return print_parameters(model, &lines);
    const InfoReportEntry *list = info_report_list(report);
    if (!list) return ZKERR_PARAMETER_OUT_OF_RANGE;
    return print_list(model, list, std::numeric_limits<int>::max(), &lines);
  });
}
