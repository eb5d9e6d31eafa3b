// The windows through which the engine shows its progress and asks the user something while a
// request runs, kept for the program's life, and the host callbacks that lead to them: the
// status window (STATUPD, NWATSUPC, WATSUPGEN, STSMEM, CLRSTS, CLRSTAT, CLRSOLVETIME, NULLNAME,
// GETGENERATESTATUS, HIDESTATUSWINDOW, SETFEINTFLAG, USERINTERRUPT), the pause window (PAWS), the
// runtime input and the @WARN dialog (GETRTIC, WARN) and the chart's point buffer (RECVAR).
// One object at a time serves the callbacks: the one that filled the table last.
#ifndef GUI_ENGINE_WINDOWS_H
#define GUI_ENGINE_WINDOWS_H

#include <QPointer>
#include <functional>

#include "gui/chart_data_buffer.h"
#include "gui/request_dialogs.h"
#include "gui/status_window.h"
#include "tarpf.h"

class CTARPOApp;

class EngineWindows {
 public:
  // The engine value of LINKTOTARP code 35 that shows the status window on CLRSTS.
  static constexpr int32_t kShowStatusCode = 35;

  explicit EngineWindows(CTARPOApp *app);
  ~EngineWindows();
  EngineWindows(const EngineWindows &) = delete;
  EngineWindows &operator=(const EngineWindows &) = delete;

  // Puts this object's callbacks into the table's slots and makes it the one they reach.
  void fillCallbacks(HOSTCALLBACKS *table);
  static EngineWindows *current();

  CStatDlg *statusWindow() const { return status_; }
  CPauseDlg *pauseWindow() const { return pause_; }
  CVStream &chartData() { return chart_; }
  // STSMEM reaches the status window only once the engine runs its command loop.
  void setCommandLoopReached(bool reached) { commandLoopReached_ = reached; }
  bool commandLoopReached() const { return commandLoopReached_; }
  // The engine's output is written out before a @WARN text is shown.
  void setFlushOutput(std::function<void()> flush) { flushOutput_ = std::move(flush); }
  void flushOutput() const {
    if (flushOutput_) flushOutput_();
  }
  int32_t engineValue(int32_t code) const;
  QWidget *dialogParent() const;

 private:
  CTARPOApp *app_;
  QPointer<CStatDlg> status_;
  QPointer<CPauseDlg> pause_;
  CVStream chart_;
  bool commandLoopReached_ = false;
  std::function<void()> flushOutput_;
};

#endif
