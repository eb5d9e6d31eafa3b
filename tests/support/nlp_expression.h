// Expressions written as C++ that turn into instruction-list code: x(j), constants and the
// usual operators build the postfix words of a row; the constants go to the numbers table of
// the CodeModel the expression is written for (nlp_fixture.h). Used to state nonlinear test
// models the way their formulas read.
#ifndef TESTS_SUPPORT_NLP_EXPRESSION_H
#define TESTS_SUPPORT_NLP_EXPRESSION_H

#include <utility>
#include <vector>

#include "tests/support/nlp_fixture.h"
#include "zunka.h"

class NlpExpr {
 public:
  NlpExpr() = default;
  const std::vector<int> &words() const { return words_; }

  static NlpExpr var(int j) { return NlpExpr({EP_PUSH_VAR, j}); }
  static NlpExpr number(CodeModel *model, double v) {
    model->numbers.push_back(v);
    return NlpExpr({EP_PUSH_NUM, static_cast<int>(model->numbers.size()) - 1});
  }
  static NlpExpr apply(const NlpExpr &a, const NlpExpr &b, int opcode) {
    NlpExpr e = a;
    e.words_.insert(e.words_.end(), b.words_.begin(), b.words_.end());
    e.words_.push_back(opcode);
    return e;
  }
  static NlpExpr apply(const NlpExpr &a, int opcode) {
    NlpExpr e = a;
    e.words_.push_back(opcode);
    return e;
  }

 private:
  explicit NlpExpr(std::vector<int> words) : words_(std::move(words)) {}
  std::vector<int> words_;
};

// Builds the rows of one CodeModel: numbers written as c(v) go to its table.
class NlpWriter {
 public:
  explicit NlpWriter(CodeModel *model) : model_(model) {}
  NlpExpr x(int j) const { return NlpExpr::var(j); }
  NlpExpr c(double v) const { return NlpExpr::number(model_, v); }

 private:
  CodeModel *model_;
};

inline NlpExpr operator+(const NlpExpr &a, const NlpExpr &b) {
  return NlpExpr::apply(a, b, EP_PLUS);
}
inline NlpExpr operator-(const NlpExpr &a, const NlpExpr &b) {
  return NlpExpr::apply(a, b, EP_MINUS);
}
inline NlpExpr operator*(const NlpExpr &a, const NlpExpr &b) {
  return NlpExpr::apply(a, b, EP_MULTIPLY);
}
inline NlpExpr operator/(const NlpExpr &a, const NlpExpr &b) {
  return NlpExpr::apply(a, b, EP_DIVIDE);
}
inline NlpExpr operator-(const NlpExpr &a) {
  return NlpExpr::apply(a, EP_NEGATE);
}
inline NlpExpr pow(const NlpExpr &a, const NlpExpr &b) {
  return NlpExpr::apply(a, b, EP_POWER);
}
inline NlpExpr sq(const NlpExpr &a) {
  return a * a;
}
inline NlpExpr exp(const NlpExpr &a) {
  return NlpExpr::apply(a, EP_EXP);
}
inline NlpExpr ln(const NlpExpr &a) {
  return NlpExpr::apply(a, EP_LN);
}
inline NlpExpr sin(const NlpExpr &a) {
  return NlpExpr::apply(a, EP_SIN);
}
inline NlpExpr sqrt(const NlpExpr &a) {
  return NlpExpr::apply(a, EP_SQRT);
}

#endif
