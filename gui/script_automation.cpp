/*
 * Runs a command script in the engine for a client and reports the outcome as a result number.
 * RunScript refuses a second run while one is active, converts the arguments and hands them to
 * runChecked, which lends the client's arrays to the host and then calls runInEngine.
 * RunScriptRange first collects the script from workbook cells and then takes the same path. The
 * stages stop at the first failure and pass its number up, with kRan, being 0, meaning to go on.
 */
#include "gui/script_automation.h"

#include <QScopedValueRollback>
#include <cstring>
#include <new>
#include <vector>

#include "ext/sheetlink/sheetlink.h"
#include "gui/engine_host.h"
#include "gui/tarpo_app.h"
#include "tarpf.h"

namespace {

// A cell of the script range holds at most one command line.
constexpr int kCellWidth = 800;

// canConvert judges by the types, not by the contents of the value.
bool convertsTo(const QVariant &value, QMetaType type) {
  return value.isValid() && value.canConvert(type);
}

// The range's cells, row by row, one line each; copied out of the link before it closes.
int32_t readRangeText(const QString &workbook, const QByteArray &range, QByteArray *text) {
  void *link = nullptr;
  if (!XLXINIT(&link)) return ScriptAutomation::kLinkFailed;
  int cells = 0;
  const bool opened = XLXOPENFILE(&link, workbook.toLocal8Bit().constData()) != 0;
  // Once XLXINIT has succeeded, the link is closed with XLXEXIT on every return. A file that does
  // not open gives kLinkFailed; a range without a positive cell count gives kRangeUnreadable.
  if (!opened || !XLXGETCELLCOUNT(&link, range.constData(), &cells) || cells <= 0) {
    XLXEXIT(&link);
    return opened ? ScriptAutomation::kRangeUnreadable : ScriptAutomation::kLinkFailed;
  }
  // One block of fixed-width cells: 3 cells take 2400 bytes, and the cell with k = 2 starts at
  // byte 1600.
  std::vector<char> names(static_cast<size_t>(cells) * kCellWidth);
  int read = 0;
  int status = 0;
  XLXGETSETMEMBERS(&link, range.constData(), names.data(), &cells, &kCellWidth, &read, &status);
  if (status == 0) {
    for (int k = 0; k < read; ++k) {
      const char *cell = names.data() + static_cast<size_t>(k) * kCellWidth;
      // strnlen stops at the cell width, so a cell filled to its last byte without a terminator
      // does not run into the next one.
      const QByteArray line(cell, static_cast<qsizetype>(strnlen(cell, kCellWidth)));
      if (line.isEmpty()) continue;
      text->append(line);
      text->append('\n');
    }
  }
  XLXEXIT(&link);
  if (status != 0) return ScriptAutomation::kRangeUnreadable;
  return text->isEmpty() ? ScriptAutomation::kRangeEmpty : ScriptAutomation::kRan;
}

}  // namespace

int32_t ScriptAutomation::RunScript(const QVariant &script, const QVariant &outputFile,
                                    const QVariant &count, const QVariant &values,
                                    const QVariant &indices) {
  // A script started from inside a running script's own events finds the engine busy too.
  if (running_ || !app_->IsEngineIdle()) return kBusy;
  // Resets running_ to false on leaving, whichever result is returned.
  const QScopedValueRollback<bool> running(running_, true);
  app_->ChangeBusyCount(true);
  int32_t result = kConversionFailed;
  if (convertsTo(script, QMetaType::fromType<QString>()) &&
      (!outputFile.isValid() || convertsTo(outputFile, QMetaType::fromType<QString>())) &&
      convertsTo(count, QMetaType::fromType<int>())) {
    result = runChecked(script.toString().toLocal8Bit(), outputFile.toString().toLocal8Bit(),
                        count.toInt(), values, indices);
  }
  // Runs after failed attempts too, so the host keeps no pointers into the client's arrays once
  // the call has returned.
  host_->clearLentMemory();
  app_->ChangeBusyCount(false);
  return result;
}

int32_t ScriptAutomation::runChecked(const QByteArray &script, const QByteArray &outputFile,
                                     int32_t count, const QVariant &values,
                                     const QVariant &indices) {
  if (script.isEmpty()) return kEmptyScript;
  if (count < 0) return kNegativeCount;
  // With a count of 0 the two array arguments are not looked at and may be invalid QVariants.
  if (count > 0) {
    if (const int32_t failed = lendArrays(count, values, indices)) return failed;
  }
  return runInEngine(script, outputFile);
}

// Pointer k reaches the value-array element whose number is the k-th index, and the elements
// after it up to the array's end; an index outside the value array is refused.
int32_t ScriptAutomation::lendArrays(int32_t count, const QVariant &values,
                                     const QVariant &indices) {
  if (values.metaType() != QMetaType::fromType<ClientRealArray>()) return kValuesNotReals;
  if (indices.metaType() != QMetaType::fromType<ClientIntArray>()) return kIndicesNotIntegers;
  const auto reals = values.value<ClientRealArray>();
  const auto numbers = indices.value<ClientIntArray>();
  if (reals.dimensions != 1) return kIndicesNotIntegers;
  if (reals.count < 0) return kBadBounds;
  if (!reals.data) return kValuesInaccessible;
  if (numbers.dimensions != 1) return kIndicesNotIntegers;
  if (numbers.count < count) return kBadBounds;
  if (!numbers.data) return kIndicesNotIntegers;
  std::vector<CEngineHost::LentMemory> pointers;
  try {
    pointers.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc &) {
    return kNoMemory;
  }
  // The sum is formed in 64 bits, so a lower bound near the int32_t limit cannot overflow. With
  // lower bound 1 and 5 values, end is 6; index 3 then gives a pointer to data + 2 with 6 - 3 = 3
  // elements in reach.
  const int64_t end = int64_t{reals.lowerBound} + reals.count;
  for (int32_t k = 0; k < count; ++k) {
    const int64_t index = numbers.data[k];
    if (index < reals.lowerBound || index >= end) return kBadBounds;
    pointers.push_back({reals.data + (index - reals.lowerBound), end - index});
  }
  // Reached only when all the indices have passed, so a refused call lends nothing.
  host_->lendMemory(std::move(pointers), numbers.lowerBound);
  return kRan;
}

// The script's memory take is popped on every way out once it was pushed; the engine's input
// end flag of the script's run does not outlast it.
int32_t ScriptAutomation::runInEngine(const QByteArray &script, const QByteArray &outputFile) {
  TPOTYPE *state = app_->engine().state();
  int32_t status = 0;
  DOMEMTAKE(state, &status);
  if (status != 0) return kTakeRefused;
  host_->beginScriptRun(script);
  if (!outputFile.isEmpty()) {
    // The length counts the terminating null: a name of 7 bytes is passed as 8.
    const auto length = static_cast<int32_t>(outputFile.size() + 1);
    DVRTOUT(state, outputFile.constData(), &length, &status);
    if (status != 0) {
      // The output file failed after the run had begun, so the run is ended here as well. The
      // memory take is undone only if endScriptRun returns true.
      if (host_->endScriptRun()) UNDOMEMTAKE(state);
      return kOutputFileFailed;
    }
  }
  // Saved before COMMND and put back after it, so the caller's flag survives whatever the script
  // does to it.
  const int32_t inputEnded = GETINPUTEND(state);
  // The number itself travels in the pointer's bits; it is not an address to be followed.
  void *const context = reinterpret_cast<void *>(kScriptContext);
  COMMND(app_->engine().work(), state, &context);
  SETINPUTEND(state, &inputEnded);
  if (host_->endScriptRun()) UNDOMEMTAKE(state);
  if (!outputFile.isEmpty()) RVRTOUT(state);
  return kRan;
}

int32_t ScriptAutomation::RunScriptRange(const QVariant &range) {
  if (range.metaType() != QMetaType::fromType<QString>() || range.toString().isEmpty()) {
    return kNegativeCount;
  }
  QByteArray text;
  // The range is read before RunScript checks for a running script, so an unreadable or empty
  // range gives its own number even when the engine is busy.
  if (const int32_t failed = readRangeText(workbook_, range.toString().toLocal8Bit(), &text)) {
    return failed;
  }
  return RunScript(QString::fromLocal8Bit(text), QString(), 0, QVariant(), QVariant());
}
