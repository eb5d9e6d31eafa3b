// The structure pass over one instruction row: it checks the row's syntax and splits the row's
// expression into a constant, an affine part (a coefficient per variable) and a nonlinear part
// (the variables it depends on in a nonlinear way).
//
// Each stack slot holds a constant, a chain of terms (variable, coefficient, inner flag) and an
// opaque mark. Operators that are affine in their operands (EP_PLUS, EP_MINUS, EP_NEGATE,
// EP_POSATE, EP_PERCENT, EP_SUM, EP_AVG, products and quotients by a constant, the power 1, an
// EP_IF with a constant condition, the table operations with constant keys) combine the chains;
// an operator that is not affine in a variable-dependent operand marks every term of its
// operands inner (nonlinear), leaves the constant 0 and makes the slot opaque, and the opcode is
// noted as used. Operators on constants fold: arithmetic, comparisons and logic, the elementary
// functions and the aggregates are computed as the interpreter computes them; an operator whose
// value cannot be computed here (the distribution and finance functions, EP_USER, EP_RAND, a
// domain fault) leaves an opaque constant, which makes the row nonlinear. So the row's
// expression is exactly constant + sum(coef * x) + g(x), where g is the opaque part, and a row
// without g is affine.
//
// A division by a constant below 5e-15 has no value at any point: it is counted as a fault of
// its slot. Operators pass their operands' faults on, except that an EP_IF with a constant
// condition keeps only those of the branch it takes, so a guarded division such as
// @IF(A #GT# 0, X / A, 0) with A = 0 is no fault. A row whose result holds a fault is refused.
#ifndef NLP_STRUCTURE_PASS_H
#define NLP_STRUCTURE_PASS_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct NlpCode;

// A curved term of a row: the words [begin, end) and the factor the row applies to it.
struct HessianPiece {
  int32_t begin;
  int32_t end;
  double weight;
};

// What the pass found in one row. Each variable appears once, either among the linear terms
// (non-zero coefficient) or among the nonlinear ones (with its coefficient in the affine part,
// which may be 0).
struct RowAnalysis {
  double constant = 0.0;
  bool nonlinear = false;
  bool uses_stoc_param = false;
  std::vector<int32_t> lin_vars;
  std::vector<double> lin_coefs;
  std::vector<int32_t> nl_vars;
  std::vector<double> nl_coefs;
  // With the Hessian pattern recorded: the pairs of variables (first >= second) that the row's
  // second derivatives may couple, each once, ascending.
  std::vector<std::pair<int32_t, int32_t>> hessian_pairs;
  // With the Hessian pattern recorded: the row's second derivatives are the sum of weight times
  // those of each piece, a range [begin, end) of the row's words that computes one curved term
  // on its own (the operands of a non-affine operator with the operator), so that a wide sum of
  // narrow terms costs its terms, not its width squared. A row whose terms cannot be told apart
  // is one piece over all its words; an affine row has none.
  std::vector<HessianPiece> hessian_pieces;
  // With the row in more than one piece: the pairs each piece couples, each once, ascending,
  // piece k's at [piece_pair_start[k], piece_pair_start[k + 1]) (empty for a row of one piece).
  std::vector<std::pair<int32_t, int32_t>> piece_pairs;
  std::vector<int32_t> piece_pair_start;
  // The pattern would have passed the limit of a pass that gives it up quietly: the row's pairs
  // and pieces are then empty, the rest of the analysis stands.
  bool pattern_past_limit = false;
};

class StructurePass {
 public:
  // The pass reads the code's number, string and variable tables. With `record_stoc_refs` it
  // enters every EP_PUSH_SVAR operand position in the code's stochastic-parameter reference
  // table, and the pushed value is the table's value of that parameter (0 for a new one).
  StructurePass(NlpCode *code, bool record_stoc_refs);

  // Analyses words [begin, end) of `words`; `program` (0 objective, 1 constraints) and the
  // positions are what a stochastic reference records. Returns 0; 2001 (the Hessian pattern
  // recorded would pass its limit); 2019 (the row divides by a constant zero); 2067 (a word that is
  // no opcode, a missing or bad operand, a stack underflow, not exactly one value left); 2058 (the
  // value is a string or a mixture); 2060 (a string pushed before the string values are built);
  // 2001. May throw std::bad_alloc.
  int run(int program, const int32_t *words, int32_t begin, int32_t end, RowAnalysis *out);

  // The opcodes met in a nonlinear way by the runs so far, each once, in the order met.
  const std::vector<int32_t> &used_opcodes() const { return used_opcodes_; }

  // Makes the following runs record the Hessian pattern: a product of two variable-dependent
  // factors couples every variable of one with every variable of the other, any other operator
  // that is not affine couples every pair of its operands' variables, and affine operators pass
  // the pairs of their operands on. So a sum of one-variable terms is diagonal, x y is the pair
  // (x, y), and exp(x y) + z^2 couples x and y with each other and themselves, and z with itself.
  // The runs also split the row into its curved pieces. A row that couples more than
  // `max_pairs` pairs (before a pair met twice is counted once) is refused with 2001 before its
  // pairs are listed: a dense row over thousands of variables would take gigabytes. With
  // `refuse_past_limit` false such a row is analysed all the same, without its pattern
  // (RowAnalysis::pattern_past_limit).
  void record_hessian_pattern(int64_t max_pairs = INT64_MAX, bool refuse_past_limit = true) {
    record_pattern_ = true;
    max_pattern_pairs_ = max_pairs;
    refuse_past_limit_ = refuse_past_limit;
  }

 private:
  struct Term {
    int32_t var;
    int32_t next;
    double coef;
    bool inner;
  };
  struct Slot {
    double value;
    int32_t head;
    int32_t tail;
    int32_t kind;  // operand kind: 0 number, 1 string, -1 an illegal mixture
    bool opaque;
    int32_t block_head = -1;  // the slot's Hessian blocks (recording the pattern only)
    int32_t block_tail = -1;
    // The slot's curved pieces (recording the pattern only), or kPiecePending: the operator
    // being run makes the whole slot one piece.
    int32_t piece_head = -1;
    int32_t piece_tail = -1;
    int32_t chain_length = 0;  // terms in the chain, a variable counted once per term
    // The faults of this slot and of every slot below it: kept as a running sum, so that an
    // operator over many operands settles its result's faults at once.
    int32_t faults_through = 0;
  };
  // Pairs of a Hessian pattern: every pair of [first, first_end) of pattern_vars_ (a clique,
  // second < 0) or every pair of one of them and one of [second, second_end).
  struct Block {
    int32_t first, first_end;
    int32_t second, second_end;
    int32_t next;
  };
  // The piece's Hessian blocks are blocks_ first_block .. last_block along their links (none
  // for first_block < 0): a chain only grows at its tail, so the run keeps them as they were.
  struct Piece {
    HessianPiece range;
    int32_t next;
    int32_t first_block;
    int32_t last_block;
  };
  static constexpr int32_t kPiecePending = -2;

  int step(int program, const int32_t *words, int32_t end, int32_t *pc);
  int push_operand_words(int32_t op, const int32_t *words, int32_t end, int32_t *pc);
  int push_number(int32_t operand);
  int push_variable(int32_t operand);
  int push_string(int32_t operand);
  int push_stoc_param(int program, int32_t position, int32_t operand);
  void push_constant(double value, int32_t kind);
  void keep_result(int32_t base);
  int32_t faults_below(int32_t index) const;
  int32_t own_faults(int32_t index) const;
  int apply_fixed(int32_t op, int operands);
  int apply_counted(int32_t op, int32_t n);
  int apply_sumprod(int32_t length, int32_t vectors);
  int apply_table(int32_t op, int32_t length, int32_t flag);

  bool is_constant(const Slot &s) const { return s.head < 0 && !s.opaque; }
  void add_into(Slot *a, Slot *b, double sign);
  void scale(Slot *s, double factor);
  void multiply_into(Slot *a, Slot *b);
  void make_nonlinear(int32_t op, int32_t base, int32_t count);
  void mark_nonlinear(Slot *r, int32_t op);
  void mark_inner(Slot *r, int32_t op);
  int32_t copy_variables(const Slot &s);
  void add_block(Slot *s, int32_t first, int32_t second);
  void add_block_pairs(const Block &k, std::vector<std::pair<int32_t, int32_t>> *pairs) const;
  int collect_pattern(const Slot &s, RowAnalysis *out);
  void collect_piece_pairs(const Slot &s, RowAnalysis *out) const;
  void note_slot_begins(size_t before, int32_t pc);
  void close_pending_piece(int32_t end);
  void join_pieces(Slot *a, const Slot &b);
  void clear_pieces(Slot *s) { s->piece_head = s->piece_tail = -1; }
  void make_one_piece(Slot *s) { s->piece_head = s->piece_tail = kPiecePending; }
  void join_small_pieces(Slot *s);
  void collect_pieces(const Slot &s, int32_t begin, int32_t end, RowAnalysis *out);
  void make_unknown(int32_t base, int32_t count);
  void note_opcode(int32_t op);
  void collect(RowAnalysis *out);

  NlpCode *code_;
  bool record_stoc_refs_;
  bool uses_stoc_param_ = false;
  std::vector<Term> terms_;
  std::vector<Slot> slots_;
  std::vector<double> fold_args_;
  std::vector<double> acc_;
  std::vector<int8_t> seen_;
  std::vector<int32_t> touched_;
  std::vector<int32_t> used_opcodes_;
  int32_t fault_change_ = 0;  // faults the running operator added (or dropped, when negative)
  bool record_pattern_ = false;
  int64_t max_pattern_pairs_ = INT64_MAX;
  bool refuse_past_limit_ = true;
  std::vector<Block> blocks_;
  std::vector<int32_t> pattern_vars_;
  std::vector<int8_t> in_block_;
  std::vector<Piece> pieces_;
  // Per slot of the stack, the word its value's computation begins at (-1 for the later slots of
  // a vector push, which begin inside another push's words); entries past the top are stale.
  std::vector<int32_t> slot_begin_;
  bool pieces_split_ = true;  // every piece so far is a range of its own
};

#endif
