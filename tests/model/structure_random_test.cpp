// Random edit sequences over quadratic terms, cones, sets, semicontinuous variables and the
// nonlinear structure, each compared after every step with a plain model of what the calls
// should leave: the stored order with repeats merged, refusals that change nothing, membership
// marks, the slot ranges that replacements and deletions leave behind, scratch marks cleared,
// and every query of the nonlinear entries agreeing with the matrix. The seed is fixed; a
// failure names the step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "tests/support/structure_fixture.h"

namespace {

// Every test runs the same cycle: draw an action, work out from the plain model which code the ZK
// call should answer, compare the codes, and update the plain model only when that code is 0. The
// stored data are then read back in full and compared, so a refused call that altered something
// shows in the same step. One input can break several rules at once, so the functions that predict
// codes test them in a fixed order, and that order is part of what is checked. The fixtures load a
// small linear model first, because the structures under test refer to its rows and columns.
constexpr unsigned kSeed = 20261217;
// Each test builds its own Dice and so begins the same random stream; no test depends on which
// others ran before it.
constexpr int kSteps = 300;

// A small random source with the few draws these sequences need.
struct Dice {
  // The stream is consumed in call order, so adding, removing or moving one draw changes every
  // later step. The algorithm of uniform_int_distribution is left to the standard library, so a
  // reported step number can be replayed only with the same one.
  std::mt19937 engine{kSeed};
  // Both ends are included. The distribution requires lo <= hi, so callers must not ask for an
  // index in an empty range.
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
  bool chance(int percent) { return between(0, 99) < percent; }
  // An index in 0..limit-1, now and then one just outside.
  int index(int limit) { return chance(4) ? (chance(50) ? -1 : limit) : between(0, limit - 1); }
};

// ---- Quadratic terms ----------------------------------------------------------------------

// Blocks in stored order, each a row and its terms in stored order.
struct PlainQc {
  // A row has at most one block: a load starts from an empty list, and an addition is refused when
  // one of its rows is already here. Row -1 is a valid key and stands for the objective.
  std::vector<std::pair<int, std::vector<QcTerm>>> blocks;

  bool has_row(int row) const {
    return std::any_of(blocks.begin(), blocks.end(), [row](auto &b) { return b.first == row; });
  }
  // One row's terms as they are stored: grouped by smaller column in order of first
  // appearance, each column pair once with the mean of its values, no value 0.
  static std::vector<QcTerm> ordered(int row, const QcTerms &in) {
    struct Pair {
      int col2;
      double sum;
      int uses;
    };
    // The map sorts its keys, so the order in which the smaller columns first appeared has to be
    // kept separately.
    std::vector<int> group_order;
    std::map<int, std::vector<Pair>> groups;
    for (int k = 0; k < in.count(); ++k) {
      // Zero values are dropped before they are counted, so they do not dilute a mean: 4 and 0 for
      // the same pair store 4, not 2.
      if (in.rows[k] != row || in.values[k] == 0.0) continue;
      // Swapping the columns into rising order makes (3,1) and (1,3) the same pair. Terms (3,1)=4,
      // (2,0)=1, (1,3)=2 give group 1 with one pair, sum 6 over 2 uses, then group 0, so the row
      // is stored as (1,3)=3, (0,2)=1.
      int c1 = std::min(in.cols1[k], in.cols2[k]), c2 = std::max(in.cols1[k], in.cols2[k]);
      if (!groups.count(c1)) group_order.push_back(c1);
      std::vector<Pair> &group = groups[c1];
      auto same = std::find_if(group.begin(), group.end(), [c2](Pair &p) { return p.col2 == c2; });
      if (same == group.end()) {
        group.push_back({c2, in.values[k], 1});
      } else {
        same->sum += in.values[k];
        ++same->uses;
      }
    }
    std::vector<QcTerm> terms;
    for (int c1 : group_order) {
      for (const Pair &p : groups[c1]) {
        double value = p.uses > 1 ? p.sum / p.uses : p.sum;
        // Nonzero inputs can still cancel: 2 and -2 for one pair have mean 0, and the pair is not
        // stored.
        if (value != 0.0) terms.emplace_back(row, c1, p.col2, value);
      }
    }
    return terms;
  }
  void append(const QcTerms &in) {
    // The set visits the new rows in rising order whatever order they were given in, and their
    // blocks go behind the existing ones. With row 3 stored, adding rows 2 and 0 leaves the order
    // 3, 0, 2.
    std::set<int> rows(in.rows.begin(), in.rows.end());
    for (int row : rows) {
      std::vector<QcTerm> terms = ordered(row, in);
      // A row whose terms all vanished gets no block, so has_row stays false and a later addition
      // may still use that row.
      if (!terms.empty()) blocks.emplace_back(row, terms);
    }
  }
  // Rows without a block and rows listed twice have no further effect, and the remaining blocks
  // keep their relative order.
  void remove(const std::vector<int> &rows) {
    std::erase_if(blocks, [&rows](auto &b) {
      return std::find(rows.begin(), rows.end(), b.first) != rows.end();
    });
  }
  std::vector<QcTerm> all() const {
    std::vector<QcTerm> terms;
    for (auto &b : blocks) terms.insert(terms.end(), b.second.begin(), b.second.end());
    return terms;
  }
  std::vector<QcTerm> row(int r) const {
    // Returning the first match is enough because a row never has two blocks.
    for (auto &b : blocks)
      if (b.first == r) return b.second;
    return {};
  }
  int columns() const {
    std::set<int> cols;
    // Both columns of a term are inserted, and the set counts each column once over all rows: the
    // pairs (0,2) and (2,2) give 2 columns. The model's num_nlp_vars is held against this number.
    for (const QcTerm &t : all()) cols.insert({std::get<1>(t), std::get<2>(t)});
    return static_cast<int>(cols.size());
  }
  // The code a load (or, with `adding`, an addition to a model with terms) answers.
  int expected(const QcTerms &in, int m, int n, bool adding) const {
    // The first offending term decides the code, and within a term the row is tested before the
    // columns: row 6 together with column 5 answers the row code. Terms with value 0 are tested
    // too, although they would never be stored.
    for (int k = 0; k < in.count(); ++k) {
      if (in.rows[k] < -1 || in.rows[k] >= m) return ZKERR_ROW_INDEX_OUT_OF_RANGE;
      if (adding && has_row(in.rows[k])) return ZKERR_ROW_HAS_QC_TERMS;
      for (int c : {in.cols1[k], in.cols2[k]})
        if (c < 0 || c >= n) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
    }
    return 0;
  }
};

struct RandomQcTest : ModelFixture {
  static constexpr int kRows = 6, kCols = 5;
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(bare_lp("ELGLNL", kCols).load(model), 0);
  }
  // At most two rows and five columns for up to six terms lets pairs repeat and lets the terms of
  // two rows interleave, which is what the merging and grouping rules need. Both picks may also be
  // the same row.
  QcTerms random_terms(Dice &dice) {
    QcTerms terms;
    int rows = dice.between(1, 2);
    std::vector<int> picked;
    for (int r = 0; r < rows; ++r) picked.push_back(dice.chance(3) ? kRows : dice.between(-1, 5));
    for (int k = dice.between(1, 6); k > 0; --k)
      terms.add(picked[dice.between(0, rows - 1)], dice.index(kCols), dice.index(kCols),
                dice.between(-2, 3));
    return terms;
  }
  // Rows are queried from -1 so that the objective's terms are compared as well; a row without
  // terms must answer an empty list.
  void expect_same(const PlainQc &plain, int step) {
    ASSERT_EQ(stored_terms(model), plain.all()) << "seed " << kSeed << " step " << step;
    for (int r = -1; r < kRows; ++r)
      ASSERT_EQ(stored_row_terms(model, r), plain.row(r)) << "step " << step;
    ASSERT_EQ(model->num_nlp_vars, plain.columns()) << "step " << step;
  }
};

TEST_F(RandomQcTest, LoadsAdditionsAndDeletionsKeepTheStoredOrder) {
  Dice dice;
  PlainQc plain;
  for (int step = 0; step < kSteps; ++step) {
    int action = dice.between(0, 9);
    if (action == 0) {
      QcTerms terms = random_terms(dice);
      int code = plain.expected(terms, kRows, kCols, false);
      ASSERT_EQ(terms.load(model), code) << "step " << step;
      // A load replaces all blocks, which is why it is predicted with `adding` false: rows that
      // already have terms are no obstacle. When it is refused, the old blocks must still be
      // there.
      if (code == 0) {
        plain.blocks.clear();
        plain.append(terms);
      }
    } else if (action <= 5) {
      QcTerms terms = random_terms(dice);
      bool adding = !plain.blocks.empty();
      int code = plain.expected(terms, kRows, kCols, adding);
      ASSERT_EQ(terms.add_to(model), code) << "step " << step;
      if (code == 0) {
        if (!adding) plain.blocks.clear();
        plain.append(terms);
      }
    } else {
      std::vector<int> rows;
      // The draw covers -2 and kRows, both outside the model, and may repeat a row. Deletion is
      // still expected to answer 0 and to skip what it cannot find.
      for (int k = dice.between(1, 3); k > 0; --k) rows.push_back(dice.between(-2, kRows));
      ASSERT_EQ(ZKdeleteQCterms(model, static_cast<int>(rows.size()), rows.data()), 0);
      plain.remove(rows);
    }
    expect_same(plain, step);
  }
}

// ---- Cones and sets -----------------------------------------------------------------------

// One cone or set: its type, its cardinality (sets) and its members.
struct PlainList {
  // Cones keep their letter here as an integer and leave `card` at 0.
  int type;
  int card;
  std::vector<int> members;
};

// Members are drawn independently, so a list can repeat a column or hold one outside the model;
// the member_code functions predict the answer for both.
std::vector<int> random_members(Dice &dice, int n, int fewest, int most) {
  std::vector<int> members;
  for (int k = dice.between(fewest, most); k > 0; --k) members.push_back(dice.index(n));
  return members;
}

// Drawing below count + 1 allows the position just past the end and, rarely, -1 or count + 1. The
// extra one also keeps the range valid when the list is empty.
std::vector<int> random_positions(Dice &dice, int count) {
  std::vector<int> positions;
  for (int k = dice.between(1, 3); k > 0; --k) positions.push_back(dice.index(count + 1));
  return positions;
}

// Removes the listed positions; others and repeats are ignored.
void remove_positions(std::vector<PlainList> *lists, const std::vector<int> &positions) {
  std::vector<PlainList> kept;
  // Positions refer to the list as it was before the call, not as it shrinks: removing {0, 2, 0,
  // 5} from A, B, C leaves B.
  for (int k = 0; k < static_cast<int>(lists->size()); ++k)
    if (std::find(positions.begin(), positions.end(), k) == positions.end())
      kept.push_back((*lists)[k]);
  *lists = kept;
}

// Begins, lengths and members as the model keeps them: ranges in order, each holding its
// members, the last one inside the storage.
void expect_ranges(const int *begin, const int *len, int count, int capacity, int step) {
  // `begin` must have count + 1 entries, the last one closing the final range.
  ASSERT_GE(begin[0], 0) << "step " << step;
  // The test is <= and not ==, because a shorter replacement may leave unused slots behind a list.
  // Begins 0, 3, 5 with lengths 2, 2 pass: the first list ends at 2 and the next starts at 3.
  for (int k = 0; k < count; ++k) ASSERT_LE(begin[k] + len[k], begin[k + 1]) << "step " << step;
  ASSERT_LE(begin[count], capacity) << "step " << step;
}

int min_cone_members(char type) {
  // Any other letter also gets 2, but both callers refuse an unknown type before they ask.
  return type == 'Q' ? 1 : 2;
}

struct RandomConeTest : ModelFixture {
  static constexpr int kCols = 24;
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(bare_lp("LL", kCols).load(model), 0);
  }
  static char random_type(Dice &dice) { return dice.chance(4) ? 'X' : dice.chance(50) ? 'Q' : 'R'; }
  // The code for members of a cone that may not use the columns in `taken`, nor one twice.
  static int member_code(const std::vector<int> &members, std::set<int> *taken) {
    // `taken` grows while the list is read, so a column repeated within the cone and one owned by
    // another cone meet the same test and the same code. With 3 taken, {5, 5} fails at the second
    // 5. After a failure the set is half filled and must not be used again.
    for (int c : members) {
      if (c < 0 || c >= kCols || taken->count(c)) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
      taken->insert(c);
    }
    return 0;
  }
  // With skip -1 no position matches and the columns of all cones are collected.
  static std::set<int> members_except(const std::vector<PlainList> &cones, int skip) {
    std::set<int> taken;
    for (int k = 0; k < static_cast<int>(cones.size()); ++k)
      if (k != skip) taken.insert(cones[k].members.begin(), cones[k].members.end());
    return taken;
  }
  static int add_code(const std::vector<PlainList> &cones, const Cones &in) {
    // The set is carried from one new cone to the next, so two cones added by the same call cannot
    // share a column either.
    std::set<int> taken = members_except(cones, -1);
    for (int i = 0; i < in.count(); ++i) {
      char type = in.types[i];
      std::vector<int> members(in.cols.begin() + in.begins[i], in.cols.begin() + in.begins[i + 1]);
      if (type != 'Q' && type != 'R') return ZKERR_BAD_CONSTRAINT_TYPE;
      if (static_cast<int>(members.size()) < min_cone_members(type))
        return ZKERR_BAD_COLUMN_LENGTHS;
      if (int code = member_code(members, &taken)) return code;
    }
    return 0;
  }
  static int modify_code(const std::vector<PlainList> &cones, char type, int index,
                         const std::vector<int> &members) {
    // Index, type, length and members are tested in this order. The cone being replaced is left
    // out of `taken`, so it may keep some or all of its own columns.
    if (index < 0 || index >= static_cast<int>(cones.size()))
      return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
    if (type != 'Q' && type != 'R') return ZKERR_BAD_CONSTRAINT_TYPE;
    if (static_cast<int>(members.size()) < min_cone_members(type)) return ZKERR_BAD_COLUMN_LENGTHS;
    std::set<int> taken = members_except(cones, index);
    return member_code(members, &taken);
  }
  void expect_same(const std::vector<PlainList> &cones, int step) {
    ASSERT_EQ(model->num_cones, static_cast<int>(cones.size())) << "step " << step;
    std::vector<int> marks(kCols, 0);
    int total = 0;
    for (int k = 0; k < model->num_cones; ++k) {
      // The extra parentheses are needed: without them the macro would split its arguments at the
      // commas inside the template list and the braces.
      ASSERT_EQ(stored_cone(model, k), (std::pair<char, std::vector<int>>{
                                           static_cast<char>(cones[k].type), cones[k].members}))
          << "seed " << kSeed << " step " << step << " cone " << k;
      for (int c : cones[k].members) marks[c] = 1;
      total += static_cast<int>(cones[k].members.size());
    }
    ASSERT_EQ(cone_marks(model), marks) << "step " << step;
    // cone_nz counts the members in use, not the storage they span, so unused slots between cones
    // do not add to it.
    ASSERT_EQ(model->cone_nz, total) << "step " << step;
    if (model->num_cones > 0)
      expect_ranges(model->cone_begin, model->cone_len, model->num_cones, model->cone_nz_capacity,
                    step);
  }
};

TEST_F(RandomConeTest, AdditionsReplacementsAndDeletionsKeepMembersAndMarks) {
  Dice dice;
  std::vector<PlainList> cones;
  for (int step = 0; step < kSteps; ++step) {
    int action = dice.between(0, 9);
    if (action <= 3) {
      Cones in;
      for (int k = dice.between(1, 2); k > 0; --k)
        in.add(random_type(dice), random_members(dice, kCols, dice.chance(10) ? 0 : 2, 3));
      int code = add_code(cones, in);
      ASSERT_EQ(
          ZKaddCones(model, in.count(), in.types.data(), nullptr, in.begins.data(), in.members()),
          code)
          << "step " << step;
      // An addition is all or nothing: if the second of two cones is refused, the first must not
      // be stored either.
      for (int i = 0; code == 0 && i < in.count(); ++i)
        cones.push_back(
            {in.types[i], 0,
             std::vector<int>(in.cols.begin() + in.begins[i], in.cols.begin() + in.begins[i + 1])});
    } else if (action <= 7) {
      char type = random_type(dice);
      // The maximum with 1 keeps the draw valid when there are no cones. The index is then 0 or
      // just outside, and modify_code refuses it either way.
      int index = dice.index(std::max<int>(1, static_cast<int>(cones.size())));
      std::vector<int> members = random_members(dice, kCols, dice.chance(10) ? 0 : 2, 5);
      int code = modify_code(cones, type, index, members);
      // An empty vector may give a null data(), so a real address is passed and the expected
      // refusal rests on the length alone.
      int none = 0;
      ASSERT_EQ(ZKmodifyCone(model, type, index, static_cast<int>(members.size()),
                             members.empty() ? &none : members.data()),
                code)
          << "step " << step;
      // Only the members change. The type passed in sets the shortest length allowed, but the
      // stored type stays: a 'Q' cone modified as 'R' needs two members and is still read back as
      // 'Q'.
      if (code == 0) cones[index].members = members;
    } else {
      std::vector<int> positions = random_positions(dice, static_cast<int>(cones.size()));
      ASSERT_EQ(ZKdeleteCones(model, static_cast<int>(positions.size()), positions.data()), 0)
          << "step " << step;
      remove_positions(&cones, positions);
    }
    expect_same(cones, step);
  }
}

struct RandomSetTest : ModelFixture {
  static constexpr int kCols = 16;
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(bare_lp("LL", kCols).load(model), 0);
  }
  static int random_type(Dice &dice) { return dice.chance(4) ? 5 : dice.between(1, 4); }
  // Type 4 may be empty, type 2 needs two members and the others one. A bad type never gets this
  // far, since kind_code tests it first.
  static int min_members(int type) { return type == 2 ? 2 : type == 4 ? 0 : 1; }
  // The code for a set's members: each inside the model (2049) and listed once (`repeat`).
  static int member_code(const std::vector<int> &members, int repeat) {
    // The set starts empty for each list, so different sets may share columns; only a repeat
    // within one list is refused.
    std::set<int> seen;
    for (int c : members) {
      if (c < 0 || c >= kCols) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
      if (!seen.insert(c).second) return repeat;
    }
    return 0;
  }
  static int kind_code(int type, size_t members) {
    if (type < 1 || type > 4) return ZKERR_BAD_CONSTRAINT_TYPE;
    return static_cast<int>(members) < min_members(type) ? ZKERR_BAD_COLUMN_LENGTHS : 0;
  }
  static int add_code(const Sets &in, bool with_card) {
    // The first bad set decides. An empty type 1 set ahead of a type 4 set answers the length code
    // even when the cardinalities are missing, because the missing array matters only once a type
    // 4 set is reached.
    for (int i = 0; i < in.count(); ++i) {
      int type = in.types[i];
      std::vector<int> members(in.cols.begin() + in.begins[i], in.cols.begin() + in.begins[i + 1]);
      if (type == 4 && !with_card) return ZKERR_NULL_POINTER;
      if (int code = kind_code(type, members.size())) return code;
      // A negative cardinality is refused for type 4 alone; the other types accept -1 here because
      // their value is not used.
      if (type == 4 && in.card[i] < 0) return ZKERR_INPUT_OUT_OF_RANGE;
      if (int code = member_code(members, ZKERR_COLUMN_INDEX_OUT_OF_RANGE)) return code;
    }
    return 0;
  }
  void expect_same(const std::vector<PlainList> &sets, int step) {
    std::vector<StoredSet> expected;
    int total = 0;
    for (const PlainList &s : sets) {
      // The stored limit depends on the type: 1 for type 1, the given cardinality for type 4 and 0
      // otherwise. A type 2 set added with cardinality 3 is therefore read back with limit 0.
      int limit = s.type == 1 ? 1 : s.type == 4 ? s.card : 0;
      expected.push_back({s.type, limit, s.members});
      total += static_cast<int>(s.members.size());
    }
    ASSERT_EQ(stored_sets(model), expected) << "seed " << kSeed << " step " << step;
    ASSERT_EQ(model->num_sets, static_cast<int>(sets.size())) << "step " << step;
    ASSERT_EQ(model->set_nz, total) << "step " << step;
    if (model->num_sets > 0)
      expect_ranges(model->set_begin, model->set_len, model->num_sets, model->set_nz_capacity,
                    step);
    if (model->set_work) {
      // Only the entries from kCols to 2 * kCols - 1 are tested. They must all be 0 between calls,
      // also after a refusal that stopped partway through a member list.
      const int *marks = model->set_work + kCols;
      ASSERT_TRUE(std::all_of(marks, marks + kCols, [](int v) { return v == 0; }))
          << "step " << step;
    }
  }
};

TEST_F(RandomSetTest, AdditionsReplacementsAndDeletionsKeepTheMembers) {
  Dice dice;
  std::vector<PlainList> sets;
  for (int step = 0; step < kSteps; ++step) {
    int action = dice.between(0, 9);
    if (action <= 3) {
      Sets in;
      for (int k = dice.between(1, 3); k > 0; --k)
        in.add(random_type(dice), random_members(dice, kCols, 0, 4),
               dice.chance(5) ? -1 : dice.between(0, 3));
      bool with_card = in.with_card && !dice.chance(10);
      int code = add_code(in, with_card);
      ASSERT_EQ(ZKaddSETS(model, in.count(), in.types.data(), with_card ? in.card.data() : nullptr,
                          in.begins.data(), in.members()),
                code)
          << "step " << step;
      for (int i = 0; code == 0 && i < in.count(); ++i)
        sets.push_back(
            {in.types[i], in.card[i],
             std::vector<int>(in.cols.begin() + in.begins[i], in.cols.begin() + in.begins[i + 1])});
    } else if (action <= 7) {
      int type = random_type(dice);
      int index = dice.index(std::max<int>(1, static_cast<int>(sets.size())));
      std::vector<int> members = random_members(dice, kCols, 0, 6);
      int code = index < 0 || index >= static_cast<int>(sets.size())
                     ? ZKERR_COLUMN_INDEX_OUT_OF_RANGE
                     : kind_code(type, members.size());
      // A repeated member answers ZKERR_INDEX_DUPLICATE when a set is modified, while an addition
      // answers the column range code for the same mistake.
      if (code == 0) code = member_code(members, ZKERR_INDEX_DUPLICATE);
      ASSERT_EQ(ZKmodifySET(model, static_cast<char>(type), index, static_cast<int>(members.size()),
                            members.data()),
                code)
          << "step " << step;
      // The type and cardinality of the set stay as they were added; the type passed to the call
      // only sets the shortest length.
      if (code == 0) sets[index].members = members;
    } else {
      std::vector<int> positions = random_positions(dice, static_cast<int>(sets.size()));
      ASSERT_EQ(ZKdeleteSETS(model, static_cast<int>(positions.size()), positions.data()), 0)
          << "step " << step;
      remove_positions(&sets, positions);
    }
    expect_same(sets, step);
  }
}

// ---- Semicontinuous variables -------------------------------------------------------------

struct RandomSemiContTest : ModelFixture {
  static constexpr int kCols = 8;
  void SetUp() override {
    ModelFixture::SetUp();
    LpData lp = bare_lp("L", kCols);
    // Columns 0, 2, 4 and 6 start with a nonzero lower bound, so the later test for a lower bound
    // of 0 has something to prove once they become semicontinuous.
    lp.lower = {1, 0, 2, 0, 0.5, 0, 3, 0};
    lp.upper = {5, 9, 6, 9, 9, 9, 7, 9};
    ASSERT_EQ(lp.load(model), 0);
  }
  // The variables in stored order: column and activation bound; `upper` holds every column's.
  struct Plain {
    std::vector<std::pair<int, double>> vars;
    std::vector<double> upper;
  };
  void expect_same(const Plain &plain, int step) {
    std::vector<SemiCont> expected;
    for (auto [col, lower] : plain.vars) expected.emplace_back(col, lower, plain.upper[col]);
    ASSERT_EQ(stored_semicont(model), expected) << "seed " << kSeed << " step " << step;
    for (int j = 0; j < kCols; ++j) {
      auto at =
          std::find_if(plain.vars.begin(), plain.vars.end(), [j](auto &v) { return v.first == j; });
      // The index holds positions counted from 1, and 0 means that the column is not
      // semicontinuous. With the list {6, 2}, column 6 must have 1, column 2 must have 2 and the
      // rest 0. A model without the array counts as all 0.
      int position = at == plain.vars.end() ? 0 : static_cast<int>(at - plain.vars.begin()) + 1;
      ASSERT_EQ(model->semicont_index ? model->semicont_index[j] : 0, position)
          << "step " << step << " column " << j;
      if (position > 0) {
        // While a column is in the list its ordinary lower bound is 0 and the activation bound is
        // kept in the list instead.
        ASSERT_EQ(model->lower[j], 0.0) << "step " << step;
      }
    }
  }
};

TEST_F(RandomSemiContTest, ChangesAndRemovalsKeepListIndexAndBounds) {
  Dice dice;
  // These upper bounds must equal the ones set in SetUp.
  Plain plain{{}, {5, 9, 6, 9, 9, 9, 7, 9}};
  int first[] = {2, 6};
  double lower[] = {2.5, 4.0}, upper[] = {8.0, 7.5};
  ASSERT_EQ(ZKloadSemiContData(model, 2, first, lower, upper), 0);
  plain.vars = {{2, 2.5}, {6, 4.0}};
  plain.upper[2] = 8.0;
  plain.upper[6] = 7.5;
  for (int step = 0; step < kSteps; ++step) {
    if (plain.vars.empty()) {
      // Every variable was removed: a load is allowed again.
      int col = dice.between(0, kCols - 1);
      // The two ranges meet at 4, so the upper bound is never below the activation bound.
      double act = dice.between(0, 4), up = dice.between(4, 12);
      ASSERT_EQ(ZKloadSemiContData(model, 1, &col, &act, &up), 0) << "step " << step;
      plain.vars = {{col, act}};
      plain.upper[col] = up;
    } else if (dice.between(0, 9) <= 6) {
      std::vector<int> cols;
      std::vector<double> act, up;
      for (int k = dice.between(1, 3); k > 0; --k) {
        cols.push_back(dice.index(kCols));
        // -1 is the one invalid bound in these draws, and it is refused with
        // ZKERR_INPUT_OUT_OF_RANGE.
        act.push_back(dice.chance(4) ? -1.0 : dice.between(0, 4));
        up.push_back(dice.between(4, 12));
      }
      int code = 0;
      // The first bad entry decides, and its column is tested before its bound. The valid entries
      // ahead of it must not be applied.
      for (size_t k = 0; code == 0 && k < cols.size(); ++k) {
        if (cols[k] < 0 || cols[k] >= kCols)
          code = ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
        else if (act[k] < 0)
          code = ZKERR_INPUT_OUT_OF_RANGE;
      }
      ASSERT_EQ(ZKmodifySemiContVars(model, static_cast<int>(cols.size()), cols.data(), act.data(),
                                     up.data()),
                code)
          << "step " << step;
      // Known columns are changed in place and new ones join at the end. A column listed twice is
      // appended once and keeps the later values: column 3 with bounds 1 and then 2 ends at 2.
      for (size_t k = 0; code == 0 && k < cols.size(); ++k) {
        auto at = std::find_if(plain.vars.begin(), plain.vars.end(),
                               [&](auto &v) { return v.first == cols[k]; });
        if (at == plain.vars.end())
          plain.vars.emplace_back(cols[k], act[k]);
        else
          at->second = act[k];
        plain.upper[cols[k]] = up[k];
      }
    } else {
      // These are positions in the list, not columns. Deleting position 0 from {2, 6} removes
      // column 2 and moves column 6 from index 2 to index 1.
      std::vector<int> positions = random_positions(dice, static_cast<int>(plain.vars.size()));
      ASSERT_EQ(ZKdeleteSemiContVars(model, static_cast<int>(positions.size()), positions.data()),
                0)
          << "step " << step;
      std::vector<std::pair<int, double>> kept;
      for (int k = 0; k < static_cast<int>(plain.vars.size()); ++k)
        if (std::find(positions.begin(), positions.end(), k) == positions.end())
          kept.push_back(plain.vars[k]);
      plain.vars = kept;
    }
    expect_same(plain, step);
  }
}

// ---- Nonlinear structure ------------------------------------------------------------------

// The matrix entries by (column, row), the nonlinear ones among them, the nonlinear objective
// columns and the costs.
struct PlainNlp {
  // With the column first in the key, entries run column by column with rising rows. rows_of and
  // cols_of therefore both give rising lists, the order in which the queries are expected to
  // answer.
  std::map<std::pair<int, int>, double> matrix;
  std::set<std::pair<int, int>> nonlinear;
  std::set<int> objective;
  std::vector<double> costs;

  std::vector<int> rows_of(int col) const {
    std::vector<int> rows;
    for (auto [c, r] : nonlinear)
      if (c == col) rows.push_back(r);
    return rows;
  }
  std::vector<int> cols_of(int row) const {
    std::vector<int> cols;
    for (auto [c, r] : nonlinear)
      if (r == row) cols.push_back(c);
    return cols;
  }
  int num_vars() const {
    // A column that is nonlinear both in the objective and in rows counts once.
    std::set<int> cols(objective);
    for (auto [c, r] : nonlinear) cols.insert(c);
    return static_cast<int>(cols.size());
  }
  int num_cons() const {
    std::set<int> rows;
    for (auto [c, r] : nonlinear) rows.insert(r);
    // The objective counts as one more constraint when it has nonlinear columns. Entries (0,1) and
    // (2,1) with objective {3} give 3 variables and 2 constraints.
    return static_cast<int>(rows.size()) + (objective.empty() ? 0 : 1);
  }
  // A listed entry becomes a matrix entry (value 0 when it had none) and a nonlinear one.
  void declare(int col, int row) {
    // try_emplace leaves an existing value alone; only a new entry starts at 0.
    matrix.try_emplace({col, row}, 0.0);
    nonlinear.insert({col, row});
  }
};

// The code of a list that must hold indices inside 0..limit-1, each once. With `ascending` the
// list must rise strictly, each index tested against the one before it: an equal one is a
// repeat (2032), a smaller one a fall (2063).
int index_list_code(const std::vector<int> &list, int limit, bool ascending) {
  // The set matters for unsorted lists. With `ascending` the two tests before it already catch
  // every repeat: {0, 2, 0} answers ZKERR_INDEX_NOT_ASCENDING there and ZKERR_INDEX_DUPLICATE
  // otherwise.
  std::set<int> seen;
  for (size_t k = 0; k < list.size(); ++k) {
    if (list[k] < 0 || list[k] >= limit) return ZKERR_INDEX_OUT_OF_RANGE;
    if (ascending && k > 0 && list[k] == list[k - 1]) return ZKERR_INDEX_DUPLICATE;
    if (ascending && k > 0 && list[k] < list[k - 1]) return ZKERR_INDEX_NOT_ASCENDING;
    if (!seen.insert(list[k]).second) return ZKERR_INDEX_DUPLICATE;
  }
  return 0;
}

struct RandomNlpTest : ModelFixture {
  // These must match the shape of small_lp, whose costs and entries become the starting state of
  // `plain`.
  static constexpr int kRows = 4, kCols = 4;
  void SetUp() override {
    ModelFixture::SetUp();
    LpData lp = small_lp();
    ASSERT_EQ(lp.load(model), 0);
    for (int j = 0; j < lp.n; ++j)
      for (int at = lp.begins[j]; at < lp.begins[j + 1]; ++at)
        plain.matrix[{j, lp.rows[at]}] = lp.values[at];
    plain.costs = lp.costs;
  }
  // Some distinct indices below `limit` in random order, now and then a repeat or one outside.
  static std::vector<int> random_list(Dice &dice, int limit, bool sorted) {
    std::vector<int> list;
    for (int i = 0; i < limit; ++i)
      if (dice.chance(40)) list.push_back(i);
    std::shuffle(list.begin(), list.end(), dice.engine);
    if (sorted) std::sort(list.begin(), list.end());
    // The repeat is added after sorting, so a sorted {0, 2} becomes {0, 2, 0}, a fall, while {2}
    // becomes {2, 2}, a repeat.
    if (dice.chance(6) && !list.empty()) list.push_back(list.front());
    if (dice.chance(4)) list.push_back(dice.chance(50) ? -1 : limit);
    return list;
  }
  static std::vector<double> random_values(Dice &dice, size_t count) {
    std::vector<double> values;
    for (size_t k = 0; k < count; ++k) values.push_back(dice.between(-3, 3));
    return values;
  }
  // The helper returns a code instead of asserting, because gtest's ASSERT macros can be used only
  // in functions that return void.
  int load(Dice &dice) {
    std::vector<std::vector<int>> columns;
    for (int j = 0; j < kCols; ++j) columns.push_back(random_list(dice, kRows, false));
    std::vector<int> begins, counts, rows;
    for (const std::vector<int> &c : columns) {
      begins.push_back(static_cast<int>(rows.size()));
      counts.push_back(static_cast<int>(c.size()));
      rows.insert(rows.end(), c.begin(), c.end());
    }
    bool with_values = dice.chance(50), with_costs = dice.chance(50);
    std::vector<double> values = random_values(dice, rows.size());
    std::vector<int> obj = random_list(dice, kCols, false);
    std::vector<double> costs = random_values(dice, obj.size());
    int code = 0;
    // Column lists are judged in column order, and the objective list only when all of them pass.
    for (const std::vector<int> &c : columns)
      if (code == 0) code = index_list_code(c, kRows, false);
    if (code == 0) code = index_list_code(obj, kCols, false);
    const int none = 0;
    int rc = ZKloadNLPData(
        model, begins.data(), counts.data(), with_values ? values.data() : nullptr,
        rows.empty() ? &none : rows.data(), static_cast<int>(obj.size()),
        obj.empty() ? nullptr : obj.data(), with_costs && !obj.empty() ? costs.data() : nullptr);
    if (rc != code) return rc;
    // A refused load must change nothing, so the plain model is left alone.
    if (code != 0) return 0;
    // The nonlinear marks and objective columns are replaced, but the matrix is not cleared:
    // entries declared earlier stay in it as ordinary ones, zeros included.
    plain.nonlinear.clear();
    for (int j = 0; j < kCols; ++j)
      for (size_t k = 0; k < columns[j].size(); ++k) {
        plain.declare(j, columns[j][k]);
        // Without values, an entry that was already in the matrix keeps its number.
        if (with_values) plain.matrix[{j, columns[j][k]}] = values[begins[j] + k];
      }
    plain.objective = std::set<int>(obj.begin(), obj.end());
    for (size_t k = 0; with_costs && k < obj.size(); ++k) plain.costs[obj[k]] = costs[k];
    return 0;
  }
  int add_entries(Dice &dice) {
    int col = dice.index(kCols);
    std::vector<int> rows = random_list(dice, kRows, true);
    // Swapping the first two of a rising list makes the second index smaller than the first, which
    // is the pure case of a fall.
    if (dice.chance(5) && rows.size() > 1) std::swap(rows[0], rows[1]);
    bool with_values = dice.chance(50);
    std::vector<double> values = random_values(dice, rows.size());
    int code =
        col < 0 || col >= kCols ? ZKERR_INDEX_OUT_OF_RANGE : index_list_code(rows, kRows, true);
    const int none = 0;
    int rc = ZKaddNLPAj(model, col, static_cast<int>(rows.size()),
                        rows.empty() ? &none : rows.data(), with_values ? values.data() : nullptr);
    if (rc != code) return rc;
    for (size_t k = 0; code == 0 && k < rows.size(); ++k) {
      plain.declare(col, rows[k]);
      // Unlike a load, adding without values overwrites: an entry holding 2 becomes 0 here, while
      // a load without values leaves it at 2.
      plain.matrix[{col, rows[k]}] = with_values ? values[k] : 0.0;
    }
    return 0;
  }
  int change_objective(Dice &dice, bool adding) {
    std::vector<int> cols = random_list(dice, kCols, adding);
    // The call is always given at least one column, so the empty list is not exercised here.
    if (cols.empty()) cols.push_back(dice.between(0, kCols - 1));
    bool with_costs = dice.chance(50);
    std::vector<double> costs = random_values(dice, cols.size());
    int count = static_cast<int>(cols.size());
    int code = 0;
    if (adding) {
      // Additions must list their columns in rising order. A column that is already an objective
      // column is accepted and can get a new cost.
      code = index_list_code(cols, kCols, true);
      int rc = ZKaddNLPobj(model, count, cols.data(), with_costs ? costs.data() : nullptr);
      if (rc != code) return rc;
      for (size_t k = 0; code == 0 && k < cols.size(); ++k) {
        plain.objective.insert(cols[k]);
        if (with_costs) plain.costs[cols[k]] = costs[k];
      }
      return 0;
    }
    // Deletion tests only the range. Order, repeats and columns that are not in the objective do
    // not matter, and the costs stay as they are.
    for (int c : cols)
      if (c < 0 || c >= kCols) code = ZKERR_INDEX_OUT_OF_RANGE;
    int rc = ZKdeleteNLPobj(model, count, cols.data());
    if (rc != code) return rc;
    for (size_t k = 0; code == 0 && k < cols.size(); ++k) plain.objective.erase(cols[k]);
    return 0;
  }
  // Extra room must not be visible from outside, so `plain` is not touched and the comparisons
  // after the step have to hold unchanged.
  void reserve_room(Dice &dice) {
    std::vector<int> extra;
    for (int j = 0; j < kCols; ++j) extra.push_back(dice.between(0, 3));
    ASSERT_EQ(ZKaddEmptySpacesNLPAcolumns(model, extra.data()), 0);
  }
  void expect_matrix(int step) {
    std::map<std::pair<int, int>, double> stored;
    for (int j = 0; j < kCols; ++j) {
      int count = 0;
      std::vector<int> rows(kRows);
      std::vector<double> values(kRows);
      ASSERT_EQ(ZKgetLPVariableDataj(model, j, nullptr, nullptr, nullptr, nullptr, &count,
                                     rows.data(), values.data()),
                0);
      for (int k = 0; k < count; ++k) stored[{j, rows[k]}] = values[k];
    }
    // Entries with value 0 are part of the comparison: a declared entry has to exist in the stored
    // matrix even when its number is 0.
    ASSERT_EQ(stored, plain.matrix) << "seed " << kSeed << " step " << step;
    ASSERT_EQ(std::vector<double>(model->obj_coef, model->obj_coef + kCols), plain.costs)
        << "step " << step;
  }
  void expect_columns(int step) {
    std::vector<int> begin(kCols + 1), counts(kCols), rows(kRows * kCols);
    std::vector<double> values(kRows * kCols);
    char flags[kRows];
    // Starting counts at -1 makes a count that the call never wrote fail the comparison.
    int obj_count = -1;
    ASSERT_EQ(ZKgetNLPData(model, begin.data(), counts.data(), values.data(), rows.data(),
                           &obj_count, nullptr, nullptr, flags),
              0);
    for (int j = 0; j < kCols; ++j) {
      std::vector<int> expected = plain.rows_of(j);
      // Each column is located by its own begin and count, so the test does not require the
      // columns to be packed without gaps.
      ASSERT_EQ(std::vector<int>(rows.begin() + begin[j], rows.begin() + begin[j] + counts[j]),
                expected)
          << "step " << step << " column " << j;
      int count = -1;
      std::vector<int> one_rows(kRows);
      std::vector<double> one_values(kRows);
      ASSERT_EQ(ZKgetNLPVariableDataj(model, j, &count, one_rows.data(), one_values.data()), 0);
      one_rows.resize(count);
      ASSERT_EQ(one_rows, expected) << "step " << step << " column " << j;
      for (int k = 0; k < count; ++k) {
        ASSERT_EQ(values[begin[j] + k], (plain.matrix.at({j, expected[k]}))) << "step " << step;
        ASSERT_EQ(one_values[k], (plain.matrix.at({j, expected[k]}))) << "step " << step;
      }
    }
    // A row is flagged when at least one of its entries is nonlinear; linear entries alone leave
    // it at 0.
    for (int i = 0; i < kRows; ++i)
      ASSERT_EQ(flags[i], plain.cols_of(i).empty() ? 0 : 1) << "step " << step << " row " << i;
    ASSERT_EQ(obj_count, static_cast<int>(plain.objective.size())) << "step " << step;
  }
  void expect_rows(int step) {
    for (int i = 0; i < kRows; ++i) {
      int count = -1;
      std::vector<int> cols(kCols);
      std::vector<double> values(kCols);
      ASSERT_EQ(ZKgetNLPConstraintDatai(model, i, &count, cols.data(), values.data()), 0);
      std::vector<int> expected = plain.cols_of(i);
      cols.resize(count);
      ASSERT_EQ(cols, expected) << "seed " << kSeed << " step " << step << " row " << i;
      for (int k = 0; k < count; ++k)
        ASSERT_EQ(values[k], (plain.matrix.at({expected[k], i}))) << "step " << step;
    }
  }
  void expect_objective(int step) {
    int count = -1;
    std::vector<int> cols(kCols);
    std::vector<double> costs(kCols);
    ASSERT_EQ(ZKgetNLPObjectiveData(model, &count, cols.data(), costs.data()), 0);
    cols.resize(count);
    ASSERT_EQ(cols, std::vector<int>(plain.objective.begin(), plain.objective.end()))
        << "step " << step;
    for (int k = 0; k < count; ++k) ASSERT_EQ(costs[k], plain.costs[cols[k]]) << "step " << step;
    ASSERT_EQ(model->num_nlp_vars, plain.num_vars()) << "step " << step;
    ASSERT_EQ(model->num_nlp_cons, plain.num_cons()) << "step " << step;
  }

  PlainNlp plain;
};

TEST_F(RandomNlpTest, LoadsEntriesRoomAndObjectiveColumnsAgreeWithEveryQuery) {
  Dice dice;
  // A first structure that loads, so that every query below has one to read.
  NlpData first;
  first.column({1}).column({}).column({}).column({});
  ASSERT_EQ(first.load(model), 0);
  // `plain` has to learn of this first load by hand, since it does not go through the load helper.
  plain.declare(0, 1);
  for (int step = 0; step < kSteps; ++step) {
    // The thresholds divide 20 outcomes: 3 loads, 8 entry additions, 2 reservations, 4 objective
    // additions and 3 objective deletions.
    int action = dice.between(0, 19);
    if (action < 3)
      ASSERT_EQ(load(dice), 0) << "step " << step;
    else if (action < 11)
      ASSERT_EQ(add_entries(dice), 0) << "step " << step;
    else if (action < 13)
      reserve_room(dice);
    else
      ASSERT_EQ(change_objective(dice, action < 17), 0) << "step " << step;
    expect_matrix(step);
    expect_columns(step);
    expect_rows(step);
    expect_objective(step);
  }
}

}  // namespace
