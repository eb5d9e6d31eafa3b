/*
 * Leads the engine's callbacks, plain functions that carry no object of their own, through one
 * shared pointer to the windows that serve them. fillCallbacks sets that pointer along with the
 * table's slots, and the destructor takes it back. Each callback copes with a missing object or
 * window by giving a fixed answer, so the engine can call at any time. Questions to the user run a
 * dialog inside the callback, which keeps the engine waiting until it is closed.
 */
#include "gui/engine_windows.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "gui/gui_helpers.h"
#include "gui/request_dialogs.h"
#include "gui/tarpo_app.h"
#include "tarpf.h"

namespace {

EngineWindows *g_windows = nullptr;

// Null in two cases: no object serves the callbacks, or the window was destroyed early and its
// QPointer cleared itself. A non-null result therefore also proves that g_windows is set.
CStatDlg *status() {
  return g_windows ? g_windows->statusWindow() : nullptr;
}

int32_t statusUpdate(void **, const int32_t *code, const int32_t *value) {
  if (CStatDlg *window = status()) window->UpdateCounter(*code, *value);
  return 1;
}

int32_t progress(void **, int32_t *progressInt, double *progressDouble) {
  if (CStatDlg *window = status()) window->UpdateProgress(progressInt, progressDouble);
  return 0;
}

int32_t memory(const int64_t *freeWords, const int64_t *totalWords) {
  CStatDlg *window = status();
  if (window && g_windows->commandLoopReached()) window->ShowMemory(*freeWords, *totalWords);
  return 1;
}

int32_t clearAndShow(const int32_t *zeroCounters) {
  CStatDlg *window = status();
  if (!window) return 1;
  window->Reset(*zeroCounters != 0);
  // The counters are reset whether or not the window is shown; any value but 1 leaves its
  // visibility as it was.
  if (g_windows->engineValue(EngineWindows::kShowStatusCode) == 1) window->show();
  return 1;
}

int32_t clear(const int32_t *zeroCounters) {
  if (CStatDlg *window = status()) window->Reset(*zeroCounters != 0);
  return 1;
}

int32_t restartClock() {
  if (CStatDlg *window = status()) window->RestartClock();
  return 1;
}

int32_t clearName() {
  if (CStatDlg *window = status()) window->ClearName();
  return 1;
}

int32_t hideStatus() {
  if (CStatDlg *window = status()) window->hide();
  return 1;
}

int32_t copyCounters(int32_t *counters) {
  if (CStatDlg *window = status()) {
    window->CopyCounters(counters);
  } else {
    // The caller's array must hold kCounterCount entries; without a window it gets zeros, not
    // whatever was in it before.
    std::fill(counters, counters + CStatDlg::kCounterCount, 0);
  }
  return 1;
}

int32_t setInterruptFlag(const int32_t *flag) {
  PumpPendingEvents();
  if (CStatDlg *window = status()) window->setInterruptRequest(*flag != 0);
  return 1;
}

int32_t userInterrupt(void **, int32_t *flag) {
  // Events run before the flag is read, so that a request still waiting in the queue can count in
  // this answer. The window is looked up only afterwards, since an event may have destroyed it.
  PumpPendingEvents();
  CStatDlg *window = status();
  *flag = window && window->interruptRequested() ? 1 : 0;
  return *flag;
}

// The text up to its length (the engine's texts are NUL-terminated).
QString engineText(const char *text, int32_t length) {
  if (!text || length <= 0) return QString();
  const std::string_view bytes(text, static_cast<size_t>(length));
  return QString::fromLocal8Bit(bytes.substr(0, bytes.find('\0')));
}

int32_t pause(TPOTYPE *, const char *text, int32_t length, const int32_t *count) {
  if (!g_windows || !g_windows->pauseWindow()) return 0;
  // A positive length caps the count: count 12 with length 8 shows 8 characters, with length 0 all
  // 12. A count of 0 or less gives an empty text.
  const int32_t shown = *count > 0 ? std::min(*count, length > 0 ? length : *count) : 0;
  return g_windows->pauseWindow()->Pause(engineText(text, shown));
}

// Returns 1 even when the user cancels, so the outcome is in *status: 0 with *value set, or 1 with
// *value untouched. A length of 0 or less means that the name is measured up to its NUL.
int32_t runtimeInput(const char *name, int32_t length, const int32_t *mode, double *value,
                     int32_t *status) {
  *status = 1;
  if (!g_windows) return 1;
  CRuntimeDataDlg dialog(engineText(name, length > 0 ? length : int32_t(std::strlen(name))), *mode,
                         g_windows->dialogParent());
  if (dialog.exec() == QDialog::Accepted) {
    *value = dialog.value();
    *status = 0;
  }
  return 1;
}

int32_t warn(const char *text, int32_t, int32_t *halt) {
  *halt = 1;
  if (!g_windows) return 1;
  g_windows->flushOutput();
  // The text is NUL-terminated: the length argument carries no meaning.
  CWarnDlg dialog(engineText(text, int32_t(std::strlen(text))), g_windows->dialogParent());
  *halt = dialog.exec() == QDialog::Accepted ? 0 : 1;
  return *halt;
}

int32_t recordPoint(const char *name, int32_t length, const double *key, const double *value) {
  if (!g_windows) return 0;
  const std::string_view text(name, static_cast<size_t>(std::max(length, 0)));
  return g_windows->chartData().AddPoint(text, *key, *value);
}

}  // namespace

EngineWindows::EngineWindows(CTARPOApp *app) : app_(app) {
  CStatDlg::Services services;
  services.clock = &app_->clock();
  // Asks at each call, so the window can be built before the engine has its state.
  services.engineValue = [this](int32_t code) { return engineValue(code); };
  status_ = new CStatDlg(std::move(services));
  pause_ = new CPauseDlg;
}

EngineWindows::~EngineWindows() {
  // Another object may have filled a table since; its pointer must survive this one's end.
  if (g_windows == this) g_windows = nullptr;
  delete status_.data();
  delete pause_.data();
}

EngineWindows *EngineWindows::current() {
  return g_windows;
}

void EngineWindows::fillCallbacks(HOSTCALLBACKS *table) {
  g_windows = this;
  table->STATUPD = statusUpdate;
  table->NWATSUPC = progress;
  table->WATSUPGEN = progress;
  table->STSMEM = memory;
  table->CLRSTS = clearAndShow;
  table->CLRSTAT = clear;
  table->CLRSOLVETIME = restartClock;
  table->NULLNAME = clearName;
  table->HIDESTATUSWINDOW = hideStatus;
  table->GETGENERATESTATUS = copyCounters;
  table->SETFEINTFLAG = setInterruptFlag;
  table->USERINTERRUPT = userInterrupt;
  table->PAWS = pause;
  table->GETRTIC = runtimeInput;
  table->WARN = warn;
  table->RECVAR = recordPoint;
}

// Gives 0 until both the record and the work memory are there, which a caller cannot tell from a
// true 0. The real result is dropped.
int32_t EngineWindows::engineValue(int32_t code) const {
  EngineState &engine = app_->engine();
  if (!engine.state() || !engine.work()) return 0;
  const int32_t get = 0;
  double dvalue = 0.0;
  int32_t ivalue = 0;
  LINKTOTARP(engine.work(), engine.state(), &get, &code, &dvalue, &ivalue);
  return ivalue;
}

QWidget *EngineWindows::dialogParent() const {
  return QApplication::activeWindow();
}
