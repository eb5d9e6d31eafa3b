// A readable form of instruction code for the tests of code writers: numbers by value, variables
// as x<j>, + - * / ^ for the arithmetic operators and the opcode names without "EP_" for the
// others, operand words in parentheses; words separated by blanks.
#ifndef TESTS_SUPPORT_CODE_TEXT_H
#define TESTS_SUPPORT_CODE_TEXT_H

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "zunka.h"

inline std::string code_text(const NlpCode *code, const int32_t *words, int32_t begin,
                             int32_t end) {
  std::ostringstream text;
  text.precision(12);
  for (int32_t at = begin; at < end; ++at) {
    if (at > begin) text << ' ';
    const int32_t op = words[at];
    const OpcodeInfo *info = loadnlp_opcode_info(op);
    if (op == EP_PUSH_NUM && at + 1 < end) {
      bool ok = false;
      text << loadnlp_number_value(code, words[++at], &ok);
      continue;
    }
    if (op == EP_PUSH_VAR && at + 1 < end) {
      text << 'x' << words[++at];
      continue;
    }
    switch (op) {
      case EP_PLUS:
        text << '+';
        continue;
      case EP_MINUS:
        text << '-';
        continue;
      case EP_MULTIPLY:
        text << '*';
        continue;
      case EP_DIVIDE:
        text << '/';
        continue;
      case EP_POWER:
        text << '^';
        continue;
      default:
        break;
    }
    if (!info) {
      text << (op == EP_NO_OP ? "NO_OP" : std::to_string(op));
      continue;
    }
    text << (info->name + 3);
    const int32_t operands = info->inline_words == InlineWords::kOne   ? 1
                             : info->inline_words == InlineWords::kTwo ? 2
                             : info->inline_words == InlineWords::kCountedList && at + 1 < end
                                 ? 1 + words[at + 1]
                                 : 0;
    for (int32_t k = 0; k < operands && at + 1 < end; ++k) text << (k ? "," : "(") << words[++at];
    if (operands > 0) text << ')';
  }
  return text.str();
}

// The opposite: words from such a text, where a number becomes a new entry of `numbers` (its
// index counted from `base`), #w is the raw word w, @k pushes the special number code k, s<k> the
// string k, and a name with operands in parentheses writes them as its operand words.
inline std::vector<int> parse_code(const std::string &text, std::vector<double> *numbers,
                                   int base = 0) {
  std::vector<int> words;
  std::istringstream in(text);
  for (std::string token; in >> token;) {
    const char c = token[0];
    if (token == "+" || token == "-" || token == "*" || token == "/" || token == "^") {
      words.push_back(c == '+'   ? EP_PLUS
                      : c == '-' ? EP_MINUS
                      : c == '*' ? EP_MULTIPLY
                      : c == '/' ? EP_DIVIDE
                                 : EP_POWER);
    } else if (c == 'x' || c == 's') {
      words.insert(words.end(),
                   {c == 'x' ? EP_PUSH_VAR : EP_PUSH_STR, std::atoi(token.c_str() + 1)});
    } else if (c == '#') {
      words.push_back(std::atoi(token.c_str() + 1));
    } else if (c == '@') {
      words.insert(words.end(), {EP_PUSH_NUM, std::atoi(token.c_str() + 1)});
    } else if ((c >= '0' && c <= '9') || c == '.' || (c == '-' && token.size() > 1)) {
      words.insert(words.end(), {EP_PUSH_NUM, base + static_cast<int>(numbers->size())});
      numbers->push_back(std::strtod(token.c_str(), nullptr));
    } else {
      const std::string name = "EP_" + token.substr(0, token.find('('));
      int op = -1;
      for (int w = kFirstOpcode; w <= kLastOpcode && op < 0; ++w)
        if (name == loadnlp_opcode_info(w)->name) op = w;
      words.push_back(op);
      for (size_t at = token.find('('); at != std::string::npos; at = token.find(',', at + 1))
        words.push_back(std::atoi(token.c_str() + at + 1));
    }
  }
  return words;
}

// Row `row` of the model's list `program`.
inline std::string row_text(const SolverModel *model, int program, int32_t row) {
  const InstructionList *list = model->nlp_code->lists[program];
  return code_text(model->nlp_code, list->code, list->row_begin[row], list->row_end[row]);
}

#endif
