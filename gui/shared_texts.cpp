/*
 * Holds two tables of fixed texts and looks them up by position through one bounds-checked helper.
 * A position outside a table gives an empty string, so callers need no check of their own.
 */
#include "gui/shared_texts.h"

namespace {

// The position in the table is the document type code, so the order must stay: code 2 is "Tarpo
// Report".
constexpr std::array<const char *, kWindowTypeCount> kWindowTypeNames = {
    "",
    "Tarpo Model",
    "Tarpo Report",
    "Command Window",
    "Solution Report",
    "Generated Model Report",
    "Range Report",
    "Export Summary Report",
    "Model Formulation Report",
    "Tarpo Data",
    "Tarpo Command Script",
    "Tarpo Model (Text Only)",
    "Tarpo Graph",
    "Tarpo Matrix Picture",
    "Tarpo Model Stats",
    "Tarpo Debug Report",
    "Zunka Model",
    "Grid Report",
    "Generated Dual Model Report",
    "Generated Deteq Model Report",
    "Generated Scenario Model Report",
    "Nonlinear Row Report"};

// The order must match FileFilterPosition in the header.
constexpr std::array<const char *, kFileFilterCount> kFileFilters = {
    "Tarpo Models (*.qx4)|*.qx4|", "Tarpo Text Models (*.tpo)|*.tpo|", "Tarpo Data (*.tdt)|*.tdt|",
    "Tarpo Script (*.tsx)|*.tsx|", "Tarpo Report (*.qxr)|*.qxr|",      "MPS Models (*.mps)|*.mps|",
    "Zunka Models (*.ztx)|*.ztx|", "MPI Models (*.mpi)|*.mpi|",        "All Files (*.*)|*.*|"};

template <size_t N>
QString entryOf(const std::array<const char *, N> &table, int index) {
  return index >= 0 && index < static_cast<int>(N)
             ? QString::fromLatin1(table[static_cast<size_t>(index)])
             : QString();
}

}  // namespace

QString WindowTypeName(int code) {
  return entryOf(kWindowTypeNames, code);
}

QString FileFilter(int position) {
  return entryOf(kFileFilters, position);
}

// Positions 2 and 8 give "Tarpo Data (*.tdt)|*.tdt|All Files (*.*)|*.*||". A position outside the
// table adds nothing, and an empty list gives a single bar.
QString FileFilterString(std::initializer_list<int> positions) {
  QString filter;
  for (int position : positions) filter += FileFilter(position);
  return filter + u'|';
}
