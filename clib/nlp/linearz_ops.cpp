// Linearization of single operators (see linearz_ops.h). Each routine states its rows as lists
// of tokens; the tables in the comments read "expression, type" with the expression compared
// with 0.
#include "nlp/linearz_ops.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// One word group of a row: a variable push, a number push (special code or table index), an
// operator, or the code of an operand.
struct Token {
  enum Kind : uint8_t { kVar, kNumber, kOp, kOperand } kind;
  int32_t value;
};
Token V(int32_t j) {
  return {Token::kVar, j};
}
Token O(int32_t opcode) {
  return {Token::kOp, opcode};
}
Token X(int32_t operand) {
  return {Token::kOperand, operand};
}
const Token kM{Token::kNumber, kNumBigM};
const Token kD{Token::kNumber, kNumDelta};
const Token kOne{Token::kNumber, kNumOne};
const Token kPlus = O(EP_PLUS), kMinus = O(EP_MINUS), kTimes = O(EP_MULTIPLY);

// The code range of an operand.
struct Range {
  int32_t begin, end;
};

// The words of a range that are not blank, instruction by instruction.
template <typename F>
void for_each_instruction(const InstructionList *list, Range r, F &&f) {
  for (int32_t at = r.begin; at < r.end; at += linearz_instruction_words(list->code, at, r.end))
    if (list->code[at] != EP_NO_OP) f(at);
}

int32_t instruction_count(const InstructionList *list, Range r) {
  int32_t n = 0;
  for_each_instruction(list, r, [&](int32_t) { ++n; });
  return n;
}

// The first instruction of a range that is not blank, -1 for none.
int32_t first_instruction(const InstructionList *list, Range r) {
  int32_t first = -1;
  for_each_instruction(list, r, [&](int32_t at) {
    if (first < 0) first = at;
  });
  return first;
}

int32_t last_instruction(const InstructionList *list, Range r) {
  int32_t last = -1;
  for_each_instruction(list, r, [&](int32_t at) { last = at; });
  return last;
}

bool pushes_a_variable(const InstructionList *list, Range r) {
  bool found = false;
  for_each_instruction(list, r, [&](int32_t at) { found |= list->code[at] == EP_PUSH_VAR; });
  return found;
}

// The variable a range pushes when it is exactly one EP_PUSH_VAR (blanks aside), else -1.
int32_t single_variable(const InstructionList *list, Range r) {
  const int32_t at = first_instruction(list, r);
  if (at < 0 || list->code[at] != EP_PUSH_VAR || instruction_count(list, r) != 1) return -1;
  return list->code[at + 1];
}

// The number operand a range pushes when it is exactly one EP_PUSH_NUM, else false.
bool single_number(const InstructionList *list, Range r, int32_t *operand) {
  const int32_t at = first_instruction(list, r);
  if (at < 0 || list->code[at] != EP_PUSH_NUM || instruction_count(list, r) != 1) return false;
  *operand = list->code[at + 1];
  return true;
}

// The counts an operator linearization puts back when it fails.
struct Saved {
  int32_t vars, aux, integers, numbers, numbers_added, rows, rows_closed, code_len;
};

class Linearization {
 public:
  explicit Linearization(const OperatorSite &site)
      : site_(site),
        code_(site.model->nlp_code),
        holder_(code_->lists[site.list]),
        cons_(code_->lists[1]) {
    const NlpVarTable &v = code_->vars;
    saved_ = {v.count,
              v.num_aux,
              v.n_intvar,
              code_->numbers.count,
              code_->numbers.count_added,
              cons_->num_rows,
              cons_->rows_closed,
              cons_->code_len};
  }

  int32_t top() const { return *site_.top; }
  // The code of slot `slot`, up to the next slot's start, or to `at` for the top one.
  Range operand(int32_t slot) const {
    return {site_.slots->start[slot], slot == top() ? site_.at : site_.slots->start[slot + 1]};
  }
  const InstructionList *holder() const { return holder_; }
  const NlpVarTable &vars() const { return code_->vars; }
  double number(int32_t operand) const {
    return linearz_table_number(&code_->numbers, code_->constants, operand);
  }
  double big_m() const { return code_->constants[0]; }

  int add(char type, double lower, double upper, int32_t *j) {
    return linearz_add_variable(&code_->vars, lower, upper, type, j);
  }
  int binary(int32_t *j) { return add('B', 0, 1, j); }

  // Appends one row; X(k) copies the code of operands_[k].
  int row(const std::vector<Token> &tokens, char type) {
    for (const Token &t : tokens) {
      switch (t.kind) {
        case Token::kVar:
          ZK_CALL(linearz_push_op(cons_, EP_PUSH_VAR, t.value));
          break;
        case Token::kNumber:
          ZK_CALL(linearz_push_op(cons_, EP_PUSH_NUM, t.value));
          break;
        case Token::kOp:
          ZK_CALL(linearz_push_op(cons_, t.value, 0));
          break;
        case Token::kOperand:
          ZK_CALL(copy(operands_[static_cast<size_t>(t.value)]));
          break;
      }
    }
    return linearz_end_row(cons_, type);
  }
  void set_operands(std::vector<Range> operands) { operands_ = std::move(operands); }

  // The application from `start` through `last` becomes EP_PUSH_VAR y.
  void replace(int32_t start, int32_t last, int32_t y) {
    holder_->code[start] = EP_PUSH_VAR;
    holder_->code[start + 1] = y;
    linearz_blank_code(holder_, start + 2, last + 1);
  }
  // Or a sum of two variables.
  void replace_by_sum(int32_t start, int32_t last, int32_t y1, int32_t y2) {
    const int32_t words[] = {EP_PUSH_VAR, y1, EP_PUSH_VAR, y2, EP_PLUS};
    std::copy(words, words + 5, holder_->code + start);
    linearz_blank_code(holder_, start + 5, last + 1);
  }

  // Puts the tables and the constraint list back after a failure and passes the error on.
  int fail(int rc) {
    NlpVarTable &v = code_->vars;
    v.count = saved_.vars;
    v.num_aux = saved_.aux;
    v.n_intvar = saved_.integers;
    code_->numbers.count = saved_.numbers;
    code_->numbers.count_added = saved_.numbers_added;
    cons_->num_rows = saved_.rows;
    cons_->rows_closed = saved_.rows_closed;
    cons_->code_len = saved_.code_len;
    cons_->row_begin[cons_->num_rows] = cons_->code_len;
    return rc;
  }
  NumberTable *numbers() { return &code_->numbers; }
  const OperatorSite &site() const { return site_; }

 private:
  int copy(Range r) {
    for (int32_t at = r.begin; at < r.end;) {
      // Read afresh: the holder may be the constraint list, whose code moves as it grows.
      const int32_t words = linearz_instruction_words(holder_->code, at, r.end);
      if (holder_->code[at] != EP_NO_OP) ZK_CALL(linearz_copy_code(holder_, cons_, at, at + words));
      at += words;
    }
    return 0;
  }

  OperatorSite site_;
  NlpCode *code_;
  InstructionList *holder_;
  InstructionList *cons_;
  Saved saved_;
  std::vector<Range> operands_;
};

// Runs `body` and puts everything back when it fails.
template <typename F>
int transact(Linearization &lin, F &&body) {
  const int rc = body();
  return rc ? lin.fail(rc) : 0;
}

int abs_rows(Linearization &lin) {
  const double m = lin.big_m();
  int32_t p = 0, n = 0, y = 0, z = 0;
  ZK_CALL(lin.add('C', 0, m, &p));
  ZK_CALL(lin.add('C', 0, m, &n));
  ZK_CALL(lin.add('C', 0, m, &y));
  ZK_CALL(lin.binary(&z));
  lin.set_operands({lin.operand(lin.top())});
  ZK_CALL(lin.row({V(y), V(p), kMinus, V(n), kMinus}, 'E'));           // y = p + n
  ZK_CALL(lin.row({V(p), kM, V(z), kTimes, kMinus}, 'L'));             // p <= M z
  ZK_CALL(lin.row({V(n), kM, kMinus, kM, V(z), kTimes, kPlus}, 'L'));  // n <= M (1 - z)
  ZK_CALL(lin.row({X(0), V(p), kMinus, V(n), kPlus}, 'E'));            // x = p - n
  lin.replace(lin.operand(lin.top()).begin, lin.site().at, y);
  return 0;
}

int min_max_rows(Linearization &lin, bool is_min, int32_t count) {
  const double m = lin.big_m();
  int32_t y = 0;
  ZK_CALL(lin.add('C', -m, m, &y));
  const int32_t lowest = lin.top() - count + 1;
  std::vector<Token> sum;
  for (int32_t slot = lin.top(); slot >= lowest; --slot) {
    int32_t z = 0;
    ZK_CALL(lin.binary(&z));
    sum.push_back(V(z));
    if (sum.size() > 1) sum.push_back(kPlus);
    lin.set_operands({lin.operand(slot)});
    // y <= x_i for a minimum (y >= x_i for a maximum), and y = x_i where z_i is 0.
    ZK_CALL(lin.row({V(y), X(0), kMinus}, is_min ? 'L' : 'G'));
    if (is_min) {
      ZK_CALL(lin.row({V(y), kM, V(z), kTimes, kPlus, X(0), kMinus}, 'G'));
    } else {
      ZK_CALL(lin.row({V(y), kM, V(z), kTimes, kMinus, X(0), kMinus}, 'L'));
    }
  }
  // Exactly one z_i is 0.
  int32_t others = 0;
  ZK_CALL(linearz_add_number(lin.numbers(), count - 1, &others));
  sum.push_back({Token::kNumber, others});
  sum.push_back(kMinus);
  ZK_CALL(lin.row(sum, 'E'));
  lin.replace(lin.operand(lowest).begin, lin.site().at + 1, y);
  *lin.site().top = lowest;
  return 0;
}

int floor_rows(Linearization &lin) {
  const double m = lin.big_m();
  int32_t y = 0, b1 = 0, b2 = 0;
  ZK_CALL(lin.add('I', -m, m, &y));
  ZK_CALL(lin.binary(&b1));
  ZK_CALL(lin.binary(&b2));
  lin.set_operands({lin.operand(lin.top())});
  // y is the integer within 1 - d of x between 0 and x: b1 = 0 gives 0 <= y <= x, b2 = 0 gives
  // x <= y <= 0.
  ZK_CALL(lin.row({V(b1), V(b2), kPlus, kOne, kMinus}, 'E'));
  ZK_CALL(lin.row({V(y), X(0), kMinus, kOne, kPlus, kD, kMinus}, 'G'));
  ZK_CALL(lin.row({V(y), X(0), kMinus, kOne, kMinus, kD, kPlus}, 'L'));
  ZK_CALL(lin.row({V(y), kM, V(b1), kTimes, kPlus}, 'G'));
  ZK_CALL(lin.row({V(y), X(0), kMinus, kM, V(b1), kTimes, kMinus}, 'L'));
  ZK_CALL(lin.row({V(y), kM, V(b2), kTimes, kMinus}, 'L'));
  ZK_CALL(lin.row({V(y), X(0), kMinus, kM, V(b2), kTimes, kPlus}, 'G'));
  lin.replace(lin.operand(lin.top()).begin, lin.site().at, y);
  return 0;
}

int sign_rows(Linearization &lin) {
  const double m = lin.big_m();
  int32_t b1 = 0, b2 = 0, b3 = 0, w = 0, u = 0, v = 0;
  ZK_CALL(lin.binary(&b1));
  ZK_CALL(lin.binary(&b2));
  ZK_CALL(lin.binary(&b3));
  ZK_CALL(lin.add('C', -1, 1, &w));
  ZK_CALL(lin.add('C', 0, m, &u));
  ZK_CALL(lin.add('C', 0, m, &v));
  lin.set_operands({lin.operand(lin.top())});
  // x = v - u; b1 marks x <= -d, b2 x >= d, b3 x = 0; w = b2 - b1.
  ZK_CALL(lin.row({X(0), V(u), kPlus, V(v), kMinus}, 'E'));
  ZK_CALL(lin.row({V(b2), V(b1), kMinus, V(w), kMinus}, 'E'));
  ZK_CALL(lin.row({V(b1), V(b2), kPlus, V(b3), kPlus, kOne, kMinus}, 'E'));
  ZK_CALL(lin.row({V(u), kD, V(b1), kTimes, kMinus}, 'G'));
  ZK_CALL(lin.row({V(u), kM, V(b1), kTimes, kMinus}, 'L'));
  ZK_CALL(lin.row({V(v), kD, V(b2), kTimes, kMinus}, 'G'));
  ZK_CALL(lin.row({V(v), kM, V(b2), kTimes, kMinus}, 'L'));
  lin.replace(lin.operand(lin.top()).begin, lin.site().at, w);
  return 0;
}

bool is_binary(const NlpVarTable &vars, int32_t j) {
  return j >= 0 && j < vars.count && vars.types[j] == 'B';
}

int binary_product_rows(Linearization &lin, Range a, Range b) {
  const InstructionList *list = lin.holder();
  const NlpVarTable &vars = lin.vars();
  const int32_t za = single_variable(list, a), zb = single_variable(list, b);
  const bool a_binary = is_binary(vars, za), b_binary = is_binary(vars, zb);
  const Range x = a_binary ? b : a;
  const int32_t z = a_binary ? za : zb;
  const double m = lin.big_m();
  int32_t y = 0;
  if (a_binary && b_binary) {
    ZK_CALL(lin.binary(&y));
  } else {
    const int32_t xv = single_variable(list, x);
    double lower = -m, upper = m;
    if (xv >= 0) {
      lower = std::min(0.0, std::max(vars.lower[xv], -m));
      upper = std::max(0.0, std::min(vars.upper[xv], m));
    }
    ZK_CALL(lin.add('C', lower, upper, &y));
  }
  lin.set_operands({x});
  // y = x where z is 1, y = 0 where z is 0.
  ZK_CALL(lin.row({V(y), X(0), kMinus, kM, V(z), kTimes, kPlus, kM, kMinus}, 'L'));
  ZK_CALL(lin.row({V(y), X(0), kMinus, kM, V(z), kTimes, kMinus, kM, kPlus}, 'G'));
  ZK_CALL(lin.row({V(y), kM, V(z), kTimes, kMinus}, 'L'));
  ZK_CALL(lin.row({V(y), kM, V(z), kTimes, kPlus}, 'G'));
  lin.replace(a.begin, lin.site().at, y);
  return 0;
}

}  // namespace

int linearz_lin_abs(const OperatorSite &site) {
  Linearization lin(site);
  return transact(lin, [&] { return abs_rows(lin); });
}

int linearz_lin_min_max(const OperatorSite &site, int is_min) {
  const int32_t count = site.model->nlp_code->lists[site.list]->code[site.at + 1];
  if (count < 1 || count > *site.top + 1) return 0;
  Linearization lin(site);
  return transact(lin, [&] { return min_max_rows(lin, is_min != 0, count); });
}

int linearz_lin_floor(const OperatorSite &site) {
  Linearization lin(site);
  return transact(lin, [&] { return floor_rows(lin); });
}

int linearz_lin_sign(const OperatorSite &site) {
  Linearization lin(site);
  return transact(lin, [&] { return sign_rows(lin); });
}

int linearz_lin_binary_product(const OperatorSite &site) {
  if (*site.top < 1) return 0;
  Linearization lin(site);
  const InstructionList *list = lin.holder();
  const Range a = lin.operand(lin.top() - 1), b = lin.operand(lin.top());
  int32_t operand = 0;
  if (single_number(list, a, &operand) || single_number(list, b, &operand)) return 0;
  if (!pushes_a_variable(list, a) || !pushes_a_variable(list, b)) return 0;
  if (!is_binary(lin.vars(), single_variable(list, a)) &&
      !is_binary(lin.vars(), single_variable(list, b)))
    return 0;
  return transact(lin, [&] { return binary_product_rows(lin, a, b); });
}

int linearz_lin_binary_power(const OperatorSite &site) {
  if (*site.top < 1) return 0;
  Linearization lin(site);
  const Range base = lin.operand(lin.top() - 1), exponent = lin.operand(lin.top());
  const int32_t z = single_variable(lin.holder(), base);
  int32_t operand = 0;
  if (!is_binary(lin.vars(), z) || !single_number(lin.holder(), exponent, &operand)) return 0;
  if (!(lin.number(operand) > 0)) return 0;
  lin.replace(base.begin, site.at, z);
  return 0;
}

namespace {

// A relation imposed on a product x y: 'E' (x y = 0), 'L' (x y <= 0), 'G' (x y >= 0), or 0.
int complementarity_rows(Linearization &lin, char relation, int32_t x, int32_t y) {
  const double m = lin.big_m();
  int32_t t = 0, b1 = 0, b2 = 0;
  ZK_CALL(lin.add('C', -m, m, &t));
  ZK_CALL(lin.binary(&b1));
  ZK_CALL(lin.binary(&b2));
  // b1 = 0 and b2 = 0 each force one half of the relation; one of them holds.
  const Token X1 = V(x), Y1 = V(y);
  ZK_CALL(lin.row({X1, kM, V(b1), kTimes, kMinus}, 'L'));
  if (relation == 'E') {
    ZK_CALL(lin.row({X1, kM, V(b1), kTimes, kPlus}, 'G'));
    ZK_CALL(lin.row({Y1, kM, V(b2), kTimes, kMinus}, 'L'));
    ZK_CALL(lin.row({Y1, kM, V(b2), kTimes, kPlus}, 'G'));
  } else if (relation == 'L') {
    ZK_CALL(lin.row({Y1, kM, V(b1), kTimes, kPlus}, 'G'));
    ZK_CALL(lin.row({Y1, kM, V(b2), kTimes, kMinus}, 'L'));
    ZK_CALL(lin.row({X1, kM, V(b2), kTimes, kPlus}, 'G'));
  } else {
    ZK_CALL(lin.row({Y1, kM, V(b1), kTimes, kMinus}, 'L'));
    ZK_CALL(lin.row({X1, kM, V(b2), kTimes, kPlus}, 'G'));
    ZK_CALL(lin.row({Y1, kM, V(b2), kTimes, kPlus}, 'G'));
  }
  ZK_CALL(lin.row({V(b1), V(b2), kPlus, kOne, kMinus}, 'E'));
  lin.replace(lin.operand(lin.top() - 1).begin, lin.site().at, t);
  return 0;
}

// Uses of variable w as EP_PUSH_VAR in every row of both lists.
int32_t variable_uses(const NlpCode *code, int32_t w) {
  int32_t uses = 0;
  for (const InstructionList *list : code->lists)
    for (int32_t i = 0; i < list->num_rows; ++i)
      for_each_instruction(list, {list->row_begin[i], list->row_end[i]}, [&](int32_t at) {
        uses += list->code[at] == EP_PUSH_VAR && list->code[at + 1] == w;
      });
  return uses;
}

// The relation of x y = sign * w for a variable w that only this row uses: 'E' for w fixed at 0;
// with w in [0, infinity), 'G' for x y = w and 'L' for x y = -w; 0 otherwise (the row would
// then tie x y to w's bounds, which a sign relation does not state).
char slack_relation(const NlpCode *code, int32_t w, int sign) {
  const NlpVarTable &v = code->vars;
  if (w < 0 || w >= v.count || variable_uses(code, w) != 1) return 0;
  if (v.lower[w] == 0 && v.upper[w] == 0) return 'E';
  if (v.lower[w] != 0 || v.upper[w] < 1e30) return 0;
  return sign > 0 ? 'G' : 'L';
}

// The relation a row of the forms below states for the product at `product`:
//   x y *                          the row's own type
//   x y * 0 + (or -)               the row's own type
//   x y * 0 - NEGATE w +     = 0   x y = w
//   x y * 0 - NEGATE NEGATE w +   x y = -w
//   0 x y * - NEGATE w +     = 0   x y = -w
char row_relation(Linearization &lin, int32_t product) {
  const OperatorSite &site = lin.site();
  const InstructionList *list = lin.holder();
  std::vector<int32_t> at;
  for_each_instruction(list, {list->row_begin[site.row], list->row_end[site.row]},
                       [&](int32_t p) { at.push_back(p); });
  const auto op = [&](size_t k) { return k < at.size() ? list->code[at[k]] : -1; };
  const auto zero = [&](size_t k) {
    return op(k) == EP_PUSH_NUM && lin.number(list->code[at[k] + 1]) == 0.0;
  };
  const auto var = [&](size_t k) { return op(k) == EP_PUSH_VAR ? list->code[at[k] + 1] : -1; };
  const size_t p = static_cast<size_t>(std::find(at.begin(), at.end(), product) - at.begin());
  const char type = list->row_type[site.row];
  if (p == 2) {
    if (at.size() == 3 || (at.size() == 5 && zero(3) && (op(4) == EP_PLUS || op(4) == EP_MINUS)))
      return type == 'E' || type == 'L' || type == 'G' ? type : 0;
    if (type != 'E' || !zero(3) || op(4) != EP_MINUS || op(5) != EP_NEGATE) return 0;
    if (at.size() == 8 && var(6) >= 0 && op(7) == EP_PLUS)
      return slack_relation(lin.site().model->nlp_code, var(6), 1);
    if (at.size() == 9 && op(6) == EP_NEGATE && var(7) >= 0 && op(8) == EP_PLUS)
      return slack_relation(lin.site().model->nlp_code, var(7), -1);
    return 0;
  }
  if (p == 3 && type == 'E' && zero(0) && at.size() == 8 && op(4) == EP_MINUS &&
      op(5) == EP_NEGATE && var(6) >= 0 && op(7) == EP_PLUS)
    return slack_relation(lin.site().model->nlp_code, var(6), -1);
  return 0;
}

}  // namespace

int linearz_lin_complementarity(const OperatorSite &site) {
  if (site.list != 1 || *site.top < 1) return 0;
  Linearization lin(site);
  const int32_t x = single_variable(lin.holder(), lin.operand(lin.top() - 1));
  const int32_t y = single_variable(lin.holder(), lin.operand(lin.top()));
  if (x < 0 || y < 0) return 0;
  const char relation = row_relation(lin, site.at);
  if (relation == 0) return 0;
  return transact(lin, [&] { return complementarity_rows(lin, relation, x, y); });
}

int linearz_order_factor_chain(const OperatorSite &site) {
  if (*site.top < 1) return 0;
  InstructionList *list = site.model->nlp_code->lists[site.list];
  const NlpVarTable &vars = site.model->nlp_code->vars;
  int32_t *code = list->code;
  const auto two_word_push = [&](int32_t at) {
    return code[at] == EP_PUSH_VAR || code[at] == EP_PUSH_NUM;
  };
  const int32_t a = site.slots->start[*site.top - 1], b = site.slots->start[*site.top];
  if (b - a != 2 || site.at - b != 2 || !two_word_push(a) || !two_word_push(b)) return 0;
  // The chain: both operands, then each push that is directly followed by EP_MULTIPLY.
  std::vector<int32_t> factors = {a, b};
  const int32_t end = list->row_end[site.row];
  for (int32_t at = site.at + 1; at + 2 < end && two_word_push(at) && code[at + 2] == EP_MULTIPLY;
       at += 3)
    factors.push_back(at);
  if (factors.size() < 3) return 0;
  // Variables first, binary ones last among them, then numbers; products commute. A chain
  // without a binary variable has nothing to linearize and keeps its order.
  using Push = std::pair<int32_t, int32_t>;
  const auto rank = [&](const Push &push) {
    if (push.first == EP_PUSH_NUM) return 2;
    return is_binary(vars, push.second) ? 1 : 0;
  };
  std::vector<Push> pushes;
  for (int32_t at : factors) pushes.push_back({code[at], code[at + 1]});
  if (std::none_of(pushes.begin(), pushes.end(), [&](const Push &p) { return rank(p) == 1; }))
    return 0;
  std::stable_sort(pushes.begin(), pushes.end(),
                   [&](const Push &l, const Push &r) { return rank(l) < rank(r); });
  for (size_t k = 0; k < factors.size(); ++k) {
    code[factors[k]] = pushes[k].first;
    code[factors[k] + 1] = pushes[k].second;
  }
  site.slots->second[*site.top - 1] = code[a] == EP_PUSH_VAR;
  site.slots->second[*site.top] = code[b] == EP_PUSH_VAR;
  return 0;
}

namespace {

// Conjunction and disjunction read their operands as the interpreter does: true when positive.
// b_k = 1 forces operand k to at least d, b_k = 0 to at most 0; z combines the two.
int and_or_rows(Linearization &lin, bool conjunction) {
  int32_t b[2] = {}, z = 0;
  for (int32_t &v : b) ZK_CALL(lin.binary(&v));
  ZK_CALL(lin.binary(&z));
  const Range x1 = lin.operand(lin.top() - 1), x2 = lin.operand(lin.top());
  lin.set_operands({x1, x2});
  for (int k = 0; k < 2; ++k) {
    ZK_CALL(
        lin.row({X(k), kD, V(b[k]), kTimes, kMinus, kM, kPlus, kM, V(b[k]), kTimes, kMinus}, 'G'));
    ZK_CALL(lin.row({X(k), kM, V(b[k]), kTimes, kMinus}, 'L'));
  }
  if (conjunction) {
    ZK_CALL(lin.row({V(b[0]), V(b[1]), kPlus, V(z), kMinus, kOne, kMinus}, 'L'));
  } else {
    ZK_CALL(lin.row({V(b[0]), V(b[1]), kPlus, V(z), kMinus}, 'G'));
  }
  ZK_CALL(lin.row({V(b[0]), V(z), kMinus}, conjunction ? 'G' : 'L'));
  ZK_CALL(lin.row({V(b[1]), V(z), kMinus}, conjunction ? 'G' : 'L'));
  lin.replace(x1.begin, lin.site().at, z);
  --*lin.site().top;
  return 0;
}

int not_rows(Linearization &lin) {
  int32_t b1 = 0, b2 = 0, z = 0, b3 = 0;
  ZK_CALL(lin.binary(&b1));
  ZK_CALL(lin.binary(&b2));
  ZK_CALL(lin.binary(&z));
  ZK_CALL(lin.binary(&b3));
  lin.set_operands({lin.operand(lin.top())});
  // z = 1 forces |x| <= d; z = 0 makes b1 (x <= -d) or b2 (x >= d) 1.
  ZK_CALL(lin.row(
      {X(0), kD, V(b1), kTimes, kPlus, kD, V(z), kTimes, kMinus, kM, V(b2), kTimes, kMinus}, 'L'));
  ZK_CALL(lin.row(
      {X(0), kD, V(b2), kTimes, kMinus, kD, V(z), kTimes, kPlus, kM, V(b1), kTimes, kPlus}, 'G'));
  ZK_CALL(lin.row({V(b1), V(b2), kPlus, V(b3), kMinus}, 'E'));
  ZK_CALL(lin.row({V(z), V(b3), kPlus, kOne, kMinus}, 'E'));
  lin.replace(lin.operand(lin.top()).begin, lin.site().at, z);
  return 0;
}

int compare_rows(Linearization &lin, int32_t opcode) {
  int32_t b = 0, a = 0;
  ZK_CALL(lin.binary(&b));
  ZK_CALL(lin.binary(&a));
  const Range x1 = lin.operand(lin.top() - 1);
  lin.set_operands({x1, lin.operand(lin.top())});
  // a = 1 forces x1 <= x2, b = 1 forces x2 <= x1, each by d where the comparison is strict on
  // that side.
  std::vector<Token> first = {X(0), X(1), kMinus, kM, V(b), kTimes, kMinus};
  std::vector<Token> second = {X(1), X(0), kMinus, kM, V(a), kTimes, kMinus};
  if (opcode == EP_GTOREQ || opcode == EP_LTHAN) first.insert(first.end(), {kD, kPlus});
  if (opcode == EP_LTOREQ || opcode == EP_GTHAN) second.insert(second.end(), {kD, kPlus});
  ZK_CALL(lin.row(first, 'L'));
  ZK_CALL(lin.row(second, 'L'));
  ZK_CALL(lin.row({V(a), V(b), kPlus, kOne, kMinus}, 'E'));
  lin.replace(x1.begin, lin.site().at, opcode == EP_LTHAN || opcode == EP_LTOREQ ? a : b);
  --*lin.site().top;
  return 0;
}

int equal_rows(Linearization &lin, int32_t opcode) {
  int32_t u1 = 0, u2 = 0, t = 0, e = 0;
  ZK_CALL(lin.binary(&u1));
  ZK_CALL(lin.binary(&u2));
  ZK_CALL(lin.binary(&t));
  ZK_CALL(lin.binary(&e));
  const Range x1 = lin.operand(lin.top() - 1);
  lin.set_operands({x1, lin.operand(lin.top())});
  // e = 1 forces |x1 - x2| <= d; t = 1 - e makes u1 (x2 >= x1 + d) or u2 (x2 <= x1 - d) 1.
  ZK_CALL(lin.row(
      {X(1), X(0), kMinus, kD, V(u1), V(e), kMinus, kTimes, kMinus, kM, V(u2), kTimes, kPlus},
      'G'));
  ZK_CALL(lin.row(
      {X(1), X(0), kMinus, kD, V(u2), V(e), kMinus, kTimes, kPlus, kM, V(u1), kTimes, kMinus},
      'L'));
  ZK_CALL(lin.row({V(u1), V(u2), kPlus, V(t), kMinus}, 'E'));
  ZK_CALL(lin.row({V(t), V(e), kPlus, kOne, kMinus}, 'E'));
  lin.replace(x1.begin, lin.site().at, opcode == EP_EQUAL ? e : t);
  --*lin.site().top;
  return 0;
}

// A condition that is already 0 or 1: a comparison or logical operator last, or a binary
// variable.
bool boolean_condition(const Linearization &lin, Range c) {
  const int32_t last = last_instruction(lin.holder(), c);
  const int32_t op = last >= 0 ? lin.holder()->code[last] : -1;
  return (op >= EP_EQUAL && op <= EP_OR) || is_binary(lin.vars(), single_variable(lin.holder(), c));
}

bool pushes_infinity(const Linearization &lin, Range r) {
  int32_t operand = 0;
  return single_number(lin.holder(), r, &operand) && operand == kNumInfinity;
}

// Rows of y = a where `on` is 1 (on = z or its complement), y = 0 where it is 0.
int branch_rows(Linearization &lin, int k, int32_t y, int32_t on, int32_t off, Range a) {
  if (pushes_infinity(lin, a)) return lin.row({V(y), X(k), V(on), kTimes, kMinus}, 'E');
  ZK_CALL(lin.row({V(y), X(k), kMinus, kM, V(off), kTimes, kPlus}, 'G'));
  ZK_CALL(lin.row({V(y), X(k), kMinus, kM, V(off), kTimes, kMinus}, 'L'));
  ZK_CALL(lin.row({V(y), kM, V(on), kTimes, kMinus}, 'L'));
  return lin.row({V(y), kM, V(on), kTimes, kPlus}, 'G');
}

int if_rows(Linearization &lin) {
  const double m = lin.big_m();
  int32_t s1 = 0, s2 = 0, z = 0, zc = 0, y1 = 0, y2 = 0;
  ZK_CALL(lin.binary(&s1));
  ZK_CALL(lin.binary(&s2));
  ZK_CALL(lin.binary(&z));
  ZK_CALL(lin.binary(&zc));
  ZK_CALL(lin.add('C', -m, m, &y1));
  ZK_CALL(lin.add('C', -m, m, &y2));
  const int32_t f = lin.top();
  const Range c = lin.operand(f - 2), a1 = lin.operand(f - 1), a2 = lin.operand(f);
  lin.set_operands({c, a1, a2});
  // z = 1: the condition is false (|c| <= d), y2 = a2 and y1 = 0; z = 0: s1 (c >= d) or s2
  // (c <= -d) is 1, y1 = a1 and y2 = 0.
  ZK_CALL(branch_rows(lin, 1, y1, zc, z, a1));
  ZK_CALL(branch_rows(lin, 2, y2, z, zc, a2));
  const Token k = boolean_condition(lin, c) ? kOne : kM;
  ZK_CALL(lin.row({X(0), kD, V(s1), V(z), kMinus, kTimes, kMinus, k, V(s2), kTimes, kPlus}, 'G'));
  ZK_CALL(lin.row({X(0), kD, V(s2), V(z), kMinus, kTimes, kPlus, k, V(s1), kTimes, kMinus}, 'L'));
  ZK_CALL(lin.row({V(s1), V(s2), kPlus, V(zc), kMinus}, 'E'));
  ZK_CALL(lin.row({V(z), V(zc), kPlus, kOne, kMinus}, 'E'));
  lin.replace_by_sum(c.begin, lin.site().at, y1, y2);
  *lin.site().top = f - 2;
  return 0;
}

}  // namespace

int linearz_lin_and_or(const OperatorSite &site, int conjunction) {
  if (*site.top < 1) return 0;
  Linearization lin(site);
  return transact(lin, [&] { return and_or_rows(lin, conjunction != 0); });
}

int linearz_lin_not(const OperatorSite &site) {
  Linearization lin(site);
  return transact(lin, [&] { return not_rows(lin); });
}

int linearz_lin_compare(const OperatorSite &site) {
  if (*site.top < 1) return 0;
  Linearization lin(site);
  const int32_t opcode = lin.holder()->code[site.at];
  return transact(lin, [&] { return compare_rows(lin, opcode); });
}

int linearz_lin_equal(const OperatorSite &site) {
  if (*site.top < 1) return 0;
  Linearization lin(site);
  const int32_t opcode = lin.holder()->code[site.at];
  return transact(lin, [&] { return equal_rows(lin, opcode); });
}

int linearz_lin_if(const OperatorSite &site) {
  if (*site.top < 2) return 0;
  Linearization lin(site);
  return transact(lin, [&] { return if_rows(lin); });
}
