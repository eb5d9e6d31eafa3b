// The small pieces that the cuts on variable-bound links share: the usable literal of a column's
// upper or lower link in the separation workspace, the used mark of the disaggregation, the
// implied-bound and the flow cuts, the two-entry cut that states a link x_j <= r l, and the
// merge of a cut's repeated columns.
#ifndef MIP_LINK_CUT_TERMS_H
#define MIP_LINK_CUT_TERMS_H

#include <cstdint>
#include <vector>

struct MipBnbContext;
struct SeparationWorkspace;

// The binary of column j's upper link x_j <= u_j l (l = y, or 1 - y with *complemented set);
// -1 when vub_link holds no literal code or the link is by a general integer
// (kColMarkScaledBound).
int link_upper_binary(const MipBnbContext *ctx, const SeparationWorkspace &ws, int j,
                      bool *complemented);
// The binary of column j's lower link x_j >= vlb_coef_j l; -1 when there is none usable (no
// vlb_coef array, no literal code, or kColMarkScaledLowerBound).
int link_lower_binary(const MipBnbContext *ctx, const SeparationWorkspace &ws, int j,
                      bool *complemented);

inline double literal_value(const double *x, int y, bool complemented) {
  return complemented ? 1 - x[y] : x[y];
}

// The used mark of these cuts (kColDisaggUsed of BbLpData::col_flags) on column j.
bool link_cut_used(const MipBnbContext *ctx, int j);
void link_cut_mark(MipBnbContext *ctx, int j);

// The cut x_j <= r y as x_j - r y <= 0, or x_j <= r (1 - y) as x_j + r y <= r, the two columns
// ascending.
struct LinkCut {
  int cols[2];
  double coefs[2];
  double rhs;
};
LinkCut link_cut(int j, int y, bool complemented, double r);

// Adds the coefficients of entries on one column into the first of them, keeping the order of
// first appearance.
void merge_repeated_columns(std::vector<int> *cols, std::vector<double> *coefs);

// The sort keys and marks of merge_repeated_columns, kept by a caller that merges many cuts.
struct MergeScratch {
  std::vector<uint64_t> keys;
  std::vector<char> repeated;
};
void merge_repeated_columns(std::vector<int> *cols, std::vector<double> *coefs,
                            MergeScratch *scratch);

#endif
