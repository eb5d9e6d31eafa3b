// The text pieces of the C-source dump's records (c_dump.h): the file a record goes to, arrays
// with their line breaks and closing element, and the error check after each call.
#ifndef STOCHASTIC_C_DUMP_TEXT_H
#define STOCHASTIC_C_DUMP_TEXT_H

#include <cstdio>
#include <vector>

// The file of one record, opened with `mode`; the standard output when there is no name or the
// file cannot be opened (`opened` tells which). Standard output is never closed.
class DumpFile {
 public:
  DumpFile(const char *name, const char *mode)
      : file_(name ? std::fopen(name, mode) : nullptr), opened_(file_ != nullptr) {}
  ~DumpFile() {
    if (opened_) std::fclose(file_);
  }
  DumpFile(const DumpFile &) = delete;
  DumpFile &operator=(const DumpFile &) = delete;
  FILE *get() const { return opened_ ? file_ : stdout; }
  bool opened() const { return opened_; }

 private:
  FILE *file_;
  bool opened_;
};

// `count` items, a break "\n   " after every `per_line`-th (none for 0).
template <typename Item>
void dump_items(FILE *out, int count, int per_line, Item item) {
  for (int i = 0; i < count; ++i) {
    item(i);
    if (per_line > 0 && (i + 1) % per_line == 0) std::fputs("\n   ", out);
  }
}

// An array: its opening text, the items, and the closing element -1.
template <typename Item>
void dump_array(FILE *out, const char *open, int count, int per_line, Item item) {
  std::fputs(open, out);
  dump_items(out, count, per_line, item);
  std::fputs("  -1\n  };\n", out);
}

inline void dump_int_array(FILE *out, const char *open, const std::vector<int> &values,
                           int per_line, const char *format) {
  dump_array(out, open, static_cast<int>(values.size()), per_line, [&](int i) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::fprintf(out, format, values[static_cast<size_t>(i)]);
#pragma GCC diagnostic pop
  });
}

inline void dump_error_check(FILE *out) {
  std::fputs("\n  if (errorcode !=0) { fprintf(stdout,\"\\nError=%d\\n\",errorcode); exit(1);}\n",
             out);
}

#endif
