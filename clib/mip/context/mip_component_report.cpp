// The statistics report of an integer solve (see mip_component_report.h).
#include "mip/context/mip_component_report.h"

#include <cstdio>

#include "model/solution_records.h"
#include "zunka.h"

namespace {

// Turns the counters of presolve passes and search components into rows of the solution record,
// and those rows into log lines. The two steps meet only in the record: mip_report_store refills
// it, and mip_report_lines reads nothing else, so the log shows just the rows that were kept. The
// assertions here let a MipFamily value be cast to the public family code and back without a
// mapping table.
static_assert(static_cast<int>(MipFamily::kSearch) == ZK_MIP_STAT_SEARCH);
static_assert(static_cast<int>(MipFamily::kSeparator) == ZK_MIP_STAT_SEPARATOR);
static_assert(static_cast<int>(MipFamily::kHeuristic) == ZK_MIP_STAT_HEURISTIC);
static_assert(static_cast<int>(MipFamily::kPropagator) == ZK_MIP_STAT_PROPAGATOR);
static_assert(static_cast<int>(MipFamily::kBranching) == ZK_MIP_STAT_BRANCHING);
static_assert(kMipStatNameChars == ZK_MIP_STAT_NAME_LENGTH);

// Appends a row while the record has room.
void add_row(MipSolution *mip, const char *name, int family, double calls, double seconds,
             double found, double used) {
  // Further rows are dropped without a sign to the caller; as presolve rows are stored first, a
  // full record loses the last component rows.
  if (mip->stat_row_count >= kMipStatRowsHeld) return;
  MipStatRow &row = mip->stat_rows[mip->stat_row_count++];
  row = MipStatRow{};
  // A name longer than the field is cut to fit and still null-terminated.
  std::snprintf(row.name, sizeof row.name, "%s", name);
  row.family = family;
  row.calls = calls;
  row.seconds = seconds;
  row.found = found;
  row.used = used;
}

const char *family_name(int family) {
  // Presolve has a public code but no MipFamily member, so it must be caught before the cast
  // below.
  if (family == ZK_MIP_STAT_PRESOLVE) return "presolve";
  return mip_family_name(static_cast<MipFamily>(family));
}

std::string table_line(const char *family, const char *name, const char *calls, const char *seconds,
                       const char *found, const char *used) {
  char text[200];
  // The widths are minimums: a longer text is not cut but pushes the columns after it to the
  // right.
  std::snprintf(text, sizeof text, "%-11s %-31s %10s %10s %10s %10s\n", family, name, calls,
                seconds, found, used);
  return text;
}

std::string number(double v, const char *format) {
  char text[40];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string sum_line(const char *what, double seconds) {
  return std::string(what) + number(seconds, "%.3f") + " seconds\n";
}

}  // namespace

void mip_report_take_passes(const MipPassCounts *passes, MipComponentReport *report) {
  report->passes.clear();
  // Copies kStageCount entries, so the caller's array must hold at least that many and need not
  // outlive this call.
  if (passes) report->passes.assign(passes, passes + kStageCount);
}

void mip_report_store(const MipComponentReport &report, MipSolution *mip) {
  mip->stat_row_count = 0;
  for (std::size_t k = 0; k < report.passes.size(); ++k) {
    // The position in the vector is the stage number, so passes must stay in MipPassStage order or
    // rows get the wrong names.
    const MipPassCounts &c = report.passes[k];
    if (c.runs == 0) continue;
    add_row(mip, mippre_stage_name(static_cast<MipPassStage>(k)), ZK_MIP_STAT_PRESOLVE,
            static_cast<double>(c.runs), c.seconds, static_cast<double>(c.reduced),
            static_cast<double>(c.removed));
  }
  for (const MipComponentRow &row : report.components) {
    const MipComponentCounters &c = row.counts;
    if (c.calls == 0) continue;
    add_row(mip, row.name, static_cast<int>(row.family), static_cast<double>(c.calls), c.seconds,
            static_cast<double>(c.found), static_cast<double>(c.used));
  }
}

std::vector<std::string> mip_report_lines(const MipSolution &mip) {
  std::vector<std::string> lines;
  if (mip.stat_row_count <= 0) return lines;
  lines.push_back("\nComponent statistics (exclusive seconds):\n");
  lines.push_back(table_line("family", "name", "calls", "seconds", "found", "used"));
  double presolve = 0, search = 0;
  for (int r = 0; r < mip.stat_row_count; ++r) {
    const MipStatRow &row = mip.stat_rows[r];
    (row.family == ZK_MIP_STAT_PRESOLVE ? presolve : search) += row.seconds;
    lines.push_back(table_line(family_name(row.family), row.name, number(row.calls, "%.0f").c_str(),
                               number(row.seconds, "%.3f").c_str(),
                               number(row.found, "%.0f").c_str(),
                               number(row.used, "%.0f").c_str()));
  }
  // A zero sum gets no line, for example when no presolve row was stored.
  if (presolve > 0) lines.push_back(sum_line("Presolve passes: ", presolve));
  if (search > 0) lines.push_back(sum_line("Search rows    : ", search));
  return lines;
}
