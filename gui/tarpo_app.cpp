#include "gui/tarpo_app.h"

#include <dlfcn.h>

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <clocale>

#include "gui/child_frames.h"
#include "gui/file_dialogs.h"
#include "gui/gui_helpers.h"
#include "gui/help_service.h"
#include "gui/update_check.h"
#include "tarpf.h"
#include "zunka.h"

namespace {

constexpr char kProductName[] = "Tarpo64";
constexpr char kProductVersion[] = "12.0.0";
constexpr int kFileOpenHelp = 65536 + 57601;
constexpr int kMpsImportHelp = 105547;
constexpr int kLogFileHelp = 132609;
constexpr int kFirstTraceStep = 100;

// The help pages: installed beside the program's share folder, else those of the source tree.
QString helpFolder(const QString &programFolder) {
  const QString installed = programFolder + QStringLiteral("../share/tarpo/help");
  return QFileInfo(installed).isDir() ? QDir(installed).absolutePath()
                                      : QStringLiteral(TARPO_HELP_SOURCE_DIR);
}

}  // namespace

CTARPOApp::CTARPOApp(int &argc, char **argv)
    : QApplication(argc, argv), chart_(std::make_unique<CGraph>()), updateCheck_(CheckForUpdate) {
  std::setlocale(LC_NUMERIC, "C");
  FindProgramFolder();
  help_ = new HelpService(helpFolder(m_programFolder), this);
  installEventFilter(this);
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [this] {
            if (activitySinceIdle_) RunIdleHook();
          });
}

// The teardown runs in the reverse order of what start-up builds: the chart object, the work
// memory once the engine no longer uses it, the engine state (its user library and solver
// environment first), then the library check's handles.
// The help window is a widget: it goes while the application still runs its windowing.
CTARPOApp::~CTARPOApp() {
  delete help_;
  chart_.reset();
  engine_.reset();
  if (workMemory_) allocator_.release(workMemory_);
  UnloadLibraries();
}

void CTARPOApp::StartTrace() {
  traceFolder_ = qEnvironmentVariable("TARPO_TRACE_DIR", QDir::currentPath());
  traceOn_ = QFileInfo::exists(traceFolder_ + QStringLiteral("/TARPO.TRC"));
}

QString CTARPOApp::traceLog() const {
  return traceFolder_ + QStringLiteral("/Tarpo.log");
}

void CTARPOApp::TraceStep(int step) const {
  if (!traceOn_) return;
  QFile log(traceLog());
  const auto mode = step == kFirstTraceStep ? QIODevice::Truncate : QIODevice::Append;
  if (!log.open(QIODevice::WriteOnly | mode)) return;
  log.write(QByteArray::number(step) + '\n');
}

QStringList CTARPOApp::defaultLibraries() {
  return {QStringLiteral("libzunka64_6_1.so"), QStringLiteral("libTarpf64_12.so")};
}

bool CTARPOApp::PreloadLibraries(const QStringList &libraries) {
  for (const QString &name : libraries) {
    void *handle = dlopen(name.toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
      QMessageBox::critical(dialogParent(), QStringLiteral("Tarpo"),
                            QStringLiteral("Unable to load: ") + name);
      return false;
    }
    libraries_.push_back(handle);
  }
  return true;
}

void CTARPOApp::UnloadLibraries() {
  for (void *handle : libraries_) dlclose(handle);
  libraries_.clear();
}

int CTARPOApp::CheckForUpdates(bool interactive) {
  m_updateState = updateCheck_(kProductName, kProductVersion, interactive ? 1 : 0, 0);
  return m_updateState;
}

bool CTARPOApp::FindProgramFolder() {
  const QString folder = applicationDirPath();
  if (folder.isEmpty()) return false;
  m_programFolder = folder + u'/';
  return true;
}

int64_t CTARPOApp::AllocateWorkMemory(int64_t request, void **address) {
  const int64_t granted = ::AllocateWorkMemory(request, address, allocator_);
  if (granted <= 0) return granted;
  // A later start-up's memory replaces the block kept before, which no engine record uses now.
  if (workMemory_) allocator_.release(workMemory_);
  workMemory_ = *address;
  return granted;
}

void CTARPOApp::ShowInitError(int code) {
  QMessageBox::critical(dialogParent(), QStringLiteral("Tarpo"),
                        QStringLiteral("Unable to initialize the Tarpo application (%1). Please "
                                       "contact ZUNKA Systems technical support.")
                            .arg(code));
}

void CTARPOApp::TakeFile(const QString &name) {
  const QByteArray file = name.toLocal8Bit();
  TAKE(engine_.work(), engine_.state(), file.constData());
  m_takePending = true;
}

void CTARPOApp::ChangeBusyCount(bool up) {
  m_busyCount = up ? m_busyCount + 1 : std::max(m_busyCount - 1, 0);
}

void CTARPOApp::GetKeywordTableSize(int *width, int *count) const {
  KeywordTable::GetKeywordTableSize(width, count);
}

void CTARPOApp::FillKeywordTable(char *const entries[KeywordTable::kCount]) const {
  KeywordTable::FillKeywordTable(entries);
}

void CTARPOApp::ShowErrorBox(int number, const QString &text) {
  CErrorDlg dialog(number, text, help_, dialogParent());
  emit errorBoxShown(true);
  dialog.exec();
  emit errorBoxShown(false);
}

int CTARPOApp::RunFileDialog(bool open, QString *path, const QString &title, int helpId,
                             const QString &defaultExtension, int filterIndex,
                             const QString &filter) {
  CFileDialog2 dialog(open, title, *path, defaultExtension, filter, filterIndex, dialogParent());
  m_dialogHelpId = helpId;
  // Help shows the topic of the dialog on screen, when it has one.
  dialog.addHelp([this] {
    if (m_dialogHelpId != 0) help_->showTopic(m_dialogHelpId);
  });
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  m_dialogHelpId = 0;
  if (!chosen) {
    path->clear();
    return 1;
  }
  *path = dialog.selectedFiles().constFirst();
  m_lastFilterIndex = dialog.chosenFilterIndex();
  return 1;
}

bool CTARPOApp::AskMpsImportFile(QString *path) {
  CFileDialog2 dialog(true, QStringLiteral("Import MPS File..."), QString(), QString(),
                      FilterEntry(5) + FilterEntry(8) + u'|', 1, dialogParent());
  auto *format = new QGroupBox(QStringLiteral("MPS File Format"));
  auto *fixed = new QRadioButton(QStringLiteral("Fi&xed"));
  fixed->setObjectName(QStringLiteral("fixedFormat"));
  auto *free = new QRadioButton(QStringLiteral("F&ree"));
  free->setObjectName(QStringLiteral("freeFormat"));
  (m_mpsFixedFormat ? fixed : free)->setChecked(true);
  auto *row = new QHBoxLayout(format);
  row->addWidget(fixed);
  row->addWidget(free);
  dialog.addExtraRow(format);
  dialog.addHelp([this] { help_->showTopic(kMpsImportHelp); });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  m_mpsFixedFormat = fixed->isChecked() ? 1 : 0;
  *path = dialog.selectedFiles().constFirst();
  return true;
}

bool CTARPOApp::AskLogFile(QString *path) {
  CFileDialog2 dialog(false, QStringLiteral("Log Output..."), QString(), QStringLiteral("log"),
                      QStringLiteral("Log Files (*.log)|*.log|") + FilterEntry(8) + u'|', 1,
                      dialogParent());
  auto *echo = new QCheckBox(QStringLiteral("&Echo to screen"));
  echo->setObjectName(QStringLiteral("echoToScreen"));
  echo->setChecked(m_echoToScreen);
  auto *append = new QCheckBox(QStringLiteral("&Append output"));
  append->setObjectName(QStringLiteral("appendOutput"));
  append->setChecked(m_appendLog);
  auto *boxes = new QWidget;
  auto *row = new QHBoxLayout(boxes);
  row->addWidget(echo);
  row->addWidget(append);
  dialog.addExtraRow(boxes);
  dialog.addHelp([this] { help_->showTopic(kLogFileHelp); });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  m_echoToScreen = echo->isChecked();
  m_appendLog = append->isChecked();
  *path = dialog.selectedFiles().constFirst();
  return true;
}

void CTARPOApp::WinHelp(int topic) {
  help_->showTopic(topic);
}

bool CTARPOApp::IsIdleMessage(const QEvent *event) {
  switch (event->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::Timer:
      return false;
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove: {
      const QPoint position = static_cast<const QMouseEvent *>(event)->globalPosition().toPoint();
      const bool repeated = event->type() == lastMouseType_ && position == lastMousePosition_;
      lastMouseType_ = event->type();
      lastMousePosition_ = position;
      return !repeated;
    }
    default:
      return true;
  }
}

void CTARPOApp::RunIdleHook() {
  activitySinceIdle_ = false;
  emit idle();
}

bool CTARPOApp::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  const bool press = type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
                     type == QEvent::NonClientAreaMouseButtonPress;
  if (splash_ && press) {
    splash_->close();
    splash_ = nullptr;
    return true;
  }
  // Only what reaches windows counts: the framework's own traffic between objects (queued calls,
  // child bookkeeping of timers) is no activity.
  if ((watched->isWidgetType() || watched->isWindowType()) && IsIdleMessage(event)) {
    activitySinceIdle_ = true;
  }
  return QApplication::eventFilter(watched, event);
}

void CTARPOApp::OnFileOpen() {
  // The kind of a new document chooses the first filter: FILFMT 0 text, 1 rich, 2 row syntax.
  static constexpr int kKindOfFormat[] = {11, 1, 16};
  const int format = CTARPOTolerances(engine_.state()).integer(CTARPOTolerances::kFilfmt);
  const int kind = kKindOfFormat[std::clamp(format, 0, 2)];
  QString path;
  if (RunFileDialog(true, &path, QStringLiteral("File Open..."), kFileOpenHelp, QString(),
                    m_lastFilterIndex, BuildOpenFilter(kind, -1)) == 1 &&
      !path.isEmpty()) {
    emit openDocumentRequested(path);
  }
}

AboutTexts CTARPOApp::aboutTexts() const {
  if (about_) return *about_;
  char version[256] = {};
  ZKgetVersionInfo(version, nullptr);
  char location[300] = {};
  if (engine_.state()) GETCFGLOC(engine_.state(), location);
  return {QStringLiteral("Tarpo 12.0"), QString::fromLatin1(version),
          QString::fromLocal8Bit(location).trimmed()};
}

void CTARPOApp::OnAppAbout() {
  CAboutDlg dialog(aboutTexts(), dialogParent());
  dialog.exec();
}

void CTARPOApp::OnAutoUpdate() {
  if (CheckForUpdates(true) == kUpdateEndsProgram) emit exitRequested();
}

QWidget *CTARPOApp::dialogParent() const {
  return mainWindow_ ? mainWindow_.data() : activeWindow();
}
