// Instruction lists assembled by hand for the tests of the two expression evaluators, with the
// operand layouts of the compiler (engine/language/ilist.h).
#ifndef TESTS_ENGINE_EXECUTOR_INSTRUCTION_LIST_H
#define TESTS_ENGINE_EXECUTOR_INSTRUCTION_LIST_H

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/language/ilist.h"

// An instruction list under construction, with the operand layouts of the compiler.
struct List {
  std::vector<int32_t> w;

  List &op(int32_t code) {
    w.push_back(code);
    return *this;
  }
  List &op(int32_t code, int32_t operand) {
    w.push_back(code);
    w.push_back(operand);
    return *this;
  }
  List &num(double v) {
    int32_t words[2];
    std::memcpy(words, &v, sizeof v);
    w.insert(w.end(), {kOpPushN, words[0], words[1]});
    return *this;
  }
  List &nums(std::initializer_list<double> values) {
    for (double v : values) num(v);
    return *this;
  }
  List &str(const std::string &s) {
    w.push_back(kOpPushStr);
    w.push_back(static_cast<int32_t>(s.size()));
    std::vector<int32_t> packed((s.size() + 3) / 4, 0);
    std::memcpy(packed.data(), s.data(), s.size());
    w.insert(w.end(), packed.begin(), packed.end());
    return *this;
  }
  int32_t next() const { return static_cast<int32_t>(w.size()) + 1; }
};

#endif
