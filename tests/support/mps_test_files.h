// Helpers of the MPS reader and writer tests: the text of a written file, the public test files
// (unpacked when they are gzip files), a log routine that collects the lines, and an MpsModel
// read from a file that frees itself. Files are written into a zktest::TempFolder.
#ifndef TESTS_SUPPORT_MPS_TEST_FILES_H
#define TESTS_SUPPORT_MPS_TEST_FILES_H

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "io/mpsread.h"
#include "tests/support/temp_folder.h"

namespace mpstest {

// The whole content of the file at `path`, byte for byte ("" when it cannot be read).
inline std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A log routine that appends each line to the std::string `user` points to.
inline int append_log_line(void *, const char *text, void *user) {
  *static_cast<std::string *>(user) += text;
  return 0;
}

// The whole content of a fixture file under tests/fixtures/mps, unpacked when it ends in .gz.
inline std::string fixture_text(const std::string &relative) {
  std::string path = std::string(ZK_TEST_FIXTURE_DIR) + "/mps/" + relative;
  std::string text;
  gzFile in = gzopen(path.c_str(), "rb");  // reads plain files as they are
  if (!in) return text;
  char buffer[65536];
  int got = 0;
  while ((got = gzread(in, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
  gzclose(in);
  return text;
}

// A model read from a file; the read's result is `rc`.
struct ReadModel {
  MpsModel model;
  int rc;

  ReadModel(const std::string &path, int format, int objective_row = 0, int keep_n_rows = 0) {
    MpsReadOptions options;
    options.format = format;
    options.objective_row = objective_row;
    options.keep_n_rows = keep_n_rows;
    mpsmodel_init(&model);
    rc = mpsread_read_file(path.c_str(), &options, &model);
  }
  ReadModel(const std::string &path, const MpsReadOptions &options) {
    mpsmodel_init(&model);
    rc = mpsread_read_file(path.c_str(), &options, &model);
  }
  ~ReadModel() { mpsmodel_free(&model); }
  ReadModel(const ReadModel &) = delete;
  ReadModel &operator=(const ReadModel &) = delete;

  int col(const std::string &name) const {
    for (int j = 0; j < model.num_cols; ++j)
      if (name == model.col_names[j]) return j;
    return -1;
  }
  int row(const std::string &name) const {
    for (int i = 0; i < model.num_rows; ++i)
      if (name == model.row_names[i]) return i;
    return -1;
  }
  // The coefficient of column j in row i (0 when there is none).
  double coef(int i, int j) const {
    for (int k = model.col_begins[j]; k < model.col_begins[j] + model.col_lengths[j]; ++k)
      if (model.row_indices[k] == i) return model.values[k];
    return 0.0;
  }
  int count_types(char type) const {
    int n = 0;
    for (int j = 0; j < model.num_cols; ++j) n += model.col_types[j] == type;
    return n;
  }
};

}  // namespace mpstest

#endif
