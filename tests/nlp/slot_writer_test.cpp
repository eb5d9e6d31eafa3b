// The slot term writer and the definition expansion: the code written for slots of signed
// product terms in each mode (merged repeats, plain factors, the polynomial rewrite, powers
// expanded over a temporary, operands replaced by existing temporaries), the term code rebuilt
// after a write, the expansion of nested definitions, and the refusals.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_slots.h"
#include "nlp/linearz_terms.h"
#include "nlp/linearz_write.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/test_heap.h"

namespace {

constexpr int kVars = 4;  // temporaries are numbered from here

struct SlotWriterTest : NlpModelFixture {
  void SetUp() override {
    NlpModelFixture::SetUp();
    CodeModel m;
    m.num_vars = kVars;
    m.lower = {-2, -1, 0.5, -3};
    m.upper = {3, 2, 4, 3};
    m.objective(parse_code("x0", &m.numbers));
    m.constraint('L', parse_code("x1", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
    ASSERT_EQ(linearz_make_term_model(4, 4, &terms), 0);
    ASSERT_EQ(linearz_make_temp_defs(kVars, &defs), 0);
  }
  void TearDown() override {
    linearz_free_term_model(&terms);
    loadnlp_free_instruction_list(&defs);
    NlpModelFixture::TearDown();
  }
  NlpCode *code() { return model->nlp_code; }

  // One factor: its instructions go to the working code, one entry each, then a factor end.
  void factor(const std::string &text) {
    std::vector<double> numbers;
    const std::vector<int> words = parse_code(text, &numbers, code()->numbers.count);
    for (double v : numbers) ASSERT_EQ(linearz_add_number(&code()->numbers, v, nullptr), 0);
    for (size_t at = 0; at < words.size();) {
      ASSERT_EQ(linearz_add_term_entry(&terms.code, terms.work.count), 0);
      const int32_t operand = at + 1 < words.size() ? words[at + 1] : 0;
      linearz_push_op_vector(&terms.work, words[at], operand);
      at += static_cast<size_t>(linearz_instruction_words(words.data(), static_cast<int32_t>(at),
                                                          static_cast<int32_t>(words.size())));
    }
    ASSERT_EQ(linearz_add_term_entry(&terms.code, kTermFactorEnd), 0);
  }

  // Slots separated by '|', terms by ';', factors by blanks ("[...]" one factor of several
  // instructions), a leading "-" making a term negative.
  void slots(const std::string &text) {
    linearz_reset_terms(&terms);
    terms.work.count = 0;
    std::istringstream in(text);
    for (std::string slot; std::getline(in, slot, '|');) {
      ASSERT_EQ(linearz_push_sum_slot(&terms, terms.terms.last + 1, 0, 0), 0);
      std::istringstream term_in(slot);
      for (std::string term; std::getline(term_in, term, ';');) {
        std::istringstream tokens(term);
        std::string token;
        tokens >> token;
        const bool minus = token == "-";
        if (minus) tokens >> token;
        ASSERT_EQ(linearz_add_term(&terms.terms, &terms.code, minus ? kTermSignMinus : 0), 0);
        do {
          if (token[0] == '[') {
            std::string rest = token.substr(1);
            while (rest.back() != ']' && tokens >> token) rest += " " + token;
            rest.pop_back();
            factor(rest);
          } else {
            factor(token);
          }
        } while (tokens >> token);
      }
    }
  }

  struct Written {
    int rc = -1;
    int changed = -1;
    std::string text;
  };
  Written write(const std::string &text, int32_t operands, int mode) {
    slots(text);
    const int32_t from = terms.work.count;
    SlotWriteContext context{&code()->numbers, code()->constants, &code()->vars, defs};
    Written w;
    std::optional<RefusingHeap> heap;
    if (refuse_at > 0) heap.emplace(refuse_at);
    w.rc = linearz_write_slot_terms(&terms, context, 0, operands, mode, &w.changed);
    heap.reset();
    w.text = code_text(code(), terms.work.words, from, terms.work.count);
    return w;
  }
  std::string row_text(const InstructionList *list, int32_t row) {
    return code_text(code(), list->code, list->row_begin[row], list->row_end[row]);
  }
  // Appends a definition row to the temporaries' list, numbered as the writer numbers them.
  int32_t define(const std::string &expression) {
    std::vector<double> numbers;
    std::vector<int> words = parse_code(expression, &numbers, code()->numbers.count);
    for (double v : numbers) EXPECT_EQ(linearz_add_number(&code()->numbers, v, nullptr), 0);
    const int32_t t = defs->rows_closed++;
    EXPECT_EQ(linearz_append_code(words.data(), defs, 0, static_cast<int32_t>(words.size())), 0);
    EXPECT_EQ(linearz_push_op(defs, EP_PUSH_VAR, t), 0);
    EXPECT_EQ(linearz_push_op(defs, EP_MINUS, 0), 0);
    EXPECT_EQ(linearz_end_row(defs, 'E'), 0);
    return t;
  }

  TermModel terms;
  InstructionList *defs = nullptr;
  int refuse_at = 0;
};

TEST_F(SlotWriterTest, WritesTheTermsOfEachModeAsPostfixCode) {
  struct Case {
    int mode;
    const char *slots;
    int32_t operands;
    const char *text;
    int changed;
  };
  const Case cases[] = {
      {kSlotWriteMerge, "x0 x0", 1, "x0 SQR", 0},
      {kSlotWritePlain, "x0 x0", 1, "x0 x0 *", 0},
      {kSlotWriteMerge, "x0 x0 x0 x1", 1, "x0 3 ^ x1 *", 0},
      {kSlotWriteMerge, "x0 x1 x0", 1, "x0 x1 * x0 *", 0},  // only neighbours merge
      {kSlotWriteMerge, "x0 ; - x1 ; x2", 1, "x0 x1 - x2 +", 0},
      {kSlotWriteMerge, "- x0 ; x1", 1, "x0 -1 * x1 +", 0},
      {kSlotWriteMerge, "x0 [x1 SQRT] 2", 1, "x0 x1 SQRT * 2 *", 0},
      {kSlotWriteMerge, "[x0 x0 *] x0", 1, "x0 x0 * x0 *", 0},  // an opaque factor stays
      {kSlotWriteMerge, "x0 ; x1 | - x2", 2, "x0 x1 + x2 -1 *", 0},
      {kSlotWriteMerge, "x3 | x0 x0 | x1", 2, "x0 SQR x1", 0},  // the top two slots only
      {kSlotWritePolynomial, "x0 x0 ; 2 x0", 1, "1 x0 1 + 2 ^ * 1 -", 1},
      {kSlotWritePolynomial, "x0 x0 ; 2 x0 ; x1", 1, "1 x0 1 + 2 ^ * 1 - x1 +", 1},
      {kSlotWritePolynomial, "x0 x0 ; x1", 1, "x0 x0 * x1 +", 0},  // one term: no polynomial
      {kSlotWritePower, "x0 | 2", 2, "x0 x0 *", 1},
      {kSlotWritePower, "x0 | 1", 2, "x0", 1},
      // Exponents that are not whole numbers from 1 up keep their power.
      {kSlotWritePower, "x0 | 2.5", 2, "x0 2.5", 0},
      {kSlotWritePower, "x0 | 0", 2, "x0 0", 0},
      {kSlotWritePower, "x0 | -2", 2, "x0 -2", 0},
      {kSlotWritePower, "x0 | x1", 2, "x0 x1", 0},
      {kSlotWritePower, "x0 | 2 x1", 2, "x0 2 x1 *", 0},
      {kSlotWritePower, "2 | 3", 2, "2 3", 0},  // a number base is no variable
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.slots) + " in mode " + std::to_string(c.mode));
    const Written w = write(c.slots, c.operands, c.mode);
    ASSERT_EQ(w.rc, 0);
    EXPECT_EQ(w.text, c.text);
    EXPECT_EQ(w.changed, c.changed);
    EXPECT_EQ(defs->num_rows, 0);
    for (int32_t k = 0; k <= terms.terms.last; ++k) EXPECT_EQ(terms.terms.sign[k], 0);
  }
}

// The base of a power that is not one variable becomes a temporary defined by a new row (the
// counter of temporaries rises by two), and an equal base later reuses it; in mode 4 an operand
// equal to a definition becomes its temporary and any other operand stays.
TEST_F(SlotWriterTest, PowersAndRepeatedOperandsGoThroughTemporaries) {
  Written w = write("x0 ; x1 | 3", 2, kSlotWritePower);
  ASSERT_EQ(w.rc, 0);
  EXPECT_EQ(w.text, "x4 x4 * x4 *");
  EXPECT_EQ(w.changed, 1);
  ASSERT_EQ(defs->num_rows, 1);
  EXPECT_EQ(row_text(defs, 0), "x0 x1 + x4 -");
  EXPECT_EQ(defs->row_type[0], 'E');
  EXPECT_EQ(defs->rows_closed, kVars + 2);

  w = write("x0 ; x1 | 2", 2, kSlotWritePower);
  EXPECT_EQ(w.text, "x4 x4 *");
  EXPECT_EQ(defs->num_rows, 1);
  w = write("x0 ; - x1 | 2.5", 2, kSlotWritePower);  // a new base, a power kept
  EXPECT_EQ(w.text, "x6 2.5");
  EXPECT_EQ(row_text(defs, 1), "x0 x1 - x6 -");

  w = write("x0 ; x1", 1, kSlotWriteReuse);
  EXPECT_EQ(w.text, "x4");
  w = write("x1 ; x0", 1, kSlotWriteReuse);
  EXPECT_EQ(w.text, "x1 x0 +");
  EXPECT_EQ(defs->num_rows, 2);
}

// The term code after the cut holds one entry per written instruction; a call that writes
// nothing leaves it as it was; EP_SUMPROD in a term is refused.
TEST_F(SlotWriterTest, RebuildsTheTermCodeOrRefuses) {
  slots("x0 x0 ; - x1");
  SlotWriteContext context{&code()->numbers, code()->constants, &code()->vars, nullptr};
  const int32_t from = terms.work.count;
  ASSERT_EQ(linearz_write_slot_terms(&terms, context, 2, 1, kSlotWriteMerge, nullptr), 0);
  std::vector<int32_t> entries(terms.code.entries + 3, terms.code.entries + terms.code.last + 1);
  EXPECT_EQ(entries, (std::vector<int32_t>{from, from + 2, from + 3, from + 5}));  // x0 SQR x1 -

  slots("x0");
  const int32_t last = terms.code.last;
  ASSERT_EQ(linearz_write_slot_terms(&terms, context, 0, 0, kSlotWriteMerge, nullptr), 0);
  EXPECT_EQ(terms.code.last, last);

  EXPECT_EQ(write("x0 [#1071 #1 #1]", 1, kSlotWriteMerge).rc, ZKERR_INSTRUCT_SYNTAX_ERROR);
}

TEST_F(SlotWriterTest, ExpandsNestedDefinitions) {
  const int32_t u = define("x0 1 +");             // x4 = x0 + 1
  const int32_t v = define("x4 x4 * x4 *");       // x6 = x4^3
  const int32_t w = define("x6 x1 * x4 x4 * +");  // x8 = x6 x1 + x4^2
  ASSERT_EQ(u, 4);
  InstructionList *out = code()->lists[1];
  struct Case {
    int32_t variable;
    const char *text;
  };
  const Case cases[] = {{u, "x0 1 +"}, {v, "x0 1 + 3 ^"}, {w, "x0 1 + 3 ^ x1 * x0 1 + SQR +"}};
  for (const Case &c : cases) {
    const int32_t begin = out->code_len;
    ASSERT_EQ(linearz_expand_definition(defs, out, &code()->numbers, c.variable,
                                        kDefinitionsOfTemporaries),
              0);
    EXPECT_EQ(code_text(code(), out->code, begin, out->code_len), c.text);
  }
  // Into the list that holds the definitions.
  const int32_t begin = defs->code_len;
  ASSERT_EQ(linearz_expand_definition(defs, defs, &code()->numbers, v, kDefinitionsOfTemporaries),
            0);
  EXPECT_EQ(code_text(code(), defs->code, begin, defs->code_len), "x0 1 + 3 ^");

  // A model's list: variables from its first defined one on.
  defs->first_def_var = 4;
  const int32_t model_begin = out->code_len;
  ASSERT_EQ(linearz_expand_definition(defs, out, &code()->numbers, v, kDefinitionsOfModel), 0);
  EXPECT_EQ(code_text(code(), out->code, model_begin, out->code_len), "x0 1 + 3 ^");
  // A later row of another type that ends in "- x6" only bounds x6: the definition stays.
  for (int w : parse_code("x0 x6 -", nullptr)) ASSERT_EQ(linearz_push_word(defs, w), 0);
  ASSERT_EQ(linearz_end_row(defs, 'G'), 0);
  const int32_t bounded_begin = out->code_len;
  ASSERT_EQ(linearz_expand_definition(defs, out, &code()->numbers, v, kDefinitionsOfModel), 0);
  EXPECT_EQ(code_text(code(), out->code, bounded_begin, out->code_len), "x0 1 + 3 ^");
}

TEST_F(SlotWriterTest, RefusesWhatHasNoDefinition) {
  define("x0 1 +");               // x4
  define("x8 2 *");               // x6, through x8
  define("x6 1 +");               // x8, through x6: a cycle
  define("x0 #1071 #1 #1 x1 +");  // x10 holds EP_SUMPROD
  InstructionList *out = code()->lists[1];
  struct Case {
    int32_t variable;
    int source;
    int rc;
  };
  const Case cases[] = {
      {1, kDefinitionsOfTemporaries, ZKERR_INTERNAL_ERROR},  // below the first temporary
      {5, kDefinitionsOfTemporaries, ZKERR_INTERNAL_ERROR},  // no row
      {6, kDefinitionsOfTemporaries, ZKERR_INTERNAL_ERROR},  // cyclic
      {10, kDefinitionsOfTemporaries, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {4, 2, ZKERR_INTERNAL_ERROR},                    // no such source
      {4, kDefinitionsOfModel, ZKERR_INTERNAL_ERROR},  // the list defines no variable of a model
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.variable);
    EXPECT_EQ(linearz_expand_definition(defs, out, &code()->numbers, c.variable, c.source), c.rc);
  }
}

// A refused allocation at any step gives 2001; the write goes through once memory is granted.
TEST_F(SlotWriterTest, RefusedAllocationsAreReported) {
  int refused = 0;
  for (int nth = 1;; ++nth) {
    refuse_at = nth;
    const Written w = write("x0 ; x1 ; x2 x3 | 3", 2, kSlotWritePower);
    if (w.rc == 0) break;
    ASSERT_EQ(w.rc, ZKERR_OUT_OF_MEMORY);
    ++refused;
    loadnlp_free_instruction_list(&defs);
    ASSERT_EQ(linearz_make_temp_defs(kVars, &defs), 0);
  }
  EXPECT_GE(refused, 1);
}

}  // namespace
