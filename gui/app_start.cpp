#include "gui/app_start.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <algorithm>
#include <new>

#include "gui/child_frames.h"
#include "gui/command_ids.h"
#include "gui/find_replace.h"
#include "gui/gui_helpers.h"
#include "gui/model_commands.h"
#include "gui/model_window.h"
#include "gui/options_sheet.h"
#include "gui/outline_view.h"
#include "gui/paste_function.h"
#include "gui/splash_window.h"
#include "gui/tarpo_app.h"
#include "tarpf.h"

namespace {

// Both folders handed to the configuration reader are scanned up to this length.
constexpr int32_t kFolderLength = 260;
constexpr char kStartUpScript[] = "AUTOQX.DAT";

bool IsAutomationSwitch(const QString &argument) {
  return argument.compare(QStringLiteral("-Embedding"), Qt::CaseInsensitive) == 0 ||
         argument.compare(QStringLiteral("-Automation"), Qt::CaseInsensitive) == 0;
}

}  // namespace

StartUp::StartUp(CTARPOApp &app) : app_(app) {}

// The frame goes first: it parents the tool windows, whose owner then finds them gone.
StartUp::~StartUp() {
  delete frame_;
  bus_.reset();
  automation_.reset();
  host_.reset();
  windows_.reset();
}

bool StartUp::fail(int code) {
  app_.ShowInitError(code);
  return false;
}

bool StartUp::InitInstance(const QStringList &arguments) {
  app_.StartTrace();
  app_.TraceStep(100);
  app_.TraceStep(130);
  if (!app_.FindProgramFolder()) {
    QMessageBox::critical(nullptr, QStringLiteral("Tarpo"),
                          QStringLiteral("Unable to load module path."));
    return false;
  }
  app_.TraceStep(140);
  const bool loaded = app_.PreloadLibraries();
  app_.TraceStep(142);
  if (!loaded) return false;
  if (available(kLineBufferFailed)) {
    outputLine_.reset(new (std::nothrow) char[kOutputCapacity + 1]);
  }
  app_.TraceStep(250);
  if (!outputLine_) return fail(kLineBufferFailed);
  outputLine_[0] = '\0';
  if (!startEngine()) return fail(kStateFailed);
  readConfiguration();
  automationStarted_ = std::any_of(arguments.begin(), arguments.end(), IsAutomationSwitch);
  showSplash_ = !automationStarted_;
  CSplashWnd::EnableSplash(showSplash_);
  app_.TraceStep(170);
  if (!attachWorkMemory()) return fail(kMemoryFailed);
  for (int step : {260, 270, 280, 290, 300, 310, 320, 330, 340, 350, 360, 370}) {
    app_.TraceStep(step);
  }
  if (!createFrame()) return fail(kFrameFailed);
  for (int step : {400, 410, 410, 412}) app_.TraceStep(step);
  app_.commandLine() = CXCommandLineInfo();
  app_.commandLine().Parse(arguments);
  app_.TraceStep(420);
  app_.TraceStep(430);
  if (!createToolWindows()) return false;
  connectOptionsCommand();
  RegisterModelWindowCommands(frame_);
  RegisterFindReplaceCommands(frame_);
  AddPasteFunctionMenu(frame_);
  RegisterModelCommands(frame_);
  commands_ = new ApplicationCommands(&app_, frame_, host_.get());
  commands_->Register();
  bus_ = std::make_unique<ScriptBus>(automation_.get());
  bus_->publish();
  if (automationStarted_) {
    startForAutomation();
    return true;
  }
  for (int step : {466, 468, 470, 480}) app_.TraceStep(step);
  frame_->showMaximized();
  app_.TraceStep(540);
  app_.TraceStep(542);
  app_.TraceStep(490);
  openNamedFiles();
  largeFileWarning_ = true;
  app_.TraceStep(550);
  app_.TraceStep(560);
  openNewModelWindow();
  queueEngineLoop();
  return true;
}

// The host's callbacks reach the status window, the request dialogs, the chart buffer and the
// host binding (the terminal, the status bar, the buttons and the lent memory); the engine gets
// the table before INIT, so that no callback of it is ever missing.
bool StartUp::startEngine() {
  windows_ = std::make_unique<EngineWindows>(&app_);
  host_ = std::make_unique<CEngineHost>(&app_, windows_.get(), outputLine_.get());
  automation_ = std::make_unique<ScriptAutomation>(&app_, host_.get());
  HOSTCALLBACKS callbacks{};
  windows_->fillCallbacks(&callbacks);
  host_->fillCallbacks(&callbacks);
  if (!available(kStateFailed) || !app_.engine().start(callbacks)) return false;
  app_.TraceStep(120);
  app_.TraceStep(175);
  app_.TraceStep(120);
  workingFolder_ = QDir::currentPath();
  moduleFolder_ = app_.m_programFolder;
  app_.TraceStep(150);
  return true;
}

void StartUp::readConfiguration() {
  const QByteArray programFolder = app_.m_programFolder.toLocal8Bit().left(kFolderLength - 1);
  const QByteArray workingFolder = workingFolder_.toLocal8Bit().left(kFolderLength - 1);
  const auto programLength = static_cast<int32_t>(programFolder.size());
  const auto workingLength = static_cast<int32_t>(workingFolder.size());
  int32_t found = 0;
  int32_t status = 0;
  GETCONFIG(app_.engine().state(), programFolder.constData(), &programLength,
            workingFolder.constData(), &workingLength, &kFolderLength, &found, &status);
  app_.options().FillFromEngine(app_.engine().state());
  app_.TraceStep(160);
}

// The limit is in megabytes and has no upper bound of its own: the request is 64-bit, and the
// allocator grants what the machine can really give.
bool StartUp::attachWorkMemory() {
  memoryLimit_ = app_.options().integer(CTARPOTolerances::kMxmemb);
  const int64_t request = int64_t{memoryLimit_} << 20;
  void *memory = nullptr;
  const int64_t granted = available(kMemoryFailed) ? app_.AllocateWorkMemory(request, &memory) : 0;
  app_.TraceStep(180);
  if (granted == 0) return false;
  app_.engine().attachWorkMemory(static_cast<WORKAREA *>(memory), granted);
  app_.TraceStep(207);
  return true;
}

bool StartUp::createFrame() {
  if (available(kFrameFailed)) frame_ = new (std::nothrow) CMainFrame;
  if (!frame_) return false;
  app_.TraceStep(380);
  app_.setMainWindow(frame_);
  frame_->setEngineWindows(windows_.get());
  host_->setFrame(frame_);
  QObject::connect(host_.get(), &CEngineHost::outlinesReady, frame_, [this] {
    EngineState &engine = app_.engine();
    COutlineView *view = ActiveOutlineView(frame_);
    if (view && engine.state()) view->LoadOutline(engine.work(), engine.state());
  });
  frame_->setAcceptDrops(true);
  app_.TraceStep(390);
  return true;
}

bool StartUp::createToolWindows() {
  CStatDlg *status = available(kStatusWindowFailed) ? windows_->statusWindow() : nullptr;
  if (!status) return fail(kStatusWindowFailed);
  status->setParent(frame_, status->windowFlags());
  app_.TraceStep(440);
  if (available(kNextBestFailed)) nextBest_ = new (std::nothrow) CNextBestDlg(frame_);
  if (!nextBest_) return fail(kNextBestFailed);
  nextBest_->setSolutionViewer(ShowSolutions);
  host_->setNextBestWindow(nextBest_);
  app_.TraceStep(442);
  return true;
}

// The options sheet compares a changed memory limit with the one the work memory was made with,
// and writes the configuration file to the folders the configuration was looked for in. The last
// page shown is kept for the program's life.
void StartUp::connectOptionsCommand() {
  OptionsSheetContext context;
  context.state = app_.engine().state();
  context.savedOptions = &app_.options();
  context.memoryLimitInForce = memoryLimit_;
  context.configFolder = app_.m_programFolder;
  context.workingFolder = workingFolder_;
  context.frame = frame_;
  context.statusWindow = windows_->statusWindow();
  context.help = app_.help();
  context.recolourTopEditor = [frame = frame_] { RecolourTopEditor(frame); };
  auto lastPage = std::make_shared<int>(0);
  CMainFrame *frame = frame_;
  frame_->setCommandHandler(command::kOptions, [frame, context, lastPage]() mutable {
    context.lastPage = lastPage.get();
    RunOptionsSheet(frame, context);
  });
}

void StartUp::startForAutomation() {
  app_.TraceStep(444);
  app_.TraceStep(448);
  app_.TraceStep(450);
  app_.TraceStep(460);
  QMetaObject::invokeMethod(frame_, &CMainFrame::runEngine, Qt::QueuedConnection);
}

// Each named file reports its own error and start-up goes on. The take stack reads its top
// first, so the start-up script pushed last runs before the named take file.
void StartUp::openNamedFiles() {
  const CXCommandLineInfo &line = app_.commandLine();
  if (!line.modelFile().isEmpty()) commands_->OpenDocumentFile(line.modelFile());
  if (!line.fileToOpen().isEmpty()) commands_->OpenDocumentFile(line.fileToOpen());
  app_.TraceStep(500);
  // An existing log keeps its content and grows at its end; it is never written over from its
  // start, which would leave a stale tail behind the new lines.
  if (!line.logFile().isEmpty()) commands_->OpenLogFile(line.logFile(), true);
  app_.TraceStep(520);
  if (!line.takeFile().isEmpty()) app_.TakeFile(line.takeFile());
  if (QFileInfo(QLatin1String(kStartUpScript)).isFile()) {
    app_.TakeFile(QLatin1String(kStartUpScript));
  }
}

void StartUp::openNewModelWindow() {
  const CXCommandLineInfo &line = app_.commandLine();
  if (!line.modelFile().isEmpty() || !line.fileToOpen().isEmpty() || !line.logFile().isEmpty() ||
      !line.takeFile().isEmpty() || frame_->CountDocumentWindows() > 0) {
    return;
  }
  const int kind = NewModelKind(app_.options().integer(CTARPOTolerances::kFilfmt));
  QMdiSubWindow *window = OpenModelWindow(frame_, kind);
  frame_->mdiArea()->setActiveSubWindow(window);
  int viewKind = 0;
  if (QWidget *view = GetActiveChildView(frame_->mdiArea(), &viewKind)) view->setFocus();
}

// The model window on top shows its current title before the engine takes over.
void StartUp::RunCommandLoop() {
  if (CTextDoc *document = GetActiveChildDocument(frame_)) document->RefreshTitle();
  const auto context = reinterpret_cast<void *>(int64_t{888});
  COMMND(app_.engine().work(), app_.engine().state(), &context);
}

void StartUp::queueEngineLoop() {
  app_.TraceStep(580);
  QMetaObject::invokeMethod(frame_, &CMainFrame::runEngine, Qt::QueuedConnection);
  app_.TraceStep(600);
}
