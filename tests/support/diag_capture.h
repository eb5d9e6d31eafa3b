// Collects the library's diagnostic texts for the length of a test, so that tests stay silent and
// can check the texts.
#ifndef TESTS_SUPPORT_DIAG_CAPTURE_H
#define TESTS_SUPPORT_DIAG_CAPTURE_H

#include <string>

#include "core/diag_output.h"

class DiagCapture {
 public:
  DiagCapture() { diag_set_sink(append, &text_); }
  ~DiagCapture() { diag_set_sink(nullptr, nullptr); }
  DiagCapture(const DiagCapture &) = delete;
  DiagCapture &operator=(const DiagCapture &) = delete;

  const std::string &text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  static void append(const char *text, void *user_data) {
    static_cast<std::string *>(user_data)->append(text);
  }
  std::string text_;
};

#endif
