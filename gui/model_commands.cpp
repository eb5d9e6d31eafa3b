/*
 * Turns the frame's model commands into engine calls on the active model document.
 * RegisterModelCommands installs the handlers; most of them go through DispatchModelCommand, while
 * Solution, Range, Look and Picture have their own sequences around the same helpers. The order
 * matters: the text is loaded first, because LoadTextIntoEngine does nothing once the engine
 * counts as busy, then a BusySection opens, output capture starts, the routine runs, and
 * ShowCapturedOutput ends the capture and opens the report. The stale marks of the documents
 * record whose text the engine holds. Documents are watched through QPointer because a window can
 * close during an engine call.
 */
#include "gui/model_commands.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "gui/app_dialogs.h"
#include "gui/child_frames.h"
#include "gui/command_ids.h"
#include "gui/engine_host.h"
#include "gui/engine_windows.h"
#include "gui/front_end_errors.h"
#include "gui/gui_helpers.h"
#include "gui/main_frame.h"
#include "gui/model_window.h"
#include "gui/next_best_window.h"
#include "gui/picture_window.h"
#include "gui/request_dialogs.h"
#include "gui/rich_text_bridge.h"
#include "gui/splitter_frame.h"
#include "gui/status_window.h"
#include "gui/tarpo_app.h"
#include "gui/text_document.h"
#include "gui/text_view.h"
#include "tarpf.h"

namespace {

// LINKTOTARP codes.
constexpr int32_t kTraceLevelCode = 29;
constexpr int32_t kStatusWindowCode = 35;
constexpr int32_t kModelLinesCode = 5;
constexpr int32_t kRowSyntaxCode = 72;
constexpr int32_t kLineRiseCode = 73;

constexpr int kSolutionReportKind = 4;
constexpr int kRangeReportKind = 6;
constexpr int kFormulationReportKind = 8;
constexpr int kPictureKind = 13;
// The sum is 105553, in the range that CMainFrame::WinHelp reads as 65,536 plus a command number.
constexpr int kExportHelpContext = 65536 + 40017;
// The largest int32_t, passed to LOOK2 as the last row when the user chose no range, so that no
// model is too long for it.
constexpr int32_t kLastLine = 2147483647;

// Set by RegisterModelCommands. It turns null by itself when the frame is destroyed, so code here
// that can run without a frame tests it first.
QPointer<CMainFrame> g_frame;

EngineState &engine() {
  return CTARPOApp::instance()->engine();
}

// LINKTOTARP reads and writes through one argument list, so a read must pass a real slot as well.
// The result starts at 0, which is what the caller gets if the engine stores nothing.
int32_t engineValue(int32_t code) {
  const int32_t get = 0;
  double unused = 0.0;
  int32_t value = 0;
  LINKTOTARP(engine().work(), engine().state(), &get, &code, &unused, &value);
  return value;
}

// The value goes in both the real and the integer slot. A double holds every int32_t exactly, so
// the two agree.
void setEngineValue(int32_t code, int32_t value) {
  const int32_t set = 1;
  double real = value;
  LINKTOTARP(engine().work(), engine().state(), &set, &code, &real, &value);
}

bool isIdle() {
  return CTARPOApp::instance()->IsEngineIdle();
}

void setMessagePane(const QString &text) {
  if (g_frame) g_frame->statusPanes()->SetPaneText(CTARPOStatBar::kMessagePane, text);
}

// The commands a model window keeps between showings: its Look and Solution dialogs and its
// scenario index.
class ModelCommandState : public QObject {
 public:
  // The document owns this object, so the state ends with it. The object name is the key that of()
  // searches for and must stay the same in both places.
  explicit ModelCommandState(CTextDoc *document) : QObject(document) {
    setObjectName(QStringLiteral("modelCommandState"));
  }

  // Creates the state at the first request, so callers never get null and a new document starts
  // with scenario index 1.
  static ModelCommandState *of(CTextDoc *document) {
    auto *state = document->findChild<ModelCommandState *>(QStringLiteral("modelCommandState"),
                                                           Qt::FindDirectChildrenOnly);
    return state ? state : new ModelCommandState(document);
  }

  CLOOKDlg &look(QWidget *parent) {
    if (!look_) look_ = new CLOOKDlg(CTARPOApp::instance()->help(), parent);
    return *look_;
  }

  CSolutionDlg &solution(QWidget *parent) {
    if (!solution_) {
      solution_ = new CSolutionDlg(
          [](QComboBox *names) {
            // The names are read from the engine whenever the dialog calls this function, so they
            // belong to the model the engine holds at that moment.
            FillScalarNameList(names, engine().work(), engine().state(), false);
            FillAttributeNameList(names, engine().work(), engine().state());
            FillRowNameList(names, engine().work(), engine().state());
          },
          CTARPOApp::instance()->help(), parent);
    }
    return *solution_;
  }

  int scenarioIndex = 1;

 private:
  // The dialogs are children of the document's window, not of this object. If the window deletes
  // one, its pointer turns null and the next request makes a new dialog.
  QPointer<CLOOKDlg> look_;
  QPointer<CSolutionDlg> solution_;
};

// Relies on the document being a child of its window; the result is null when the parent is no
// widget.
QWidget *windowOf(CTextDoc *document) {
  return qobject_cast<QWidget *>(document->parent());
}

// The engine rebuilds the outline for a rich or plain text model whose browser column shows.
int32_t outlineFlag(CTextDoc *document) {
  // Row-syntax models stop here with 0. For the other two kinds the flag is 1 only if the window
  // is a splitter frame and its hidden column is not the browser, so hiding a different column
  // still gives 1.
  if (document->kind() != kRichModelKind && document->kind() != kTextModelKind) return 0;
  auto *frame = qobject_cast<CSplitterFrame *>(windowOf(document));
  return frame && frame->splitter()->hiddenColumn() != CSplitterFrame::kBrowserColumn ? 1 : 0;
}

// Blanks and empty lines count as text here; only a document without a single character is empty.
bool hasText(CTextDoc *document) {
  return !document->GetEditorView()->document()->isEmpty();
}

// Errors 1002 and 1003 refuse a command before the engine is called.
bool refuseEmptyOrBusy(CTextDoc *document) {
  // The text is tested before the engine, so an empty model gives error 1002 even while the engine
  // is busy.
  if (!hasText(document)) {
    ReportFrontEndError(frontend_error::kNoModel);
    return true;
  }
  if (!isIdle()) {
    ReportFrontEndError(frontend_error::kBusy);
    return true;
  }
  return false;
}

// True means that the error has been shown and the caller must return at once.
bool refuseWhenBusy() {
  if (isIdle()) return false;
  ReportFrontEndError(frontend_error::kBusy);
  return true;
}

// The engine counts as busy for the program while a command's engine call runs.
class BusySection {
 public:
  // The count is raised here and lowered in the destructor, so each early return inside a section
  // still balances it. Load the text before opening a section: LoadTextIntoEngine returns without
  // doing anything when the engine is not idle.
  BusySection() { CTARPOApp::instance()->ChangeBusyCount(true); }
  ~BusySection() { CTARPOApp::instance()->ChangeBusyCount(false); }
  BusySection(const BusySection &) = delete;
  BusySection &operator=(const BusySection &) = delete;
};

// Each capture pushed here must be ended by ShowCapturedOutput, which pops it. Without a host
// nothing is pushed, and ShowCapturedOutput then returns null.
void pushCapture() {
  if (CEngineHost *host = CEngineHost::current()) host->PushCapture();
}

CStatDlg *statusWindow() {
  EngineWindows *windows = EngineWindows::current();
  return windows ? windows->statusWindow() : nullptr;
}

// The status window names the document's model, and posts itself during the run when STAWIN is
// on.
void prepareStatusWindow(CTextDoc *document, bool clear) {
  CStatDlg *status = statusWindow();
  if (!status) return;
  status->setName(document->titleBase());
  if (clear) status->Reset(false);
  // OnModelStatistics relies on this being read at each run: it sets the value to 0 beforehand to
  // keep the window from being shown.
  status->ShowStatus(engineValue(kStatusWindowCode) > 0);
}

// The export's file: a save dialog, which asks before an existing file is replaced.
bool askExportFile(int request, QString *path) {
  const bool mps = request == kRequestMpsFile;
  // Emptied first because an empty path at the end is what tells the caller that no file was
  // chosen.
  path->clear();
  CTARPOApp::instance()->RunFileDialog(
      false, path,
      mps ? QStringLiteral("Export MPS File...") : QStringLiteral("Export MPI File..."),
      kExportHelpContext, QString(), 1,
      mps ? QStringLiteral("MPS Files (*.mps)|*.mps||")
          : QStringLiteral("MPI Files (*.mpi)|*.mpi||"));
  return !path->isEmpty();
}

void callEngine(CTextDoc *document, int request, const QString &file) {
  const int32_t zero = 0;
  if (request == kDebugRequest) {
    DODEBUG(engine().work(), engine().state(), &zero, &zero, &zero);
    return;
  }
  // The name goes with its own length, so a long path is never cut.
  const QByteArray name = file.isEmpty() ? QByteArray(" ") : file.toLocal8Bit();
  // Without a file the name is one blank with length 1. A file "a.mps" gives length 5; the
  // terminating null is not counted.
  const auto length = static_cast<int32_t>(name.size());
  const int32_t code = request;
  const int32_t outline = outlineFlag(document);
  const int32_t scenario = ScenarioIndexOf(document);
  SOLVER(engine().work(), engine().state(), &code, &zero, &zero, &outline, &scenario,
         name.constData(), &length);
}

// Null when there is no frame, no document window, or the active one is no model; handlers made by
// onActiveModel then do nothing.
CTextDoc *activeModelDocument() {
  CTextDoc *document = g_frame ? GetActiveChildDocument(g_frame) : nullptr;
  return document && IsModelDocumentKind(document->kind()) ? document : nullptr;
}

}  // namespace

bool IsModelDocumentKind(int kind) {
  return kind == kRichModelKind || kind == kTextModelKind || kind == kZunkaModelKind;
}

int ReportKindOfRequest(int request) {
  switch (request) {
    case kRequestSolve:
      return kSolutionReportKind;
    case kRequestFormulation:
    case kRequestGenerateDiscard:
    case kRequestMpsFile:
      return kGeneratedModelKind;
    case kRequestStatistics:
      return 14;
    case kDebugRequest:
      return 15;
    case kRequestDual:
      return 18;
    case kRequestDeterministic:
      return 19;
    case kRequestScenario:
      return 20;
    case kRequestNonlinearRows:
      return kNonlinearRowKind;
    // Requests without a case of their own, such as kRequestMpiFile, end here; whatever text they
    // wrote still gets a window, of kind kOtherKind.
    default:
      return kOtherKind;
  }
}

// Reading the index creates the document's state object if it has none yet.
int ScenarioIndexOf(CTextDoc *document) {
  return ModelCommandState::of(document)->scenarioIndex;
}

void LoadTextIntoEngine(CTextDoc *document) {
  // A busy engine makes this return silently and leaves the document stale, so a later command
  // sends the text again.
  if (!isIdle() || !engine().state()) return;
  // Set before the stale test, so the engine's syntax setting follows the document even when its
  // text is not sent again, and before LOADMODEL reads the text.
  setEngineValue(kRowSyntaxCode, document->kind() == kZunkaModelKind ? 1 : 0);
  if (!document->isStale()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString text = document->GetEditorView()->toPlainText();
  // This must precede the length calculation, since each line end grows by one character: "X\nY"
  // becomes 4 bytes, giving length 4 and capacity 5.
  text.replace(u'\n', QLatin1String("\r\n"));
  const std::string bytes = Cp1252OfText(text);
  const auto length = static_cast<int32_t>(bytes.size());
  // The capacity also counts the terminating null that c_str() supplies.
  const int32_t capacity = length + 1;
  LOADMODEL(engine().work(), engine().state(), bytes.c_str(), &capacity, &length);
  if (g_frame) {
    // The engine holds one model at a time, so loading this text makes the others outdated. The
    // loop marks this document too, which is why its own mark is cleared only afterwards; in the
    // other order it would be sent again at every command.
    for (QMdiSubWindow *window : g_frame->mdiArea()->subWindowList()) {
      CTextDoc *other = DocumentOfWindow(window);
      if (other && IsModelDocumentKind(other->kind())) other->setStale(true);
    }
  }
  document->setStale(false);
  QApplication::restoreOverrideCursor();
}

void OnTextWindowDeactivated(CTextDoc *document) {
  if (!document) return;
  if (IsModelDocumentKind(document->kind())) {
    // An empty model has nothing to hand over (and would replace the engine's model by none).
    if (document->isStale() && !document->GetEditorView()->document()->isEmpty()) {
      // If the engine is busy this has no effect and the stale mark stays, so the text is handed
      // over at a later chance.
      LoadTextIntoEngine(document);
    }
    return;
  }
  if (document->kind() != kCommandWindowKind || !g_frame) return;
  // No text is sent here. The marks alone make the next command or deactivation load its model
  // afresh.
  for (QMdiSubWindow *window : g_frame->mdiArea()->subWindowList()) {
    CTextDoc *model = DocumentOfWindow(window);
    if (model && IsModelDocumentKind(model->kind())) model->setStale(true);
  }
}

CTextDoc *ShowCapturedOutput(CTextDoc *source, int kind, bool show) {
  CEngineHost *host = CEngineHost::current();
  if (!host || host->captureDepth() == 0 || kind == kGraphKind || kind == kPictureKind) {
    return nullptr;
  }
  // The capture is popped before `show` is looked at, so unwanted output is discarded and cannot
  // run into the next command's report.
  const QString text = EditorTextOfEngine(host->PopCapture());
  if (!show || !HasNonBlank(text) || !g_frame) return nullptr;
  CChildFrame *window = OpenModelWindow(g_frame, kind, text);
  CTextDoc *report = DocumentOfWindow(window);
  if (!report) return nullptr;
  // The source is null when its window was closed during the run; the report then keeps the title
  // it was opened with.
  if (source) report->setTitleBase(source->titleBase());
  report->RefreshTitle();
  // The text came from the engine and not from the user, so the report starts out unmodified.
  report->GetEditorView()->document()->setModified(false);
  report->GetEditorView()->moveCursor(QTextCursor::Start);
  g_frame->mdiArea()->setActiveSubWindow(window);
  return report;
}

void DispatchModelCommand(CTextDoc *document, int request) {
  if (!document || !IsModelDocumentKind(document->kind()) || !engine().state()) return;
  CEngineHost *host = CEngineHost::current();
  // This test must come before refuseEmptyOrBusy, which would answer a command given during a run
  // with error 1003 instead of interrupting. It applies to every request, not just to Solve.
  if (host && host->isSolving()) {
    if (CStatDlg *status = statusWindow()) {
      // The button is found by its object name, and clicking it runs the status window's own
      // interrupt handling.
      if (auto *interrupt = status->findChild<QPushButton *>(QStringLiteral("interrupt"))) {
        interrupt->click();
      }
    }
    return;
  }
  if (refuseEmptyOrBusy(document)) return;
  QString file;
  // The file is asked for before anything is changed, so cancelling leaves the engine, the status
  // window and the message pane as they were.
  if ((request == kRequestMpsFile || request == kRequestMpiFile) &&
      !askExportFile(request, &file)) {
    return;
  }
  setMessagePane(request == kRequestSolve ? QStringLiteral("Initiating solver...")
                                          : QStringLiteral("Initiating model generator..."));
  LoadTextIntoEngine(document);
  // The engine pumps the program's events while it runs, so the window may be closed meanwhile.
  const QPointer<CTextDoc> source(document);
  {
    BusySection busy;
    if (host && host->nextBestWindow()) host->nextBestWindow()->setDocument(document);
    // Read once before the run and used for both the push and the pop, so the two stay paired even
    // if the run changes where output goes. With output already diverted there is no capture and
    // no report window.
    const bool diverted = IsOutputDiverted(engine().work(), engine().state());
    if (!diverted) pushCapture();
    prepareStatusWindow(document, true);
    setMessagePane(QString());
    callEngine(document, request, file);
    if (!diverted) ShowCapturedOutput(source, ReportKindOfRequest(request), true);
  }
  setMessagePane(QString());
  if (host) host->UpdateSolveButtons(0);
}

namespace {

// One solution report of the Solution dialog's settings; false when a graph was asked for,
// which this program cannot draw (its message and error 1011 shown).
bool writeSolutionReport(CTextDoc *document, CSolutionDlg &dialog, int number) {
  CVStream &chart = EngineWindows::current()->chartData();
  const bool graph = dialog.outputType == CSolutionDlg::kGraph;
  const QPointer<CTextDoc> source(document);
  {
    BusySection busy;
    pushCapture();
    if (graph) {
      // Old points are cleared first, so that the count tested after the run covers this report
      // alone.
      chart.ClearAll();
      chart.StartCapture(dialog.lowerBound, dialog.upperBound);
    }
    const QByteArray header = dialog.headerText.toLatin1();
    const QByteArray name = dialog.name.toLatin1();
    // With no header text the engine's result summary is written first and the message flag passed
    // to OUTSOL is 1; with a header the summary is skipped and the flag is 0.
    if (header.isEmpty()) RESULTSUMMARY(engine().work(), engine().state());
    const int32_t all = dialog.nonzerosOnly ? 0 : 1;
    const auto headerLength = static_cast<int32_t>(header.size());
    const auto nameLength = static_cast<int32_t>(name.size());
    const int32_t message = header.isEmpty() ? 1 : 0;
    OUTSOL(engine().work(), engine().state(), &all, header.constData(), &headerLength,
           name.constData(), &nameLength, &message);
    if (graph) chart.StopCapture();
    // For a graph `show` is false: the captured text is dropped and no report window opens.
    CTextDoc *report = ShowCapturedOutput(source, kSolutionReportKind, !graph);
    // Kept solutions are numbered from 0 but titled from 1, so number 0 gives "Solution 1". The
    // current solution comes with -1 and keeps its plain title.
    if (report && number >= 0) {
      auto *window = qobject_cast<QWidget *>(report->parent());
      window->setWindowTitle(
          QStringLiteral("%1 - Solution %2").arg(window->windowTitle()).arg(number + 1));
    }
  }
  // Tested after the busy section has closed, so the program is not held busy while the message
  // box waits. A graph for which no points were collected shows no message and counts as done.
  if (graph && chart.count() > 0) {
    QMessageBox::information(
        source ? windowOf(source) : g_frame.data(), QStringLiteral("Tarpo"),
        QStringLiteral("The 64-bit version of Tarpo is currently not able to generate graphic "
                       "images of solutions.\nCheck with Zunka Systems regarding future "
                       "availability of this feature."));
    ReportFrontEndError(frontend_error::kGraphics);
    return false;
  }
  chart.ClearAll();
  return true;
}

}  // namespace

void ShowSolutions(CTextDoc *document, const std::vector<int> &numbers) {
  if (!document || !EngineWindows::current()) return;
  CSolutionDlg &dialog = ModelCommandState::of(document)->solution(windowOf(document));
  // The dialog is kept by the document and its settings are read from it for every report below,
  // so one acceptance serves the whole list.
  if (dialog.Run() != QDialog::Accepted) return;
  if (g_frame) {
    if (QMdiSubWindow *active = g_frame->mdiArea()->activeSubWindow()) active->showNormal();
  }
  if (numbers.empty()) {
    writeSolutionReport(document, dialog, -1);
    return;
  }
  // The dialog lives in the document, which a report's page break could let the user close.
  const QPointer<CTextDoc> source(document);
  for (const int k : numbers) {
    if (!source) return;
    // The engine counts kept solutions from 1, so entry 0 of the list asks for number 1. Restoring
    // must come before the report that writes the solution.
    const int32_t number = k + 1;
    int32_t status = 0;
    RESTOREMULTISOL(engine().work(), engine().state(), &number, &status);
    // A graph request ends the loop at its first refusal, so the message appears once and not for
    // each solution.
    if (!writeSolutionReport(document, dialog, k)) return;
  }
}

namespace {

void OnSolve(CTextDoc *document) {
  CEngineHost *host = CEngineHost::current();
  const bool solving = host && host->isSolving();
  // The state before the command decides the check mark: starting a solve checks the button, while
  // pressing it during a solve, which interrupts, unchecks it.
  if (g_frame) g_frame->action(command::kSolve)->setChecked(!solving);
  DispatchModelCommand(document, kRequestSolve);
}

void OnModelStatistics(CTextDoc *document) {
  if (refuseWhenBusy()) return;
  // Loaded before NEEDTOGENERATE, so that the answer concerns this document's text.
  LoadTextIntoEngine(document);
  // When the model is already generated, the status window is kept from being shown by setting its
  // value to 0 for the dispatch. A user's setting of 1 is thus 0 during the call and 1 again
  // afterwards.
  const int32_t saved = engineValue(kStatusWindowCode);
  if (NEEDTOGENERATE(engine().work(), engine().state()) == 0) {
    setEngineValue(kStatusWindowCode, 0);
  }
  DispatchModelCommand(document, kRequestStatistics);
  setEngineValue(kStatusWindowCode, saved);
}

void OnScenario(CTextDoc *document) {
  ModelCommandState *state = ModelCommandState::of(document);
  CScenarioDlg dialog(state->scenarioIndex, windowOf(document));
  if (dialog.exec() != QDialog::Accepted) return;
  // Stored before the dispatch because callEngine reads the index back through ScenarioIndexOf.
  // Cancelling the dialog leaves the earlier index in place.
  state->scenarioIndex = dialog.index();
  DispatchModelCommand(document, kRequestScenario);
}

void OnRange(CTextDoc *document) {
  if (refuseWhenBusy()) return;
  LoadTextIntoEngine(document);
  const QPointer<CTextDoc> source(document);
  BusySection busy;
  pushCapture();
  // DORANGE is called directly, without the dispatcher, so neither the status window nor the
  // solver messages are prepared.
  DORANGE(engine().work(), engine().state());
  ShowCapturedOutput(source, kRangeReportKind, true);
}

void OnLook(CTextDoc *document) {
  if (refuseWhenBusy()) return;
  if (!IsModelDocumentKind(document->kind())) {
    QMessageBox::information(windowOf(document), QStringLiteral("Tarpo"),
                             QStringLiteral("Command available only for model windows."));
    return;
  }
  LoadTextIntoEngine(document);
  // Asked after loading, so the count is that of this text; it is handed to the dialog, and a
  // model without lines ends the command without a message.
  const int32_t lines = engineValue(kModelLinesCode);
  if (lines == 0) return;
  CLOOKDlg &dialog = ModelCommandState::of(document)->look(windowOf(document));
  if (dialog.Run(lines) != QDialog::Accepted) return;
  const QPointer<CTextDoc> source(document);
  BusySection busy;
  pushCapture();
  // Choice 1 takes the dialog's rows, for example 5 to 9; any other choice runs from row 1 to
  // kLastLine.
  const int32_t first = dialog.rowsChoice == 1 ? dialog.beginRow : 1;
  const int32_t last = dialog.rowsChoice == 1 ? dialog.endRow : kLastLine;
  const int32_t zero = 0, number = 1;
  LOOK2(engine().work(), engine().state(), &first, &last, &zero, "        ", 8, &zero, &zero,
        &number, &zero);
  ShowCapturedOutput(source, kFormulationReportKind, true);
}

void OnSolution(CTextDoc *document) {
  if (refuseWhenBusy()) return;
  LoadTextIntoEngine(document);
  // The empty list asks for the current solution only.
  ShowSolutions(document, {});
}

// Generation alone for the picture, as a run the status window follows.
bool GenerateForPicture(CTextDoc *document) {
  if (refuseEmptyOrBusy(document)) return false;
  setMessagePane(QStringLiteral("Initiating model generator..."));
  LoadTextIntoEngine(document);
  CEngineHost *host = CEngineHost::current();
  int32_t result = 0;
  {
    BusySection busy;
    prepareStatusWindow(document, false);
    // Switched off again below on the only path from here; the refusal above returns before it is
    // set.
    if (host) host->SetRunFlag(true);
    const int32_t request = kRequestGenerate, zero = 0, length = 1;
    const int32_t outline = outlineFlag(document);
    result = SOLVER(engine().work(), engine().state(), &request, &zero, &zero, &outline, &zero, " ",
                    &length);
  }
  setMessagePane(QString());
  if (host) host->SetRunFlag(false);
  // Only the lowest bit of the result counts: 1 or 3 means generated, 0 or 2 means not.
  return (result & 1) != 0;
}

// Below trace level 1 the picture is generated with LNRISE 1; the user's setting comes back
// whatever the generation gave.
void OnPicture(CTextDoc *document) {
  const int32_t savedLineRise = engineValue(kLineRiseCode);
  if (engineValue(kTraceLevelCode) < 1) setEngineValue(kLineRiseCode, 1);
  const QPointer<CTextDoc> source(document);
  const bool generated = GenerateForPicture(document);
  setEngineValue(kLineRiseCode, savedLineRise);
  if (!generated || !g_frame) return;
  // The picture opens even if the model window was closed during the generation, then with an
  // empty title.
  OpenPictureWindow(g_frame, source ? source->titleBase() : QString());
  if (CStatDlg *status = statusWindow()) status->UpdateCounter(0, 1);
}

// A handler that runs `command` on the active model window's document.
template <class Command>
std::function<void()> onActiveModel(Command command) {
  // The active document is looked up each time the command runs, not when the handler is
  // registered.
  return [command] {
    if (CTextDoc *document = activeModelDocument()) command(document);
  };
}

std::function<void()> dispatching(int request) {
  return onActiveModel([request](CTextDoc *document) { DispatchModelCommand(document, request); });
}

}  // namespace

void RegisterModelCommands(CMainFrame *frame) {
  using namespace command;
  g_frame = frame;
  // The window that loses the activation is the one active before the new one.
  auto previous = std::make_shared<QPointer<QMdiSubWindow>>();
  QObject::connect(frame->mdiArea(), &QMdiArea::subWindowActivated, frame,
                   [previous](QMdiSubWindow *window) {
                     // Activating the same window again does nothing. Moving from A to B hands
                     // over A, and a null window, sent when no window is active any more, hands
                     // over the last one. A window destroyed meanwhile has turned null in the
                     // QPointer and is skipped.
                     if (*previous && *previous != window) {
                       OnTextWindowDeactivated(DocumentOfWindow(*previous));
                     }
                     *previous = window;
                   });
  frame->setCommandHandler(kSolve, onActiveModel(OnSolve));
  frame->setCommandHandler(kDisplayModel, dispatching(kRequestFormulation));
  frame->setCommandHandler(kDontDisplayModel, dispatching(kRequestGenerate));
  frame->setCommandHandler(kDisplayNonlinearRows, dispatching(kRequestNonlinearRows));
  frame->setCommandHandler(kMpsFormat, dispatching(kRequestMpsFile));
  frame->setCommandHandler(kMpiFormat, dispatching(kRequestMpiFile));
  frame->setCommandHandler(kDualModel, dispatching(kRequestDual));
  frame->setCommandHandler(kExplicitDeteq, dispatching(kRequestDeterministic));
  frame->setCommandHandler(kScenario, onActiveModel(OnScenario));
  frame->setCommandHandler(kModelStatistics, onActiveModel(OnModelStatistics));
  frame->setCommandHandler(kDebug, dispatching(kDebugRequest));
  frame->setCommandHandler(kSolution, onActiveModel(OnSolution));
  frame->setCommandHandler(kRange, onActiveModel(OnRange));
  // Registered without onActiveModel so that OnLook also runs for other document kinds and can
  // show its message for them.
  frame->setCommandHandler(kLook, [] {
    if (CTextDoc *document = g_frame ? GetActiveChildDocument(g_frame) : nullptr) OnLook(document);
  });
  frame->setCommandHandler(kPicture, onActiveModel(OnPicture));
}
