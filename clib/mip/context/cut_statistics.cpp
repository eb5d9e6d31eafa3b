// Per-family cut counters: counting by tag, the report and the transfer into the MIP solution's
// counters.
#include "mip/context/cut_statistics.h"

#include <cstdio>
#include <cstring>

#include "model/log_callbacks.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

using Counter = uint32_t CutStatistics::*;

// Ties a tag to the member it counts in. The member pointer is applied to whichever CutStatistics
// the caller passes, so the table itself holds no counts.
struct TagCounter {
  const char *tag;
  Counter counter;
};

// First exact match counts; any other tag counts nowhere.
constexpr TagCounter kRowCutTags[] = {
    {"LATC", &CutStatistics::latice_cuts}, {"GMRY", &CutStatistics::mir_cuts},
    {"MIGC", &CutStatistics::disjun_cuts}, {"COFR", &CutStatistics::coef_cuts},
    {"GCDC", &CutStatistics::gcd_cuts},    {"LIFT", &CutStatistics::lift_cuts},
    {"COV", &CutStatistics::cover_cuts},   {"FLOS", &CutStatistics::flos_cuts},
    {"FLOW", &CutStatistics::flow_cuts},   {"FLOP", &CutStatistics::pflow_cuts},
};

// One report line: its counter, a second counter shown in the same sum (or null), and whether
// the text prints a signed value.
struct ReportLine {
  // A printf format with exactly one conversion, which must agree with is_signed: %d when it is
  // true, %u when it is false.
  const char *text;
  // Never null, since value_of reads it without a test; it also identifies the line in
  // counted_sum.
  Counter first;
  Counter second;
  bool is_signed;
};

// Lines are printed in this order. counted_sum walks the same table, so a new line also takes part
// in the decision about the empty lines unless it is excluded there. Counts with and without
// "(basis)" have separate lines here, though divbandb_cut_stats_to_info adds them together.
constexpr ReportLine kReportLines[] = {
    {"\n Contra cuts added          :%u", &CutStatistics::contra_cuts, nullptr, false},
    {"\n Obj cuts added             :%u", &CutStatistics::obj_cuts, nullptr, false},
    {"\n Gub cuts added             :%u", &CutStatistics::gub_cuts, nullptr, false},
    {"\n Lift cuts added            :%u", &CutStatistics::lift_cuts, nullptr, false},
    {"\n Lift cuts added            :%u (basis)", &CutStatistics::lift_basis_cuts, nullptr, false},
    {"\n Flow cuts added            :%u", &CutStatistics::flow_cuts, &CutStatistics::flos_cuts,
     false},
    {"\n PFlow cuts added           :%u", &CutStatistics::pflow_cuts, nullptr, false},
    {"\n Flow cuts added            :%u (basis)", &CutStatistics::flow_basis_cuts,
     &CutStatistics::flos_basis_cuts, false},
    {"\n MIR cuts added             :%d", &CutStatistics::mir_cuts, nullptr, true},
    {"\n DISJUN cuts added          :%u", &CutStatistics::disjun_cuts, nullptr, false},
    {"\n DISJUN cuts added          :%u (basis)", &CutStatistics::disjun_basis_cuts, nullptr,
     false},
    {"\n Gomory cuts added          :%d", &CutStatistics::gomory_cuts, nullptr, true},
    {"\n Gcd cuts added             :%u", &CutStatistics::gcd_cuts, nullptr, false},
    {"\n Gcd cuts added             :%u (basis)", &CutStatistics::gcd_basis_cuts, nullptr, false},
    {"\n Clique cuts added          :%u", &CutStatistics::clique_cuts, nullptr, false},
    {"\n Disagg cuts added          :%u", &CutStatistics::disagg_cuts, nullptr, false},
    {"\n Planloc cuts added         :%u", &CutStatistics::planloc_cuts, nullptr, false},
    {"\n Latice cuts added          :%u", &CutStatistics::latice_cuts, nullptr, false},
    {"\n Latice cuts added          :%u (basis)", &CutStatistics::latice_basis_cuts, nullptr,
     false},
    {"\n Coef cuts added            :%u", &CutStatistics::coef_cuts, nullptr, false},
    {"\n Coef cuts added            :%u (basis)", &CutStatistics::coef_basis_cuts, nullptr, false},
    {"\n Cover cuts added           :%u", &CutStatistics::cover_cuts, nullptr, false},
    {"\n Cover cuts added           :%u (basis)", &CutStatistics::cover_basis_cuts, nullptr, false},
    {"\n Cardinality cuts added     :%u", &CutStatistics::cardinality_cuts, nullptr, false},
    {"\n ECardinality cuts added    :%u", &CutStatistics::ecardinality_cuts, nullptr, false},
};

// Which counters each cut counter of the MIP solution sums.
struct InfoSum {
  // Used directly as the index into the solution's cut_counts.
  MipCutKind kind;
  // Places a row does not fill are null member pointers, which the transfer skips. The flow cover
  // row uses all five, so a longer sum needs a larger array.
  Counter parts[5];
};

// Each counter stands in exactly one row; listing it in a second would count its cuts twice in the
// solution. The grouping is coarser than the report's: the MIR, DISJUN and Gomory lines, for
// example, all go into kCutGomory.
constexpr InfoSum kInfoSums[] = {
    {kCutObjective, {&CutStatistics::obj_cuts}},
    {kCutContra, {&CutStatistics::contra_cuts}},
    {kCutGubCover, {&CutStatistics::gub_cuts}},
    {kCutLift, {&CutStatistics::lift_cuts, &CutStatistics::lift_basis_cuts}},
    {kCutFlowCover,
     {&CutStatistics::flow_cuts, &CutStatistics::flow_basis_cuts, &CutStatistics::pflow_cuts,
      &CutStatistics::flos_cuts, &CutStatistics::flos_basis_cuts}},
    {kCutGomory,
     {&CutStatistics::gomory_cuts, &CutStatistics::mir_cuts, &CutStatistics::disjun_cuts,
      &CutStatistics::disjun_basis_cuts}},
    {kCutGcd, {&CutStatistics::gcd_cuts, &CutStatistics::gcd_basis_cuts}},
    {kCutClique, {&CutStatistics::clique_cuts}},
    {kCutDisaggregation, {&CutStatistics::disagg_cuts}},
    {kCutPlantLocation, {&CutStatistics::planloc_cuts}},
    {kCutLattice, {&CutStatistics::latice_cuts, &CutStatistics::latice_basis_cuts}},
    {kCutCoefReduction, {&CutStatistics::coef_cuts, &CutStatistics::coef_basis_cuts}},
    {kCutKnapsackSurrogate, {&CutStatistics::cover_cuts, &CutStatistics::cover_basis_cuts}},
    {kCutCardGub, {&CutStatistics::cardinality_cuts, &CutStatistics::ecardinality_cuts}},
};

// Adds the second counter only when the line has one: 3 flow cuts and 2 in flos_cuts show as 5.
// The sum is a uint32_t and wraps beyond that range.
uint32_t value_of(const CutStatistics &s, const ReportLine &line) {
  return s.*line.first + (line.second ? s.*line.second : 0);
}

// The sum that decides the empty lines around the report: every counter but the spare one and
// the clique and plant-location counters.
uint64_t counted_sum(const CutStatistics &s) {
  // 64 bits wide, so that adding up the 32-bit line values cannot wrap round to 0 and drop the
  // empty lines.
  uint64_t sum = 0;
  for (const ReportLine &line : kReportLines) {
    // A run with only clique or plant-location cuts therefore still prints their lines, but
    // without the empty lines around them.
    if (line.first == &CutStatistics::clique_cuts || line.first == &CutStatistics::planloc_cuts)
      continue;
    sum += value_of(s, line);
  }
  return sum;
}

// Formats one value and hands the text to the model's log. snprintf cuts a text that would exceed
// the buffer, so a longer format in the table cannot write past it.
void write_line(SolverModel *model, const ReportLine &line, uint32_t value) {
  char text[256];
  // The argument type has to match the conversion in the format, hence two calls. A signed line
  // shows a count above 2^31 - 1 as negative.
  if (line.is_signed)
    std::snprintf(text, sizeof text, line.text, static_cast<int>(value));
  else
    std::snprintf(text, sizeof text, line.text, value);
  model_forward_log_line(model, text);
}

}  // namespace

// Adds one to the counter of the tag and returns 1, or returns 0 when nothing was counted. The
// comparison is exact and case-sensitive: "COV" counts as a cover cut, "COVER" does not. Counters
// without an entry in kRowCutTags are not reached from here.
int divbandb_count_row_cut(CutStatistics *stats, const char *tag) {
  // strcmp needs a real string, so a null tag has to leave before the loop.
  if (!tag) return 0;
  for (const TagCounter &entry : kRowCutTags) {
    if (std::strcmp(tag, entry.tag) != 0) continue;
    ++(stats->*entry.counter);
    return 1;
  }
  return 0;
}

// Without a model or a log callback it returns before stats is read. Otherwise it prints the lines
// whose value is not 0, and nothing at all when every counter is 0.
void divbandb_cut_report(const CutStatistics *stats, SolverModel *model) {
  if (!model || !model->log_cb) return;
  // Decided once, so the opening and the closing empty line appear together or not at all.
  const bool framed = counted_sum(*stats) != 0;
  if (framed) model_forward_log_line(model, "\n");
  for (const ReportLine &line : kReportLines) {
    const uint32_t value = value_of(*stats, line);
    if (value != 0) write_line(model, line, value);
  }
  if (framed) model_forward_log_line(model, "\n");
}

// Adds to the solution's counts instead of replacing them and leaves stats unchanged, so a second
// call with the same stats counts its cuts again. A count of 3 with 4 gcd_cuts and 1
// gcd_basis_cuts becomes 8.
void divbandb_cut_stats_to_info(const CutStatistics *stats, SolverModel *model) {
  // A null model and a model without a MIP solution end the same way: nothing is transferred.
  MipSolution *mip = model ? model->mip_solution : nullptr;
  if (!mip) return;
  for (const InfoSum &sum : kInfoSums) {
    uint32_t add = 0;
    for (Counter part : sum.parts)
      if (part) add += stats->*part;
    // The addition is done unsigned because overflow of a signed int is undefined, while the
    // unsigned sum wraps.
    mip->cut_counts[sum.kind] =
        static_cast<int32_t>(static_cast<uint32_t>(mip->cut_counts[sum.kind]) + add);
  }
}
