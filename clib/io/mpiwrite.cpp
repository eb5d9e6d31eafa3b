// ZKwriteMPIFile: the instruction lists a model holds, with its bounds, start values, types and
// names, as an instruction-list (MPI) file that ZKreadMPIFile reads back. The lists are written
// as they are now, so a model whose lists were linearized at loading is written with its
// auxiliary columns and rows. Numbers are formatted without the C locale.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "io/mpiread.h"
#include "io/mpiwrite.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "model/stoc_names.h"
#include "platform/atomic_file.h"
#include "zunka.h"

namespace {

constexpr int kFixedNameWidth = 12;
constexpr size_t kLongestNameWidth = 256;
// The reader keeps lines of at most this many characters. A line whose laid-out form (indent,
// padded names and numbers) is longer goes as its bare tokens with single blanks, which is never
// longer than the line the reader took it from.
constexpr size_t kLongestReadLine = 255;

// printf's "%.<precision>g" as the "C" locale writes it.
std::string general_text(double value, int precision) {
  char text[64];
  auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
  return std::string(text, result.ptr);
}

// The shortest text the reader takes for the value written with six significant digits: fixed
// or scientific, whichever is shorter, with the exponent's sign and leading zeros and a
// fraction's leading zero left out. No longer than any text that reads as the value.
std::string tight_general(double value) {
  double rounded = value;
  const std::string six = general_text(value, 6);
  std::from_chars(six.data(), six.data() + six.size(), rounded);
  std::string best;
  for (auto format : {std::chars_format::fixed, std::chars_format::scientific}) {
    char text[400];
    auto result = std::to_chars(text, text + sizeof text, rounded, format);
    std::string candidate(text, result.ptr);
    const size_t e = candidate.find('e');
    if (e != std::string::npos) {
      size_t digits = e + 1;
      const bool negative = digits < candidate.size() && candidate[digits] == '-';
      if (digits < candidate.size() && (candidate[digits] == '+' || negative)) ++digits;
      size_t first = digits;
      while (first + 1 < candidate.size() && candidate[first] == '0') ++first;
      candidate = candidate.substr(0, e + 1) + (negative ? "-" : "") + candidate.substr(first);
    }
    const size_t zero = candidate[0] == '-' ? 1 : 0;
    if (candidate.compare(zero, 2, "0.") == 0) candidate.erase(zero, 1);
    if (best.empty() || candidate.size() < best.size()) best = candidate;
  }
  return best;
}

// printf into a string.
template <typename... Args>
std::string formatted(const char *format, Args... args) {
  const int size = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<size_t>(std::max(size, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

// The tokens with single blanks between them.
std::string tight_line(std::initializer_list<std::string> tokens) {
  std::string text;
  for (const std::string &token : tokens) text += (text.empty() ? "" : " ") + token;
  return text;
}

// "%<width>g" with printf's default precision of six digits.
std::string padded_general(double value, int width) {
  std::string text = general_text(value, 6);
  if (text.size() < static_cast<size_t>(width))
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

// A name of the model, or null when it has no names of the kind.
const char *name_in(const char *text, const int32_t *offsets, int32_t count, int32_t i) {
  return text && offsets && i < count ? text + offsets[i] : nullptr;
}

class MpiWriter {
 public:
  MpiWriter(SolverModel *model, std::FILE *file, const char *row_types)
      : model_(model), code_(model->nlp_code), file_(file), row_types_(row_types) {}
  int write(const char *path);

 private:
  const char *column_name(int32_t j) const {
    return use_names_ ? name_in(model_->varname_text, model_->varname_offsets, model_->num_cols, j)
                      : nullptr;
  }
  const char *row_name(int32_t i) const {
    return use_names_ ? name_in(model_->conname_text, model_->conname_offsets, model_->num_rows, i)
                      : nullptr;
  }
  std::string stoc_name(int32_t k) const;
  void write_header(const char *path);
  int write_variables();
  void write_lists();
  void write_list(int program, int32_t row);
  int32_t write_instruction(int program, const int32_t *word);
  double number(int32_t operand) const;
  double start_value(int32_t j) const;
  std::string column_text(int32_t j) const;
  std::string string_text(int32_t k) const {
    return code_->strings.text + code_->strings.text_offset[k];
  }
  void put(const std::string &laid_out, const std::string &tight);

  SolverModel *model_;
  const NlpCode *code_;
  std::FILE *file_;
  const char *row_types_;  // the types to write in place of the lists' own, or null
  bool use_names_ = false;
  int width_ = kFixedNameWidth;
  int line_error_ = ZKERR_NO_ERROR;  // a line that no form fits into what the reader keeps
};

// A line in its laid-out form when the reader keeps it whole, else as its bare tokens; a line
// too long even so cannot read back and fails the write.
void MpiWriter::put(const std::string &laid_out, const std::string &tight) {
  std::string text = laid_out.size() <= kLongestReadLine ? laid_out : tight;
  // A bare line that starts with a name beginning with a comment mark would be read as a
  // comment: one blank keeps it a line of the model (the line it was read from had one).
  if (!text.empty() && std::strchr(kMpiCommentMarks, text[0])) text.insert(0, 1, ' ');
  if (text.size() > kLongestReadLine) line_error_ = ZKERR_NAME_TOO_LONG;
  std::fprintf(file_, "%s\n", text.c_str());
}

std::string MpiWriter::stoc_name(int32_t k) const {
  char name[kLongestNameWidth + 16];
  if (stoc_par_name(model_, k, name) != 0)
    std::snprintf(name, sizeof name, "SP%06d", static_cast<int>(k));
  return name;
}

// The title: the model's own, else the file name of the path up to its first ".".
void MpiWriter::write_header(const char *path) {
  std::string title;
  if (model_->title && model_->title[0]) {
    title = model_->title;
  } else {
    const char *slash = std::strrchr(path, '/');
    const char *back = std::strrchr(path, '\\');
    const char *file = std::max(slash ? slash + 1 : path, back ? back + 1 : path);
    title.assign(file, std::strcspn(file, "."));
  }
  put(formatted("BEGINMODEL   %-12s", title.c_str()), tight_line({"BEGINMODEL", title}));
  const InstructionList *objectives = code_->lists[0];
  const InstructionList *constraints = code_->lists[1];
  std::fprintf(file_, "! %8s %8d\n",
               "Number of Objective Functions: ", objectives ? objectives->num_rows : 0);
  std::fprintf(file_, "! %8s %8d\n",
               "Number of Constraints        : ", constraints ? constraints->num_rows : 0);
  std::fprintf(file_, "! %8s %8d\n", "Number of Variables          : ", code_->vars.count);
  std::fprintf(file_, "VARIABLES\n");
}

std::string MpiWriter::column_text(int32_t j) const {
  const char *name = column_name(j);
  if (name) return name;
  char text[16];
  std::snprintf(text, sizeof text, "C%07d", static_cast<int>(j));
  return text;
}

int MpiWriter::write_variables() {
  use_names_ = model_->use_namedata != 0 &&
               name_in(model_->varname_text, model_->varname_offsets, model_->num_cols, 0);
  if (use_names_) {
    size_t widest = kFixedNameWidth;
    for (int32_t j = 0; j < model_->num_cols; ++j)
      widest = std::max(widest, std::strlen(column_name(j)));
    // A column name pads every variable line; one wider than the format's names is refused
    // before any variable is written.
    if (widest > kLongestNameWidth) return ZKERR_NAME_TOO_LONG;
    width_ = static_cast<int>(widest);
    std::fprintf(file_, "!  %-*s %20s %20s %20s %8s\n", width_, "Name", "Lower Bound",
                 "Initial Point", "Upper Bound", "Type");
  } else {
    std::fprintf(file_, "!%-12s %20s %20s %20s %8s\n", "Name", "Lower Bound", "Initial Point",
                 "Upper Bound", "Type");
  }
  if (!model_->lower || !model_->upper) return ZKERR_MPI_FILE_ERROR;
  for (int32_t j = 0; j < code_->vars.count; ++j) {
    const std::string name = column_text(j);
    const double start = start_value(j);
    const std::string type(1, model_->var_types ? model_->var_types[j] : 'C');
    put(formatted("   %-*s %s %s %s %8s", column_name(j) ? width_ : kFixedNameWidth, name.c_str(),
                  padded_general(model_->lower[j], 20).c_str(), padded_general(start, 20).c_str(),
                  padded_general(model_->upper[j], 20).c_str(), type.c_str()),
        tight_line({name, tight_general(model_->lower[j]), tight_general(start),
                    tight_general(model_->upper[j]), type}));
  }
  return line_error_;
}

// The start value the loader keeps with the variable, else the model's start point, else 0.
double MpiWriter::start_value(int32_t j) const {
  if (code_->vars.start) return code_->vars.start[j];
  return model_->start_point ? model_->start_point[j] : 0.0;
}

// The value of a number operand: a number-table entry or one of the special constants.
double MpiWriter::number(int32_t operand) const {
  bool ok = false;
  double value = loadnlp_number_value(code_, operand, &ok);
  return ok ? value : 0.0;
}

// Writes the instruction at `word` and returns the number of words it takes.
int32_t MpiWriter::write_instruction(int program, const int32_t *word) {
  const int32_t op = word[0];
  const char *name = mpi_opcode_name(op);
  if (!name) {
    // A word that is no opcode (a blank left by the editing routines).
    if (program == 0) std::fprintf(file_, "    %-12s\n", "");
    return 1;
  }
  const OpcodeInfo *info = loadnlp_opcode_info(op);
  switch (op) {
    case EP_PUSH_NUM:
      // Sixteen digits in an objective, twenty in a constraint.
      std::fprintf(file_, "    %-12s      %s \n", name,
                   general_text(number(word[1]), program == 0 ? 16 : 20).c_str());
      return 2;
    case EP_PUSH_VAR: {
      const std::string column = column_text(word[1]);
      put(formatted(column_name(word[1]) ? "    %-12s %s" : "    %-12s %-12s", name,
                    column.c_str()),
          tight_line({name, column}));
      return 2;
    }
    case EP_PUSH_STR:
    case EP_PUSH_SVAR: {
      const std::string operand = op == EP_PUSH_STR ? string_text(word[1]) : stoc_name(word[1]);
      put(formatted("    %-12s %s", name, operand.c_str()), tight_line({name, operand}));
      return 2;
    }
    default:
      break;
  }
  switch (info->inline_words) {
    case InlineWords::kOne:
      std::fprintf(file_, "    %-12s %12d\n", name, word[1]);
      return 2;
    case InlineWords::kTwo:
      std::fprintf(file_, "    %-12s %12d %12d\n", name, word[1], word[2]);
      return 3;
    case InlineWords::kCountedList:
      std::fprintf(file_, "    %-12s %12d\n", name, word[1]);
      for (int32_t k = 0; k < word[1]; ++k) {
        int32_t element = word[2 + k];
        if (op == EP_VPUSH_NUM)
          std::fprintf(file_, "      %s \n", general_text(number(element), 20).c_str());
        else if (op == EP_VPUSH_VAR)
          put(formatted(column_name(element) ? "  %s" : "  %-12s", column_text(element).c_str()),
              column_text(element));
        else
          put("    " + string_text(element), string_text(element));
      }
      return 2 + word[1];
    case InlineWords::kNone:
      break;
  }
  std::fprintf(file_, "    %-12s\n", name);
  return 1;
}

void MpiWriter::write_list(int program, int32_t row) {
  const InstructionList *list = code_->lists[program];
  for (int32_t at = list->row_begin[row]; at < list->row_end[row];)
    at += write_instruction(program, list->code + at);
}

void MpiWriter::write_lists() {
  std::fprintf(file_, "OBJECTIVES\n");
  const InstructionList *objectives = code_->lists[0];
  for (int32_t r = 0; objectives && r < objectives->num_rows; ++r) {
    std::fprintf(file_, "  OBJ%05d    %-10s\n", static_cast<int>(r),
                 objectives->row_type[r] == 'L' ? "MINIMIZE" : "MAXIMIZE");
    write_list(0, r);
  }
  std::fprintf(file_, "CONSTRAINTS\n");
  const InstructionList *constraints = code_->lists[1];
  for (int32_t i = 0; constraints && i < constraints->num_rows; ++i) {
    const bool replaced = row_types_ && i < model_->num_rows;
    const char type[2] = {replaced ? row_types_[i] : constraints->row_type[i], '\0'};
    const char *name = row_name(i);
    if (name) {
      put(formatted("  %s    %-10s", name, type), tight_line({name, type}));
    } else {
      char generated[16];
      std::snprintf(generated, sizeof generated, "R%07d", static_cast<int>(i));
      std::fprintf(file_, "  %-10s    %-10s\n", generated, type);
    }
    write_list(1, i);
  }
  std::fprintf(file_, "ENDMODEL\n");
}

int MpiWriter::write(const char *path) {
  write_header(path);
  int rc = write_variables();
  if (rc == ZKERR_NO_ERROR) write_lists();
  return rc != ZKERR_NO_ERROR ? rc : line_error_;
}

}  // namespace

int mpiwrite_model_file(SolverModel *model, const char *path) {
  return mpiwrite_model_file_with_row_types(model, path, nullptr);
}

int mpiwrite_model_file_with_row_types(SolverModel *model, const char *path,
                                       const char *row_types) {
  if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
  if (model->status == kModelStatusNoData || !model->instr_loaded || !model->nlp_code)
    return ZKERR_INFO_NOT_AVAILABLE;
  platform::AtomicFile file(path);
  if (!file.file()) return ZKERR_CANNOT_OPEN_FILE;
  int rc = MpiWriter(model, file.file(), row_types).write(path);
  // A model the format cannot hold leaves the file written up to the item refused.
  if (!file.commit() && rc == ZKERR_NO_ERROR) rc = ZKERR_CANNOT_OPEN_FILE;
  return rc;
}

extern "C" ZK_API int ZKwriteMPIFile(SolverModel *model, const char *path) {
  return zk_boundary([&]() -> int { return mpiwrite_model_file(model, path); });
}
