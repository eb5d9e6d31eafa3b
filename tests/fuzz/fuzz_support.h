// What the fuzz targets share: the input read as a stream of choices, scratch files, and the
// model checks whose failure is a finding.
#ifndef TESTS_FUZZ_FUZZ_SUPPORT_H
#define TESTS_FUZZ_FUZZ_SUPPORT_H

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "model/solver_model.h"
#include "zunka.h"

namespace fuzz {

// Stops the run with the finding's text; libFuzzer keeps the input that led here.
[[noreturn]] inline void finding(const std::string &what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

// The input as choices; once it is used up every choice is 0.
class Choices {
 public:
  Choices(const uint8_t *data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A number in 0..n-1.
  int below(int n) { return n <= 0 ? 0 : byte() % n; }
  // An index for a range of n: mostly inside it, sometimes just outside or far off.
  int index(int n) {
    static const int kOutside[] = {-1, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()};
    const uint8_t b = byte();
    if (b < 232 || n <= 0) return n > 0 ? b % n : (b % 2 ? 0 : -1);
    if (b < 240) return n;
    return kOutside[b % 3];
  }
  // A count: small mostly, sometimes negative or huge.
  int count() {
    const uint8_t b = byte();
    if (b < 248) return b % 5;
    return b % 2 ? -1 : std::numeric_limits<int>::max();
  }
  // A value: ordinary numbers mostly, the model's extremes sometimes.
  double value() {
    static const double kValues[] = {0.0,
                                     1.0,
                                     -1.0,
                                     0.5,
                                     2.0,
                                     -3.0,
                                     10.0,
                                     1e-9,
                                     1e20,
                                     1e30,
                                     -1e30,
                                     1e31,
                                     -1e31,
                                     1e300,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::denorm_min()};
    return kValues[below(static_cast<int>(sizeof kValues / sizeof kValues[0]))];
  }
  char letter(const char *letters) {
    const int n = static_cast<int>(std::char_traits<char>::length(letters));
    return letters[below(n)];
  }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t at_ = 0;
};

// A file named by a path the library's readers and writers open: a file in memory will not do, as
// the writers replace a file through a temporary file beside it. It lives on the memory file
// system where there is one, since the writers flush every file they write to the disk.
class ScratchFile {
 public:
  ScratchFile(const uint8_t *data, size_t size, const char *suffix = "") {
    path_ = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path_ += std::string("/zk_fuzz_XXXXXX") + suffix;
    const int fd = mkstemps(path_.data(), static_cast<int>(std::strlen(suffix)));
    if (fd < 0) finding("the scratch file could not be made");
    const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
    if (close(fd) != 0 || !written) finding("the scratch file could not be written");
  }
  ScratchFile() : ScratchFile(nullptr, 0) {}
  ~ScratchFile() { std::remove(path_.c_str()); }
  ScratchFile(const ScratchFile &) = delete;
  ScratchFile &operator=(const ScratchFile &) = delete;
  const char *path() const { return path_.c_str(); }
  std::string text() const {
    std::string out;
    std::FILE *file = std::fopen(path_.c_str(), "rb");
    if (!file) return out;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) out.append(block, got);
    std::fclose(file);
    return out;
  }

 private:
  std::string path_;
};

// The storage invariants of the model's column-wise matrix and the answers of its queries:
// an empty text when they hold, else what is broken.
inline std::string broken_invariant(SolverModel *model) {
  const int n = model->num_cols, m = model->num_rows;
  if (n < 0 || m < 0) return "negative dimensions";
  int64_t entries = 0;
  if (n > 0 && (!model->col_begin || !model->col_len)) return "columns without a matrix";
  for (int j = 0; j < n; ++j) {
    if (model->col_len[j] < 0) return "negative column length " + std::to_string(j);
    if (model->col_begin[j] + model->col_len[j] > model->col_begin[j + 1])
      return "column overlaps the next " + std::to_string(j);
    for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
      if (model->a_rows[k] < 0 || model->a_rows[k] >= m)
        return "entry outside the rows in column " + std::to_string(j);
    entries += model->col_len[j];
  }
  if (entries != model->num_nz) return "entry count differs from num_nz";
  if (n > 0 && model->col_begin[n] > model->nz_storage) return "matrix beyond its storage";
  int qn = 0, qm = 0, cones = 0, nz = 0, qc = 0, cone_nz = 0;
  const int rc = ZKgetDimensions(model, &qn, &qm, &cones, &nz, &qc, &cone_nz, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
  if (rc == ZKERR_INFO_NOT_AVAILABLE && n == 0 && m == 0) return {};  // a model without data
  if (rc != 0) return "dimensions refused: " + std::to_string(rc);
  if (qn != n || qm != m || nz != model->num_nz) return "dimensions differ from the record";
  return {};
}

inline void check_invariants(SolverModel *model, const char *after) {
  const std::string broken = broken_invariant(model);
  if (!broken.empty()) finding(std::string(after) + ": " + broken);
}

// One environment for the whole run (its creation is the costly part); models come and go.
inline SolverEnv *environment() {
  static SolverEnv *env = [] {
    int error = 0;
    SolverEnv *e = ZKcreateEnv(&error, nullptr);
    if (!e) finding("no environment");
    return e;
  }();
  return env;
}

// Why a file did not read: the reader's line and its text, then the file.
inline std::string read_failure(SolverModel *model, int rc, const ScratchFile &file) {
  int line = 0;
  char text[ZK_FILE_ERROR_TEXT_SIZE] = "";
  ZKgetFileError(model, &line, text);
  return "a written model does not read back: " + std::to_string(rc) + " at line " +
         std::to_string(line) + " \"" + text + "\"\n" + file.text();
}

// A text reader that refuses a token keeps the number of a line of the text: a finding when the
// line it keeps lies outside the text (of `size` bytes; one more line counts an open end).
inline void check_refused_token_line(SolverModel *model, const uint8_t *text, size_t size) {
  int line = 0;
  char line_text[ZK_FILE_ERROR_TEXT_SIZE] = "";
  ZKgetFileError(model, &line, line_text);
  size_t lines = 1;
  for (size_t k = 0; k < size; ++k) lines += text[k] == '\n';
  if (line < 1 || static_cast<size_t>(line) > lines + 1)
    finding("a refused token kept line " + std::to_string(line) + " of a text of " +
            std::to_string(lines) + " lines");
}

inline SolverModel *new_model() {
  int error = 0;
  SolverModel *model = ZKcreateModel(environment(), &error);
  if (!model) finding("no model");
  return model;
}

}  // namespace fuzz

#endif
