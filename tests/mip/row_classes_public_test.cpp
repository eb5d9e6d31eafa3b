// Row classes of the public MIP test set: each row of each file gets exactly one class, the same
// one that a classification written here from the rows' meaning gives (read straight from the
// model, without the activity data), and the rows of each class per file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/row_classes.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"

namespace {

// One row as the model holds it, with the facts the classes are stated in.
struct PlainRow {
  char type = 'N';
  double rhs = 0;
  std::vector<double> a;     // free entries
  std::vector<char> kind;    // 'B' binary, 'I' general integer, 'C' continuous
  std::vector<double> l, u;  // their bounds
  double fixed = 0;          // sum over the fixed columns
};

int count_of(const PlainRow &r, char k) {
  return static_cast<int>(std::count(r.kind.begin(), r.kind.end(), k));
}

// Minimal and maximal activity of the free part, +-1e30 when unbounded.
void activity(const PlainRow &r, double *lo, double *hi) {
  *lo = *hi = 0;
  for (size_t k = 0; k < r.a.size(); ++k) {
    const double a = r.a[k], at_l = r.l[k] > -1e28 ? a * r.l[k] : (a > 0 ? -1e30 : 1e30);
    const double at_u = r.u[k] < 1e28 ? a * r.u[k] : (a > 0 ? 1e30 : -1e30);
    *lo += std::min(at_l, at_u);
    *hi += std::max(at_l, at_u);
  }
}

// The literals of a +-1 binary row in "sum <= k" form (orientation +1) or "sum >= k" (-1):
// complementing each -1 column raises k by one.
double literal_bound(const PlainRow &r, double orientation) {
  double k = orientation * (r.rhs - r.fixed);
  for (double a : r.a) k += orientation * a < 0 ? 1 : 0;
  return k;
}

int unit_binary_class(const PlainRow &r) {
  // Packing: at most one literal, in the row's own "<=" orientation (3) or the reversed one (15).
  if (r.type != 'G' && literal_bound(r, 1) == 1) return 3;
  if (r.type != 'L' && literal_bound(r, -1) == 1) return 15;
  // Covering: at least one literal, written as ">=" (4) or as "<=" (22); in ">=" form the
  // complements of the -1 columns lower the bound instead.
  auto covers = [&](double orientation) {
    double k = orientation * (r.rhs - r.fixed);
    for (double a : r.a) k += orientation * a < 0 ? 1 : 0;
    return k == 1;
  };
  if (r.type != 'L' && covers(1)) return 4;
  if (r.type != 'G' && covers(-1)) return 22;
  return 1;
}

// One binary y (coefficient w) and a group of other columns. In "<=" form, a group of columns
// from 0 to a finite bound with unit coefficients (any positive one when continuous) is switched
// by y: 19 when y's coefficient is exactly the group's range and the right-hand side y's positive
// part, 7 or 27 (coefficient above or below the range) when y = 0 shuts the group. Otherwise a
// row with no other integer is 8, or 20 when y = 0 leaves the row tight at its minimum.
int one_binary_class(const PlainRow &r, double e, int ni, int nc, int units, double lo) {
  const double s = r.type == 'G' ? -1 : 1;
  double w = 0, range = 0;
  bool group = r.type != 'E';
  for (size_t k = 0; k < r.a.size(); ++k) {
    if (r.kind[k] == 'B') {
      w = r.a[k];
      continue;
    }
    const double z = s * r.a[k];
    const bool member = r.l[k] == 0 && r.u[k] < 1e28 && (z == 1 || (z > 0 && r.kind[k] == 'C'));
    group &= member;
    range += member ? r.u[k] * z : 0;
  }
  const int n = static_cast<int>(r.a.size());
  const int by_columns = nc == 0 ? (units == n ? 28 : 25) : 8;
  if (group) {
    const double d = s * e - std::max(s * w, 0.0);
    if (std::fabs(range - std::fabs(w)) < 1e-9 && std::fabs(d) < 1e-9) return 19;
    if (d <= 0) return std::fabs(w) < range ? 27 : 7;
    return by_columns;
  }
  if (ni > 0) return by_columns;
  const bool min_finite = lo > -1e29;
  if (r.type != 'G' && min_finite && std::fabs(lo - std::min(w, 0.0) - e) <= 1e-9) return 20;
  return 8;
}

int classify_plain(const PlainRow &r) {
  if (r.type == 'N' || r.a.empty()) return 10;
  double lo, hi;
  activity(r, &lo, &hi);
  const double e = r.rhs - r.fixed;
  if (r.type == 'L' && hi <= e + 1e-8) return 10;
  if (r.type == 'G' && lo >= e - 1e-8) return 10;
  if (r.type == 'E' && lo == hi) return 10;
  const int nb = count_of(r, 'B'), ni = count_of(r, 'I'), nc = count_of(r, 'C');
  const int n = nb + ni + nc;
  int units = 0, odd = 0;
  double w = 0;
  for (size_t k = 0; k < r.a.size(); ++k) {
    units += std::fabs(r.a[k]) == 1;
    if (r.kind[k] == 'B' && std::fabs(r.a[k]) != 1) odd += 1, w = r.a[k];
  }
  if (ni == 1 && nc == 1 && nb == 0) return 17;
  if (n == 1) return 11;
  if (nb == 1 && n == 2) return 12;
  if (nb == n) {
    if (odd == 0) return unit_binary_class(r);
    if (odd > 1) return 2;
    // The +-1 binaries force the odd one (in "<=" form: its coefficient equals what the others
    // can contribute beyond the right-hand side).
    const double s = r.type == 'G' ? -1 : 1;
    double neg = 0, pos = 0;
    for (size_t k = 0; k < r.a.size(); ++k)
      if (std::fabs(r.a[k]) == 1) (r.a[k] < 0 ? neg : pos) += 1;
    const double q = (s > 0 ? neg : pos) + s * e + std::max(-s * w, 0.0);
    if (std::fabs(q - std::fabs(w)) < 1e-9 && std::fabs(w) <= nb - 1) return 6;
    if (r.type == 'E' && std::fabs(pos - e + std::max(w, 0.0) - std::fabs(w)) < 1e-9 &&
        std::fabs(w) <= nb - 1)
      return 26;
    return 23;
  }
  if (nb == 1) return one_binary_class(r, e, ni, nc, units, lo);
  if (ni + nb == 0) {
    const double s = r.type == 'G' ? -1 : 1;
    bool uniform = true;
    for (size_t k = 0; k < r.a.size(); ++k) {
      const bool bounded = s * r.a[k] > 0 ? r.l[k] > -1e30 : r.u[k] < 1e30;
      uniform &= bounded && std::fabs(r.a[k]) == std::fabs(r.a[0]);
    }
    return uniform ? 24 : 16;
  }
  if (ni == 1 && nb == 0 && nc >= 2) return 33;
  if (nc == 0) return units == n ? 28 : 25;
  return 9;
}

struct PublicRows : ModelFixture {
  zktest::TempFolder dir;
  std::vector<PlainRow> rows;
  BbLpData data;
  BbIpData ip;

  void TearDown() override {
    bblpdata_free(&data);
    bbipdata_free(&ip);
    ModelFixture::TearDown();
  }
  void read(const std::string &name) {
    std::string path =
        dir.write(name + ".mps", mpstest::fixture_text("miplib3/" + name + ".mps.gz"));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
    int n = 0, m = 0;
    ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n);
    ZKgetInfo(model, ZK_IINFO_NUM_CONS, &m);
    std::vector<int> begin(n + 1), len(n), index(1);
    std::vector<double> rhs(m), lower(n), upper(n);
    std::vector<char> types(m + 1), vtypes(n + 1);
    int nz = 0;
    ZKgetInfo(model, ZK_IINFO_NUM_NONZ, &nz);
    index.resize(nz + 1);
    std::vector<double> values(nz + 1);
    ASSERT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, rhs.data(), types.data(), begin.data(),
                          len.data(), values.data(), index.data(), lower.data(), upper.data()),
              0);
    ASSERT_EQ(ZKgetVarType(model, vtypes.data()), 0);
    rows.assign(m, PlainRow{});
    for (int i = 0; i < m; ++i) rows[i].type = types[i], rows[i].rhs = rhs[i];
    for (int j = 0; j < n; ++j) {
      const bool integer = vtypes[j] != 'C';
      const char kind = integer && lower[j] == 0 && upper[j] == 1 ? 'B' : integer ? 'I' : 'C';
      for (int k = begin[j]; k < begin[j] + len[j]; ++k) {
        PlainRow &r = rows[index[k]];
        if (values[k] == 0) continue;
        if (lower[j] == upper[j]) {
          r.fixed += values[k] * lower[j];
          continue;
        }
        r.a.push_back(values[k]);
        r.kind.push_back(kind);
        r.l.push_back(lower[j]);
        r.u.push_back(upper[j]);
      }
    }
    ASSERT_EQ(bblpdata_create(model, 1, 1, &data, 0, 0, 0, 1e-9, 0, 0), 0);
    int not_integral = 0;
    ASSERT_EQ(bbipdata_create(model, &data, 0, 0, 0, 1e-6, 1e-9, &ip, 1, &not_integral), 0);
    std::vector<double> work(2 * n + m);
    ASSERT_EQ(bblpdata_reset_rows_model(&data, model, work.data(), 0, ip.int_map.data(),
                                        ip.int_lower.data(), ip.int_upper.data()),
              1);
  }
};

// Per file, the rows of each class. stein27: 117 rows of three binaries >= 1 and one row whose
// sum is at least 13; enigma: 20 equality rows whose binaries sum to 1 and one knapsack.
struct PublicCase {
  const char *file;
  std::map<int, int> counts;
};
const PublicCase kPublicCases[] = {
    {"p0033", {{2, 11}, {3, 4}, {10, 1}}},
    {"lseu", {{2, 11}, {3, 17}}},
    {"flugpl", {{9, 6}, {11, 1}, {16, 1}, {17, 5}, {25, 4}, {33, 1}}},
    {"egout", {{11, 10}, {12, 55}, {16, 28}, {24, 5}}},
    {"stein27", {{1, 1}, {4, 117}}},
    {"enigma", {{2, 1}, {3, 20}}},
    {"bell5", {{3, 15}, {8, 30}, {10, 1}, {11, 1}, {16, 16}, {17, 14}, {25, 14}}},
    {"mod008", {{2, 6}}},
    {"vpm1", {{12, 168}, {16, 42}, {24, 24}}},
    {"gt2", {{3, 2}, {10, 1}, {25, 11}, {28, 15}}},
};

TEST_F(PublicRows, EveryRowGetsTheClassOfItsMeaning) {
  for (const PublicCase &c : kPublicCases) {
    SCOPED_TRACE(c.file);
    fresh();
    bblpdata_free(&data);
    bbipdata_free(&ip);
    read(c.file);
    BbRowClassInput in;
    in.model = model;
    in.int_map = ip.int_map.data();
    in.int_lower = ip.int_lower.data();
    in.int_upper = ip.int_upper.data();
    in.lower = data.lower.data();
    in.upper = data.upper.data();
    BbRowClassResult result;
    ASSERT_EQ(bblpdata_classify_rows(&data, data.row_class.data(), in, &result), 0);
    ASSERT_EQ(result.infeasible_row, 0);
    int packing = 0;
    std::map<int, int> counts;
    for (int i = 0; i < data.row_count; ++i) {
      SCOPED_TRACE(i);
      const int got = static_cast<unsigned char>(data.row_class[i]);
      EXPECT_EQ(got, classify_plain(rows[i]));
      packing += got == 3 || got == 15;
      counts[got] += 1;
    }
    EXPECT_EQ(result.packing_count, packing);
    EXPECT_EQ(counts, c.counts);
  }
}

}  // namespace
