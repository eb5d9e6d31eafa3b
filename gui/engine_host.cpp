/*
 * Connects the computing engine to the windows. The engine calls plain functions from a table, and
 * these pass the call to the host that filled the table last. Output gathers in one line buffer
 * until a flush sends it to the innermost capture, or else to the log file and the command window.
 * For input the engine calls EventLoop, which runs the program's events until a typed line, a
 * script line, a pending take or a stop request ends the wait. The host also lends client arrays
 * to the engine and keeps the solve buttons in step with nested solves.
 */
#include "gui/engine_host.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMessageBox>
#include <QTextBlock>
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "gui/app_dialogs.h"
#include "gui/child_frames.h"
#include "gui/engine_windows.h"
#include "gui/front_end_errors.h"
#include "gui/gui_helpers.h"
#include "gui/main_frame.h"
#include "gui/model_window.h"
#include "gui/next_best_window.h"
#include "gui/small_dialogs.h"
#include "gui/tarpo_app.h"
#include "tarpf.h"

namespace {

// LINKTOTARP codes the host reads.
constexpr int32_t kReportRouteCode = 34;
constexpr int32_t kErrorDialogCode = 41;
constexpr int32_t kCommandWidthCode = 76;

CEngineHost *g_host = nullptr;

// A text argument up to its length or its NUL, whichever comes first.
QString engineText(const char *text, int32_t length) {
  if (!text) return QString();
  // With a length of 0 or less the text has to end in a NUL, since strlen then finds its end. With
  // a positive length the NUL may be absent: find gives npos and substr keeps everything.
  const size_t limit = length > 0 ? static_cast<size_t>(length) : std::strlen(text);
  const std::string_view bytes(text, limit);
  return EditorTextOfEngine(bytes.substr(0, bytes.find('\0')));
}

// The active window can be null, for example while another program has the focus; a dialog then
// opens without a parent.
QWidget *dialogParent() {
  return QApplication::activeWindow();
}

}  // namespace

// Latin-1 turns each byte into exactly one character, so no byte can fail to convert. Only the
// pair CR LF becomes a line end; a lone CR stays in the text.
QString EditorTextOfEngine(std::string_view bytes) {
  QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text;
}

// The table's routines: each finds the host that filled the table last.
struct EngineHostCallbacks {
  // Only the lowest bit of each flag counts, so 1 and -1 both mean yes, while 0 and 2 mean no.
  static int32_t textOut(const char *text, int32_t, const int32_t *newline, const int32_t *direct) {
    if (g_host && text) g_host->TextOut(text, (*newline & 1) != 0, (*direct & 1) != 0);
    return 1;
  }
  static int32_t flush() {
    if (g_host) g_host->FlushOutput();
    return 1;
  }
  // There is no pause while output is captured, as the user then has no new text on the screen to
  // read.
  static int32_t more() {
    if (g_host && !g_host->IsCapturing()) g_host->moreWindow()->Pause();
    return 1;
  }
  static int32_t readLine(char *buffer, int32_t capacity) {
    if (g_host && buffer) g_host->ReadCommandLine(buffer, capacity);
    return 1;
  }
  // The results are preset to "no line, stop", so without a host the engine is told to end instead
  // of asking again forever.
  static int32_t eventLoop(char *buffer, int32_t capacity, int32_t *typed, int32_t *stop) {
    *typed = 0;
    *stop = 1;
    if (g_host) g_host->EventLoop(buffer, capacity, typed, stop);
    return 1;
  }
  // A cancelled dialog leaves the length at 0 and the answer buffer untouched. Otherwise one byte
  // is kept for the NUL: a capacity of 10 takes at most 9 characters, or kMaxAnswer if that is
  // less.
  static int32_t ask(const char *prompt, int32_t length, char *answer, int32_t capacity,
                     int32_t *answerLength) {
    *answerLength = 0;
    CGetrspDlg dialog(engineText(prompt, length), dialogParent());
    if (dialog.exec() != QDialog::Accepted || capacity <= 0) return 1;
    const QByteArray text =
        dialog.answer().toLatin1().left(std::min<qsizetype>(capacity - 1, CGetrspDlg::kMaxAnswer));
    std::memcpy(answer, text.constData(), static_cast<size_t>(text.size()));
    answer[text.size()] = '\0';
    *answerLength = static_cast<int32_t>(text.size());
    return 1;
  }
  // A message printed with error dialogs on is captured and shown in the error window only.
  static int32_t record(TPOTYPE *, const int32_t *flag) {
    if (!g_host || g_host->engineValue(kErrorDialogCode) == 0) return 1;
    if (*flag == 1) {
      g_host->PushCapture();
      g_host->recordActive_ = true;
    } else if (g_host->recordActive_) {
      // The flag is cleared after the pop because PopCapture flushes first, and IsCapturing reads
      // the flag to decide where that last text goes. Cleared earlier, the end of the message
      // could land in the command window.
      g_host->PopCapture();
      g_host->recordActive_ = false;
    }
    return 1;
  }
  static int32_t errorBox(const int32_t *number) {
    if (!g_host || g_host->engineValue(kErrorDialogCode) == 0) return 1;
    // Reads the innermost capture without removing it; the later record call with another flag
    // value does that.
    const QString text =
        g_host->captures_.empty() ? QString() : EditorTextOfEngine(g_host->captures_.back().text);
    CTARPOApp::instance()->ShowErrorBox(*number, text);
    return 1;
  }
  static int32_t goToLine(const int32_t *line) {
    if (!g_host || !g_host->frame_) return 1;
    CTextDoc *document = DocumentOfWindow(g_host->frame_->ActiveChildFrame());
    if (!document) return 1;
    const int kind = document->kind();
    if (kind == kRichModelKind || kind == kTextModelKind || kind == kZunkaModelKind) {
      document->GetEditorView()->GoToLine(*line);
    }
    return 1;
  }
  static int32_t messageBox(const char *text, int32_t length) {
    QMessageBox::information(dialogParent(), QStringLiteral("Tarpo"), engineText(text, length));
    return 1;
  }
  static int32_t pump() {
    PumpPendingEvents();
    return 1;
  }
  // Returns 0 when the user declines and 1 when the user agrees. The 1 does not depend on a
  // document: without an active one there is just no kind or title to change.
  static int32_t rowSyntax(TPOTYPE *) {
    const QString question = QStringLiteral(
        "The model appears to be using Zunka syntax (as opposed to default Tarpo syntax).\n"
        "Do you wish to process it using the ZUNKA compiler?");
    if (!AskYesNo(dialogParent(), question)) return 0;
    CTextDoc *document =
        g_host && g_host->frame_ ? GetActiveChildDocument(g_host->frame_) : nullptr;
    if (!document) return 1;
    document->setKind(kZunkaModelKind);
    document->RefreshTitle();
    document->GetEditorView()->RemoveColouring();
    return 1;
  }
  // The run flag of STATUPD code 0 is the host's own; the status window shows the rest.
  static int32_t statusUpdate(void **, const int32_t *code, const int32_t *value) {
    if (EngineWindows *windows = EngineWindows::current()) {
      windows->statusWindow()->UpdateCounter(*code, *value);
    }
    // The value is inverted here: code 0 with value 0 means that a solve is running, and any other
    // value that it is not.
    if (g_host && *code == 0) g_host->SetRunFlag(*value == 0);
    return 1;
  }
  static int32_t progressStart(TPOTYPE *, const int32_t *maximum, const char *text,
                               int32_t length) {
    if (g_host && g_host->frame_) g_host->frame_->StartProgress(*maximum, engineText(text, length));
    return 1;
  }
  static int32_t progressStep(const int32_t *position) {
    if (g_host && g_host->frame_) g_host->frame_->StepProgress(*position);
    return 1;
  }
  static int32_t progressEnd() {
    if (g_host && g_host->frame_) g_host->frame_->EndProgress();
    return 1;
  }
  static int32_t lockPane0(TPOTYPE *, const char *text, int32_t length) {
    if (g_host && g_host->frame_) {
      g_host->frame_->statusPanes()->SetPane0Locked(engineText(text, length));
      // repaint draws at once, where update would wait for the event loop, which does not run
      // while the engine is computing.
      g_host->frame_->statusPanes()->repaint();
    }
    return 1;
  }
  static int32_t unlockPane0(const char *text, int32_t length) {
    if (g_host && g_host->frame_) {
      g_host->frame_->statusPanes()->SetPane0Unlocked(engineText(text, length));
      g_host->frame_->statusPanes()->repaint();
    }
    return 1;
  }
  static int32_t showStatusBar(const int32_t *flag) {
    if (g_host && g_host->frame_) g_host->frame_->statusPanes()->setVisible(*flag != 0);
    return 1;
  }
  static int32_t solveButtons(const int32_t *state) {
    if (g_host) g_host->UpdateSolveButtons(*state);
    return 0;
  }
  static int32_t stability(const int32_t *flag) {
    CTARPOApp::instance()->ChangeBusyCount(*flag == 0);
    return 1;
  }
  static int32_t outlinesReady() {
    if (g_host) emit g_host->outlinesReady();
    return 1;
  }
  static int32_t selectMultipleSolution() {
    if (g_host && g_host->nextBest_) g_host->nextBest_->show();
    return 1;
  }
  // Unlike in most of these routines, 1 means failure here: it is the answer without a host and
  // for a transfer that does not fit the lent array.
  static int32_t getPointer(void **, const int32_t *number, const int32_t *count, double *values) {
    return g_host ? g_host->GetPointerValues(*number, *count, values) : 1;
  }
  static int32_t putPointer(void **, const int32_t *number, const int32_t *count,
                            const double *values) {
    return g_host ? g_host->PutPointerValues(*number, *count, values) : 1;
  }
};

// The line buffer belongs to the caller and has to outlive the host's use of it. The filter sits
// on the application object so that the host sees its quit event.
CEngineHost::CEngineHost(CTARPOApp *app, EngineWindows *windows, char *outputLine)
    : app_(app), windows_(windows), outputLine_(outputLine) {
  outputLine_[0] = '\0';
  app_->installEventFilter(this);
}

// Another host may have filled a table since, so the shared pointer is cleared only if it still
// names this one.
CEngineHost::~CEngineHost() {
  if (g_host == this) g_host = nullptr;
}

CEngineHost *CEngineHost::current() {
  return g_host;
}

// Filling a table also makes this host the current one: the table's functions carry no object and
// find it through g_host.
void CEngineHost::fillCallbacks(HOSTCALLBACKS *table) {
  g_host = this;
  using C = EngineHostCallbacks;
  table->TEXTOUTF = C::textOut;
  table->PRINTB = C::flush;
  table->MORE = C::more;
  table->READCL = C::readLine;
  table->EVENTLOOP = C::eventLoop;
  table->GETRSPC = C::ask;
  table->RECORD = C::record;
  table->EBOX = C::errorBox;
  table->GOTOLF = C::goToLine;
  table->SIGBOXF = C::messageBox;
  table->WINDOZ = C::pump;
  table->MARKASZUNKAMODEL = C::rowSyntax;
  table->STATUPD = C::statusUpdate;
  table->TSBPOST = C::progressStart;
  table->TSBUPDT = C::progressStep;
  table->TSBREMV = C::progressEnd;
  table->SETPANE0LOCK2 = C::lockPane0;
  table->SETPANE0UNLOCK = C::unlockPane0;
  table->DISPLAYSTATUSBAR = C::showStatusBar;
  table->UPDATESOLVEBUTTONS = C::solveButtons;
  table->SETTARPOSTABILITYFLAG = C::stability;
  table->NEWOUTLINESREADY = C::outlinesReady;
  table->SELECTMULTIMIPSOLUTION = C::selectMultipleSolution;
  table->GETPTRVALS = C::getPointer;
  table->PUTPTRVALS = C::putPointer;
  windows_->setFlushOutput([this] { FlushOutput(); });
}

void CEngineHost::setFrame(CMainFrame *frame) {
  frame_ = frame;
}

void CEngineHost::setNextBestWindow(CNextBestDlg *window) {
  nextBest_ = window;
}

CNextBestDlg *CEngineHost::nextBestWindow() const {
  return nextBest_.data();
}

CMoreDlg *CEngineHost::moreWindow() {
  if (!more_) more_ = std::make_unique<CMoreDlg>();
  return more_.get();
}

int32_t CEngineHost::engineValue(int32_t code) const {
  return windows_->engineValue(code);
}

// ---- Output ---------------------------------------------------------------------------------

CTextDoc *CEngineHost::FindCommandWindowDocument() const {
  return commandWindow_.data();
}

// Returns the open window or opens one on demand, so output brings back a command window that has
// been closed. The result is null only when there is no window and none could be made, as before
// the frame is set.
CTextDoc *CEngineHost::ShowCommandWindow() {
  if (commandWindow_ || !frame_) return commandWindow_.data();
  CChildFrame *window = OpenModelWindow(frame_, kCommandWindowKind);
  window->setCommandWindow(true);
  commandWindow_ = DocumentOfWindow(window);
  return commandWindow_.data();
}

// An open capture alone is not enough: it takes text only while the engine's route value is 0 or a
// message is being recorded. Otherwise text goes to the log and the window even though a capture
// is on the stack.
bool CEngineHost::IsCapturing() const {
  return !captures_.empty() && (engineValue(kReportRouteCode) == 0 || recordActive_);
}

void CEngineHost::PushCapture() {
  captures_.emplace_back();
  captures_.back().text.reserve(kCaptureStartBytes);
}

std::string CEngineHost::PopCapture() {
  // Text still in the line buffer was written during this capture, so it is flushed before the
  // capture is taken off; later it would go to the next destination.
  FlushOutput();
  if (captures_.empty()) return std::string();
  std::string text = std::move(captures_.back().text);
  captures_.pop_back();
  return text;
}

// Direct text goes straight into the command window, past the log file and every capture.
void CEngineHost::TextOut(const char *text, bool newline, bool direct) {
  if (!FindCommandWindowDocument() && newline && captures_.empty() && !ShowCommandWindow()) return;
  const size_t length = std::strlen(text);
  // The 3 bytes are for CR, LF and the closing NUL. Direct text also forces a flush, so that what
  // was written earlier arrives before it.
  if (outputLength_ + static_cast<int64_t>(length) + 3 >= kOutputCapacity || direct) FlushOutput();
  if (direct) {
    if (CTextDoc *window = FindCommandWindowDocument()) {
      window->GetEditorView()->AppendOutputText(EditorTextOfEngine(text) +
                                                (newline ? QStringLiteral("\n") : QString()));
    }
    return;
  }
  const size_t room = static_cast<size_t>(kOutputCapacity - 2 - outputLength_);
  const size_t copied = std::min(length, room);
  std::memcpy(outputLine_ + outputLength_, text, copied);
  outputLength_ += static_cast<int>(copied);
  if (newline) {
    outputLine_[outputLength_++] = '\r';
    outputLine_[outputLength_++] = '\n';
  }
  outputLine_[outputLength_] = '\0';
}

void CEngineHost::FlushOutput() {
  if (outputLength_ == 0) return;
  const std::string_view pending(outputLine_, static_cast<size_t>(outputLength_));
  if (IsCapturing()) {
    try {
      std::string &text = captures_.back().text;
      // Room is reserved beyond the present need, so that a long report made of many short lines
      // does not reallocate at each flush.
      if (text.size() + pending.size() >= text.capacity()) {
        text.reserve(text.size() + pending.size() + kCaptureGrowth);
      }
      text.append(pending);
    } catch (const std::bad_alloc &) {
      ReportFrontEndError(frontend_error::kReportMemory);
      return;
    }
  } else {
    if (logFile_ && logFile_->write(pending.data(), static_cast<qint64>(pending.size())) !=
                        static_cast<qint64>(pending.size())) {
      ReportFrontEndError(frontend_error::kLogWrite);
    }
    // With a log file open, the screen gets a copy only if echoing is on; without one the command
    // window is the only destination.
    if (!logFile_ || app_->m_echoToScreen) {
      CTextDoc *window = ShowCommandWindow();
      if (!window) return;
      window->GetEditorView()->AppendOutputText(EditorTextOfEngine(pending));
      // Appended output must not make the command window count as edited by the user.
      window->GetEditorView()->document()->setModified(false);
    }
  }
  outputLength_ = 0;
  outputLine_[0] = '\0';
}

// ---- Input ----------------------------------------------------------------------------------

void CEngineHost::ReadCommandLine(char *buffer, int32_t capacity) const {
  if (capacity <= 0 || !app_->engine().state()) return;
  buffer[0] = '\0';
  CTextDoc *window = FindCommandWindowDocument();
  if (!window) return;
  const QTextDocument *text = window->GetEditorView()->document();
  // The smaller limit wins: a width of 80 with a capacity of 256 reads 80 characters, with a
  // capacity of 64 only 63, leaving a byte for the NUL. A negative width reads nothing.
  const int width = std::min(engineValue(kCommandWidthCode), capacity - 1);
  const QByteArray line = text->lastBlock().text().toLatin1().left(std::max(width, 0));
  std::memcpy(buffer, line.constData(), static_cast<size_t>(line.size()));
  buffer[line.size()] = '\0';
}

// The program's quit ends the engine's wait as a closed main window does.
bool CEngineHost::eventFilter(QObject *watched, QEvent *event) {
  // A filter on the application object is handed the events of all objects in its thread, hence
  // the test of the receiver. Returning false lets every event go on as usual.
  if (watched == app_ && event->type() == QEvent::Quit) quitSeen_ = true;
  return false;
}

bool CEngineHost::stopRequested() const {
  return quitSeen_ || (frame_ && frame_->stopRequested());
}

// Returns in one of three states: a line in the buffer, no line because a take is pending, or a
// stop. The line gets no closing NUL, so *typed is the only sign of its length.
void CEngineHost::EventLoop(char *buffer, int32_t capacity, int32_t *typed, int32_t *stop) {
  *typed = 0;
  *stop = 0;
  eventLoopStarted_ = true;
  windows_->setCommandLoopReached(true);
  QByteArray line;
  for (;;) {
    if (app_->m_takePending || stopRequested()) {
      *stop = stopRequested() ? 1 : 0;
      // The mark is used up here; left set, it would end the next wait at once as well.
      app_->m_takePending = false;
      return;
    }
    if (frame_) RecolourPendingEditors(frame_);
    if (takeReadyLine(&line)) break;
    // A script's run ends with its lines: the engine does not go on to wait for typing.
    if (scriptRun_ && !scriptActive_) {
      *stop = 1;
      return;
    }
    // Sleeps until an event arrives, then the loop tests all its conditions again, since any event
    // may have closed the frame, set a take or completed a typed line.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  line.truncate(std::max(capacity, 0));
  std::memcpy(buffer, line.constData(), static_cast<size_t>(line.size()));
  *typed = static_cast<int32_t>(line.size());
  logLine(line);
  emit lineDelivered(line);
}

// A line typed into the command window comes first, then the next line of a script.
bool CEngineHost::takeReadyLine(QByteArray *line) {
  QString typed;
  if (CTextDoc *window = FindCommandWindowDocument();
      window && window->GetEditorView()->TakeCommandLine(&typed)) {
    *line = typed.toLatin1();
    return true;
  }
  return scriptActive_ && takeScriptLine(line);
}

// A line ends at a CR or LF; the line ends after it are skipped. The last line releases the
// script and its memory take.
bool CEngineHost::takeScriptLine(QByteArray *line) {
  // For "A", CR, LF, LF, "B" the first call gives "A" and moves past all three line ends, and the
  // second gives "B". Blank lines are thus dropped, except that a script starting with a line end
  // gives one empty line first.
  const qsizetype end = [this] {
    for (qsizetype i = scriptCursor_; i < script_.size(); ++i) {
      if (script_[i] == '\r' || script_[i] == '\n') return i;
    }
    return script_.size();
  }();
  *line = script_.mid(scriptCursor_, end - scriptCursor_);
  scriptCursor_ = end;
  while (scriptCursor_ < script_.size() &&
         (script_[scriptCursor_] == '\r' || script_[scriptCursor_] == '\n')) {
    ++scriptCursor_;
  }
  // The script can be released before its last line is used, because mid has already copied that
  // line.
  if (scriptCursor_ >= script_.size()) releaseScript();
  return true;
}

// The held mark makes sure that a take is undone once, however often the script is released.
void CEngineHost::releaseScript() {
  script_.clear();
  scriptCursor_ = 0;
  scriptActive_ = false;
  if (memoryTakeHeld_) {
    UNDOMEMTAKE(app_->engine().state());
    memoryTakeHeld_ = false;
  }
}

void CEngineHost::logLine(const QByteArray &line) const {
  if (!logFile_) return;
  logFile_->write(line);
  // The log gets CR LF as TextOut also writes it, so typed lines and output end alike in the file.
  logFile_->write("\r\n", 2);
}

// An empty script starts a run that is not active, so the first wait in EventLoop stops the engine
// unless a typed line is ready.
void CEngineHost::beginScriptRun(const QByteArray &script) {
  script_ = script;
  scriptCursor_ = 0;
  scriptActive_ = !script_.isEmpty();
  scriptRun_ = true;
  memoryTakeHeld_ = true;
}

// Unlike releaseScript, this does not undo the memory take. It returns true if the take was still
// held, which leaves the undoing to the caller.
bool CEngineHost::endScriptRun() {
  const bool held = memoryTakeHeld_;
  memoryTakeHeld_ = false;
  script_.clear();
  scriptCursor_ = 0;
  scriptActive_ = false;
  scriptRun_ = false;
  return held;
}

// ---- Lent memory ----------------------------------------------------------------------------

void CEngineHost::lendMemory(std::vector<LentMemory> pointers, int32_t base) {
  pointers_ = std::move(pointers);
  pointerBase_ = base;
}

void CEngineHost::clearLentMemory() {
  pointers_.clear();
  pointerBase_ = 0;
}

// A transfer stays inside the client's array behind the pointer.
const CEngineHost::LentMemory *CEngineHost::lentCell(int32_t number, int32_t count) const {
  // Numbers count from the base: with base 100 and two pointers, 100 and 101 are found, 99 and 102
  // are not. The subtraction is done in 64 bits so that extreme numbers cannot overflow.
  const int64_t entry = int64_t{number} - pointerBase_;
  if (entry < 0 || entry >= static_cast<int64_t>(pointers_.size())) return nullptr;
  const LentMemory &cell = pointers_[static_cast<size_t>(entry)];
  return count <= cell.available ? &cell : nullptr;
}

int32_t CEngineHost::GetPointerValues(int32_t number, int32_t count, double *values) const {
  // With nothing lent, reading succeeds and gives zeros, and writing succeeds and stores nothing.
  // Once pointers are lent, an unknown number or too large a count fails with 1 and moves no
  // value.
  if (pointers_.empty()) {
    if (count > 0) std::fill(values, values + count, 0.0);
    return 0;
  }
  const LentMemory *cell = lentCell(number, count);
  if (!cell) return 1;
  if (count > 0) std::copy(cell->address, cell->address + count, values);
  return 0;
}

int32_t CEngineHost::PutPointerValues(int32_t number, int32_t count, const double *values) const {
  if (pointers_.empty()) return 0;
  const LentMemory *cell = lentCell(number, count);
  if (!cell) return 1;
  if (count > 0) std::copy(values, values + count, cell->address);
  return 0;
}

// ---- Status and buttons ---------------------------------------------------------------------

void CEngineHost::SetRunFlag(bool running) {
  solving_ = running;
  if (frame_) frame_->setSolveRunning(solving_ || solveDepth_ > 0);
}

void CEngineHost::UpdateSolveButtons(int32_t state) {
  PumpPendingEvents();
  const int32_t step = std::clamp(state, -1, 1);
  // Solves can nest: the states 1, 1, -1 leave a depth of 1, so the interrupt button stays
  // enabled. State 0 resets the depth at once, and surplus ends stop at 0, so the next start
  // counts from 1 again.
  solveDepth_ = step == 0 ? 0 : std::max(0, solveDepth_ + step);
  CStatDlg *status = windows_->statusWindow();
  if (status) status->setInterruptEnabled(solveDepth_ > 0);
  // Only the outermost start restarts the clock; a nested one arrives at depth 2 or more and
  // leaves the time running.
  if (status && step == 1 && solveDepth_ == 1) status->RestartClock();
  if (frame_) {
    frame_->setSolveRunning(solving_ || solveDepth_ > 0);
    frame_->UpdateCommandUI();
  }
  PumpPendingEvents();
}
