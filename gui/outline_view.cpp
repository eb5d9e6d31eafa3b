/*
 * Shows the structure of a model as a tree beside its editor and runs engine reports on the
 * selected node. LoadOutline copies the engine's nodes into two stores and marks the tree stale;
 * BuildTree later turns the store of the current presentation into items. Gaining the focus
 * regenerates the model first, so that the tree follows the text. Commands enter through
 * OnCommand, which looks up a report mode or picks an action. Reports send the editor's text to
 * the engine before asking anything of it, and captured output leaves through reportReady. Engine
 * settings changed for a call are put back after it.
 */
#include "gui/outline_view.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <algorithm>
#include <array>
#include <cstring>

#include "gui/command_ids.h"
#include "gui/engine_host.h"
#include "gui/graph_window.h"
#include "gui/grid_report.h"
#include "gui/gui_helpers.h"
#include "gui/main_frame.h"
#include "gui/model_commands.h"
#include "gui/splitter_frame.h"
#include "gui/tarpo_app.h"
#include "gui/text_document.h"
#include "gui/text_view.h"
#include "tarpf.h"

namespace {

constexpr char kModelText[] = "MODEL:";
constexpr char kBuildingText[] = "Building model outline ...";
// Items carry their node kind here and their index in the store under kIndexRole. The placeholder
// root has no index, which reads back as 0, so GoToLine still checks it against the store's count.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kIndexRole = Qt::UserRole;
constexpr int kReportKind = 2;
constexpr int kSolutionKind = 4;

// The engine values the reports save and set around their call.
constexpr int32_t kLineWidthCode = 16;
constexpr int32_t kAttributeCountCode = 32;
constexpr int32_t kStatusWindowCode = 35;
constexpr int32_t kCommandWidthCode = 76;
constexpr int32_t kSetCountCode = 77;
constexpr int32_t kRegenerationCode = 78;
constexpr int32_t kOutputOffCode = 81;
constexpr int32_t kAlwaysRegenerate = 2;

// One item of a context menu: its text and command, or a separator (command 0).
struct MenuItem {
  const char *text;
  int command;
};
const MenuItem kSeparator{nullptr, 0};
const MenuItem kExpand{"Expand All", COutlineView::kExpandAll};
const MenuItem kCollapse{"Collapse All", COutlineView::kCollapseAll};
const MenuItem kClose{"Close Browser", COutlineView::kCloseBrowser};

// A numeric command listed here must also stand in kListModes or kGridModes, or OnCommand ignores
// it without a message.
std::vector<MenuItem> menuItems(int kind) {
  switch (kind) {
    case COutlineView::kModelNode:
      return {kExpand,
              kCollapse,
              kSeparator,
              {"Solve", COutlineView::kSolve},
              kSeparator,
              {"Statistics", COutlineView::kStatistics},
              {"Solution", COutlineView::kSolution},
              kSeparator,
              kClose};
    case COutlineView::kSetsNode:
      return {{"Table", 40126}, {"List", 40123}, {"List with Attributes", 40125},
              kSeparator,       kExpand,         kCollapse,
              kSeparator,       kClose};
    case COutlineView::kSetNode:
      return {{"Grid", 40155}, {"Grid with Attributes", 40156},
              kSeparator,      {"List Table", 40095},
              {"List", 40099}, {"List with Attributes", 40100},
              kSeparator,      kExpand,
              kCollapse,       kSeparator,
              kClose};
    case COutlineView::kAttributeNode:
      return {{"Grid Primal", 40157},
              {"Grid All", 40159},
              kSeparator,
              {"List Table", 40142},
              {"List Primal", 40112},
              {"List All", 40113},
              kSeparator,
              {"Graph", COutlineView::kGraphAttribute},
              kSeparator,
              kExpand,
              kCollapse,
              kSeparator,
              kClose};
    case COutlineView::kScalarNode:
      return {{"Grid Primal", 40168},
              {"Grid All", 40169},
              kSeparator,
              {"List Primal", 40109},
              {"List All", 40133},
              kSeparator,
              kExpand,
              kCollapse,
              kSeparator,
              kClose};
    case COutlineView::kRowNode:
      return {{"Grid Slack", 40161},
              {"Grid All", 40163},
              kSeparator,
              {"List Slack", 40107},
              {"List All", 40108},
              kSeparator,
              {"Graph", COutlineView::kGraphRow},
              kSeparator,
              kExpand,
              kCollapse,
              kSeparator,
              kClose};
    case COutlineView::kScalarsNode:
      return {{"Grid Primal", 40170},
              {"Grid All", 40173},
              kSeparator,
              {"List Primal", 40139},
              {"List All", 40140},
              kSeparator,
              kExpand,
              kCollapse,
              kSeparator,
              kClose};
    case COutlineView::kRowsNode:
      return {{"Grid Slack", 40165},
              {"Grid All", 40167},
              kSeparator,
              {"List Slack", 40130},
              {"List All", 40132},
              kSeparator,
              kExpand,
              kCollapse,
              kSeparator,
              kClose};
    // Rows without a name and unknown kinds get no report commands.
    default:
      return {kExpand, kCollapse, kSeparator, kClose};
  }
}

// The report modes of the list and grid commands, by command.
struct ModeOfCommand {
  int command;
  int mode;
};
// List and grid commands share mode numbers: 40112 and 40157 both give 3, and the table searched
// first decides which report runs. Modes 0 and 18 have engine calls of their own in ListReport;
// the others go to SETLISTREPORT.
constexpr ModeOfCommand kListModes[] = {
    {40126, 0},  {40095, 0},  {40099, 1},  {40100, 2},  {40112, 3},  {40113, 4},
    {40107, 5},  {40108, 6},  {40109, 7},  {40133, 8},  {40123, 10}, {40125, 11},
    {40130, 14}, {40132, 15}, {40139, 16}, {40140, 17}, {40142, 18}};
constexpr ModeOfCommand kGridModes[] = {{40155, 1},  {40156, 2},  {40157, 3},  {40159, 4},
                                        {40161, 5},  {40163, 6},  {40168, 7},  {40169, 8},
                                        {40165, 14}, {40167, 15}, {40170, 16}, {40173, 17}};

// Returns -1 for a command that is not in the table. Mode 0 is valid, so callers must test for >=
// 0 and not for nonzero.
template <size_t N>
int modeOf(const ModeOfCommand (&table)[N], int command) {
  for (const ModeOfCommand &entry : table) {
    if (entry.command == command) return entry.mode;
  }
  return -1;
}

// The reports pass the node's text to the engine as a name, so the model node and unnamed rows are
// left out.
bool isReportKind(int kind) {
  switch (kind) {
    case COutlineView::kSetsNode:
    case COutlineView::kSetNode:
    case COutlineView::kAttributeNode:
    case COutlineView::kScalarNode:
    case COutlineView::kRowNode:
    case COutlineView::kScalarsNode:
    case COutlineView::kRowsNode:
      return true;
    default:
      return false;
  }
}

// The engine and the values it is asked for and given.
struct Engine {
  WORKAREA *work = nullptr;
  TPOTYPE *tpo = nullptr;

  // Fetched for each operation instead of being kept in the view. Either pointer may be null, so
  // ready() has to be tested before get or set.
  static Engine current() {
    EngineState &state = CTARPOApp::instance()->engine();
    return {state.work(), state.state()};
  }
  bool ready() const { return work && tpo; }
  // Direction 0 reads. Only the integer result is returned; the double is there because the call
  // takes both.
  int32_t get(int32_t code) const {
    const int32_t direction = 0;
    double dvalue = 0.0;
    int32_t ivalue = 0;
    LINKTOTARP(work, tpo, &direction, &code, &dvalue, &ivalue);
    return ivalue;
  }
  // Direction 1 writes. The value goes in both as a double and as an integer, and the call
  // receives the address of this function's own copy.
  void set(int32_t code, int32_t value) const {
    const int32_t direction = 1;
    double dvalue = value;
    LINKTOTARP(work, tpo, &direction, &code, &dvalue, &value);
  }
};

// A busy section of the engine around a report: no status window unless the model must be
// generated again (the setting put back at the end), and the engine's output captured.
class ReportSection {
 public:
  // The status window setting is read before it may be changed. It is switched off only when
  // NEEDTOGENERATE returns 0, so a generation that is still due can show its progress. The capture
  // pushed here is popped by takeOutput and not by the destructor, so every section must reach
  // takeOutput before it ends.
  explicit ReportSection(const Engine &engine) : engine_(engine) {
    CTARPOApp::instance()->ChangeBusyCount(true);
    savedStatusWindow_ = engine_.get(kStatusWindowCode);
    if (NEEDTOGENERATE(engine_.work, engine_.tpo) == 0) engine_.set(kStatusWindowCode, 0);
    if (CEngineHost *host = CEngineHost::current()) host->PushCapture();
  }
  ~ReportSection() {
    // The setting goes back while the engine still counts as busy.
    engine_.set(kStatusWindowCode, savedStatusWindow_);
    CTARPOApp::instance()->ChangeBusyCount(false);
  }
  ReportSection(const ReportSection &) = delete;
  ReportSection &operator=(const ReportSection &) = delete;

  // The captured output, once.
  QString takeOutput() {
    CEngineHost *host = CEngineHost::current();
    // The flag matches one pop to the one push of the constructor; a second call gives an empty
    // string and leaves captures further out alone.
    if (!host || taken_) return QString();
    taken_ = true;
    return QString::fromStdString(host->PopCapture());
  }

 private:
  Engine engine_;
  int32_t savedStatusWindow_ = 0;
  bool taken_ = false;
};

// Our own node pictures: a coloured shape per kind, 14 pixels wide.
QColor kindColour(int kind) {
  switch (kind) {
    case COutlineView::kModelNode:
      return QColor(40, 40, 40);
    case COutlineView::kSetsNode:
    case COutlineView::kSetNode:
      return QColor(0, 110, 0);
    case COutlineView::kAttributeNode:
      return QColor(0, 70, 190);
    case COutlineView::kScalarNode:
    case COutlineView::kScalarsNode:
      return QColor(130, 0, 150);
    case COutlineView::kRowNode:
    case COutlineView::kRowsNode:
    case COutlineView::kUnnamedRowsNode:
      return QColor(190, 60, 0);
    default:
      return QColor(110, 110, 110);
  }
}

// The text of a model window's title after its type name.
QString titleAfterType(const QWidget *view) {
  // Climbs from the view to the enclosing MDI window; a view outside one gives an empty string.
  for (const QWidget *w = view; w; w = w->parentWidget()) {
    if (const auto *window = qobject_cast<const QMdiSubWindow *>(w)) {
      const QString title = window->windowTitle();
      const qsizetype dash = title.indexOf(QStringLiteral(" - "));
      // Only the first separator counts, and its three characters are skipped: "Model - a - b"
      // gives "a - b". A title without one is returned whole.
      return dash >= 0 ? title.mid(dash + 3) : title;
    }
  }
  return QString();
}

}  // namespace

void CTreeStore::Clear() {
  kinds_.clear();
  levels_.clear();
  lines_.clear();
  names_.clear();
}

// The four arrays always get the same length, as one index addresses them all. After a negative
// count or failed memory the store is empty, never half filled; a count of 0 succeeds with an
// empty store.
bool CTreeStore::Allocate(int n) {
  Clear();
  if (n < 0) return false;
  try {
    kinds_.assign(static_cast<size_t>(n), 0);
    levels_.assign(static_cast<size_t>(n), 0);
    lines_.assign(static_cast<size_t>(n), 0);
    names_.assign(static_cast<size_t>(n), QString());
  } catch (const std::bad_alloc &) {
    Clear();
    return false;
  }
  return true;
}

bool CTreeStore::SetNode(int index, const QString &text, int kind, int level, int line) {
  // Indexes here start at 0, whereas the engine numbers its nodes from 1.
  if (index < 0 || index >= count()) return false;
  const auto i = static_cast<size_t>(index);
  kinds_[i] = kind;
  levels_[i] = level;
  lines_[i] = line;
  names_[i] = text;
  return names_[i] == text;
}

COutlineView::COutlineView(CMainFrame *frame, CTextView *editor, QWidget *parent)
    : QTreeWidget(parent), frame_(frame), editor_(editor) {
  setHeaderHidden(true);
  setIconSize(QSize(14, 14));
  setFrameShape(QFrame::Box);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, QColor(230, 230, 230));
  setPalette(colours);
  setAutoFillBackground(true);
  // A placeholder root, shown until the first BuildTree replaces it.
  auto *root = new QTreeWidgetItem(this, {QString::fromLatin1(kModelText)});
  root->setIcon(0, KindIcon(kModelNode));
  root->setData(0, kKindRole, kModelNode);
}

COutlineView::~COutlineView() = default;

QIcon COutlineView::KindIcon(int kind) {
  QPixmap picture(14, 14);
  // A new pixmap has undefined contents, so it is cleared before the shape is drawn.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kindColour(kind));
  switch (kind) {
    case kSetsNode:
    case kScalarsNode:
    case kRowsNode:
      painter.drawRect(1, 3, 12, 9);
      painter.drawRect(1, 1, 6, 3);
      break;
    case kModelNode:
      painter.drawRect(2, 1, 10, 12);
      break;
    case kAttributeNode:
    case kScalarNode:
      painter.drawEllipse(2, 2, 10, 10);
      break;
    default:
      painter.drawPolygon(QPolygon({QPoint(7, 1), QPoint(13, 7), QPoint(7, 13), QPoint(1, 7)}));
      break;
  }
  return QIcon(picture);
}

// Only copies the nodes and marks the tree stale, leaving the items as they are until BuildTree
// runs. Setting outlineLoaded_ also changes how RegenerateOutline asks for the next generation.
void COutlineView::LoadOutline(WORKAREA *work, TPOTYPE *tpo) {
  rebuildNeeded_ = true;
  outlineLoaded_ = true;
  char text[kOutlineTextMax + 1];
  const int outline = GETOUTLOBJCOUNT(tpo);
  if (outline > 0) {
    if (outlineStore_.Allocate(outline)) {
      for (int32_t k = 1; k <= outline; ++k) {
        int32_t kind = 0, level = 0, line = 0;
        // Emptied before each call, so that a node for which no text is written does not inherit
        // the previous name.
        text[0] = '\0';
        GETOUTLOBJ(work, tpo, &k, &kind, &level, &line, text);
        outlineStore_.SetNode(k - 1, QString::fromLatin1(text), kind, level, line);
      }
    }
  } else if (outlineStore_.Allocate(1)) {
    // An engine without outline nodes still yields a root, tied to the first line of the model.
    outlineStore_.SetNode(0, QString::fromLatin1(kModelText), kModelNode, 0, 1);
  }
  const int objects = GETOBJVWCOUNT(tpo);
  if (objects > 0) {
    if (objectStore_.Allocate(objects)) {
      for (int32_t k = 1; k <= objects; ++k) {
        int32_t kind = 0, level = 0;
        text[0] = '\0';
        GETOBJVWOBJ(work, tpo, &k, &kind, &level, text);
        // Object nodes have no line in the model, hence 0; GoToLine works from the outline store
        // alone.
        objectStore_.SetNode(k - 1, QString::fromLatin1(text), kind, level, 0);
      }
    }
  } else if (objectStore_.Allocate(1)) {
    objectStore_.SetNode(0, QString::fromLatin1(kModelText), kModelNode, 0, 0);
  }
}

void COutlineView::BuildTree() {
  // Makes repeated calls cheap: each focus gain comes here, but the items are rebuilt only after
  // LoadOutline or a change of presentation.
  if (!rebuildNeeded_) return;
  const CTreeStore &store = presentation_ == kOutlinePresentation ? outlineStore_ : objectStore_;
  const int n = store.count();
  const bool progress = frame_ && frame_->StartProgress(n, QString::fromLatin1(kBuildingText));
  clear();
  // The store is empty when nothing was loaded yet or its memory could not be had.
  if (n == 0) {
    auto *root = new QTreeWidgetItem(this, {QString::fromLatin1(kModelText)});
    root->setIcon(0, KindIcon(kModelNode));
    root->setData(0, kKindRole, kModelNode);
  }
  // The last node inserted at each level is the parent of the next node one level deeper; a
  // node deeper than any before it hangs under the deepest one, a level past the table under
  // the last level of it.
  std::array<QTreeWidgetItem *, kMaxLevels> last{};
  // Holds the level of the node inserted last, not the greatest level so far; -1 means none yet.
  int deepest = -1;
  for (int i = 0; i < n; ++i) {
    // A node may go at most one level below its predecessor, so last[level - 1] is always filled.
    // Levels 0, 1, 3, 1 become 0, 1, 2, 1. The first node is forced to level 0 whatever the engine
    // says.
    const int level = std::clamp(store.level(i), 0, std::min(deepest + 1, kMaxLevels - 1));
    auto *item = level == 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(last[level - 1]);
    item->setText(0, store.name(i));
    item->setIcon(0, KindIcon(store.kind(i)));
    // Indexes the store the tree was built from, so it has a meaning only together with
    // presentation_.
    item->setData(0, kIndexRole, i);
    item->setData(0, kKindRole, store.kind(i));
    last[static_cast<size_t>(level)] = item;
    deepest = level;
    if (progress) frame_->StepProgress(i);
  }
  rebuildNeeded_ = false;
  if (progress) frame_->EndProgress();
}

// Any value other than kOutlinePresentation selects the object view. The tree is rebuilt from the
// copy already held in the other store, without asking the engine, so the stale mark has to be set
// by hand.
void COutlineView::setPresentation(int presentation) {
  presentation_ = presentation == kOutlinePresentation ? kOutlinePresentation : kObjectPresentation;
  rebuildNeeded_ = true;
  BuildTree();
}

// The actions are not connected to anything: each carries its command as data, which
// contextMenuEvent reads from the chosen one.
std::unique_ptr<QMenu> COutlineView::MenuForKind(int kind) {
  auto menu = std::make_unique<QMenu>(this);
  for (const MenuItem &item : menuItems(kind)) {
    if (!item.text) {
      menu->addSeparator();
      continue;
    }
    QAction *action = menu->addAction(QString::fromLatin1(item.text));
    action->setData(item.command);
  }
  return menu;
}

int COutlineView::ListMode(int command) {
  return modeOf(kListModes, command);
}

int COutlineView::GridMode(int command) {
  return modeOf(kGridModes, command);
}

int COutlineView::selectedKind() const {
  const QTreeWidgetItem *item = currentItem();
  // In Qt the current item need not be selected. Without a selection the model's kind is returned,
  // which isReportKind refuses, so a node report never runs on a node that is not highlighted.
  return item && item->isSelected() ? item->data(0, kKindRole).toInt() : kModelNode;
}

QString COutlineView::selectedText() const {
  const QTreeWidgetItem *item = currentItem();
  return item && item->isSelected() ? item->text(0) : QString();
}

// A right click on a node selects it and opens its menu; elsewhere the model's menu opens and the
// selection stays. From the keyboard the menu is that of the current node, under it.
void COutlineView::contextMenuEvent(QContextMenuEvent *event) {
  int kind = kModelNode;
  QPoint at = event->pos();
  if (event->reason() == QContextMenuEvent::Mouse) {
    if (QTreeWidgetItem *item = itemAt(event->pos())) {
      // Done before the menu opens, because the reports read the node from the selection and not
      // from the menu.
      setCurrentItem(item);
      kind = item->data(0, kKindRole).toInt();
    }
  } else if (QTreeWidgetItem *item = currentItem()) {
    kind = selectedKind();
    // Item rectangles are in viewport coordinates, as is the position of the event, so one mapping
    // below serves both.
    at = visualItemRect(item).bottomLeft();
  }
  std::unique_ptr<QMenu> menu = MenuForKind(kind);
  QPointer<COutlineView> alive(this);
  QAction *chosen = menu->exec(viewport()->mapToGlobal(at));
  if (alive && chosen) OnCommand(chosen->data().toInt());
}

void COutlineView::keyPressEvent(QKeyEvent *event) {
  if (!IsContextMenuKey(event)) {
    QTreeWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  // The Keyboard reason makes contextMenuEvent use the current item instead of the mouse position.
  // Without a current item the null point puts the menu at the viewport's top left corner.
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
  contextMenuEvent(&menu);
}

void COutlineView::OnCommand(int command) {
  // The mode tables are searched before the named commands: 40113 runs ListReport(4) and 40159
  // runs GridReport(4). Commands found nowhere are ignored.
  if (const int mode = ListMode(command); mode >= 0) return ListReport(mode);
  if (const int mode = GridMode(command); mode >= 0) return GridReport(mode);
  switch (command) {
    case kGraphAttribute:
    case kGraphRow:
      return GraphReport(command == kGraphRow);
    case kSolution:
      return SolutionReport();
    case kStatistics:
      // An empty model has no statistics to show, so the frame is not asked.
      if (editor_ && !editor_->toPlainText().isEmpty())
        frame_->OnCommand(command::kModelStatistics);
      return;
    case kSolve:
      return frame_->OnCommand(command::kSolve);
    case kExpandAll:
    case kCollapseAll:
      return ExpandAll(command == kExpandAll);
    case kCloseBrowser:
      return CloseBrowser();
    case command::kBrowser:
      return frame_->OnCommand(command::kBrowser);
    case kObjectView:
    case kOutlineView:
      return setPresentation(command == kOutlineView ? kOutlinePresentation : kObjectPresentation);
    case kGoToLine:
      return GoToLine();
    default:
      return;
  }
}

// The reports read the model of this window: its text goes to the engine first.
void COutlineView::loadModelText() const {
  if (editor_ && editor_->textDocument()) LoadTextIntoEngine(editor_->textDocument());
}

bool COutlineView::refuseWhenBusy() const {
  // True means that the caller must stop. Only a busy engine brings up the message; a missing work
  // area or state refuses in silence.
  if (CTARPOApp::instance()->IsEngineIdle() && Engine::current().ready()) return false;
  if (!CTARPOApp::instance()->IsEngineIdle()) CMainFrame::ShowBusyError();
  return true;
}

// Nothing for an empty capture.
void COutlineView::showCapturedReport(const QString &text, int kind) {
  if (!text.isEmpty()) emit reportReady(kind, text, titleAfterType(this));
}

void COutlineView::ListReport(int mode) {
  // The node is tested first, so a command on a node without reports does not bring up the busy
  // message.
  if (!isReportKind(selectedKind()) || refuseWhenBusy()) return;
  loadModelText();
  const Engine engine = Engine::current();
  const QByteArray name = selectedText().toLatin1();
  QString output;
  {
    // The inner block ends the section before the report is emitted, so receivers of the signal
    // find the status window setting restored and this section's busy count released.
    ReportSection section(engine);
    const int32_t savedWidth = engine.get(kLineWidthCode);
    // The report is printed at the width held under kCommandWidthCode; the old line width is put
    // back once the call is done.
    engine.set(kLineWidthCode, engine.get(kCommandWidthCode));
    // Five words for each pair of set and attribute, at least 100. Seven sets and three attributes
    // give 105; two sets without attributes count as one attribute each, give 10 and are raised to
    // 100.
    const int32_t size = std::max<int32_t>(
        100, 5 * engine.get(kSetCountCode) * std::max<int32_t>(engine.get(kAttributeCountCode), 1));
    std::vector<int32_t> scratch(static_cast<size_t>(size));
    // A separate variable, since the calls take its address and the size must stay what was
    // allocated.
    int32_t count = size;
    if (mode == 0) {
      SETTABLEREPORT(engine.work, engine.tpo, name.constData(), &count, scratch.data());
    } else if (mode == 18) {
      ATTRTABLEREPORT(engine.work, engine.tpo, name.constData(), &count, scratch.data());
    } else {
      const int32_t kind = mode, title = 1;
      SETLISTREPORT(engine.work, engine.tpo, &kind, &title, scratch.data(), &count,
                    name.constData());
    }
    engine.set(kLineWidthCode, savedWidth);
    output = section.takeOutput();
  }
  showCapturedReport(output, kReportKind);
}

void COutlineView::GridReport(int mode) {
  if (!isReportKind(selectedKind()) || refuseWhenBusy()) return;
  loadModelText();
  const Engine engine = Engine::current();
  const QString node = selectedText();
  const QByteArray name = node.toLatin1();
  QString output;
  {
    ReportSection section(engine);
    // BUILDLISTTABLE fills these with block handles; GETBLKADDR turns them into addresses, and
    // RLSBLK releases them after the window is made.
    int32_t blocks[6] = {0, 0, 0, 0, 0, 0};
    int32_t rows = 0, columns = 0, textLength = 0, numberCount = 0;
    const int32_t kind = mode;
    // Here -1 means success. Otherwise no window opens, but text the engine printed is still shown
    // as a report.
    if (BUILDLISTTABLE(engine.work, engine.tpo, &kind, name.constData(),
                       static_cast<int32_t>(name.size()), &blocks[0], &blocks[1], &blocks[2],
                       &blocks[3], &blocks[4], &blocks[5], &rows, &columns, &textLength,
                       &numberCount) == -1) {
      WORKAREA *address[6] = {};
      for (int b = 0; b < 6; ++b) GETBLKADDR(engine.work, engine.tpo, &blocks[b], &address[b]);
      // The numbers' block is only word-aligned: its doubles are copied out first.
      std::vector<double> numbers(static_cast<size_t>(std::max(numberCount, 0)));
      if (address[3] && !numbers.empty()) {
        std::memcpy(numbers.data(), address[3], numbers.size() * sizeof(double));
      }
      // The grid takes the blocks in another order than they were filled: 4, 5, 0, 1, 2, then the
      // numbers from the copy of block 3.
      const GridTable table{
          rows,       columns,    reinterpret_cast<const char *>(address[4]), address[5],
          address[0], address[1], reinterpret_cast<const char *>(address[2]), numbers.data(),
          textLength, numberCount};
      // The table only points into engine blocks and local memory, so its pointers hold for the
      // duration of this call: the blocks are released right after it.
      OpenGridReportWindow(frame_, node, table);
      for (int32_t &block : blocks) RLSBLK(engine.tpo, &block);
    }
    output = section.takeOutput();
  }
  showCapturedReport(output, kReportKind);
}

void COutlineView::GraphReport(bool row) {
  if (!CTARPOApp::instance()->IsEngineIdle()) {
    CMainFrame::ShowBusyError();
    return;
  }
  const Engine engine = Engine::current();
  // The command must fit the node: the row graph needs a row and the attribute graph an attribute,
  // otherwise nothing happens.
  if (!engine.ready() || selectedKind() != (row ? kRowNode : kAttributeNode)) return;
  loadModelText();
  const QByteArray name = selectedText().toLatin1();
  const auto length = static_cast<int32_t>(name.size());
  // Filled by the length call and passed on, so that values and names are fetched for the same
  // object without another search by name.
  int32_t object = 0;
  const int32_t count =
      row ? GETROWLENGTH(engine.work, engine.tpo, name.constData(), length, &object)
          : GETATTRLENGTH(engine.work, engine.tpo, name.constData(), length, &object);
  if (count <= 0) return;
  std::vector<double> values(static_cast<size_t>(count));
  // The same flags go to the values and the names call, so that both describe the same elements in
  // the same order.
  const int32_t flags = row ? 0 : 1;
  // GETATTRVALUES reports no status, so for an attribute this stays 0 and only the stored count is
  // tested.
  int32_t stored = 0, status = 0;
  if (row) {
    GETROWVALUES(engine.work, engine.tpo, &object, &flags, &stored, values.data(), &status);
  } else {
    GETATTRVALUES(engine.work, engine.tpo, &object, &flags, &stored, values.data());
  }
  if (status != 0 || stored <= 0) return;
  // The names of the same elements; a buffer too small is tried once more at the size asked.
  std::vector<char> buffer(kGraphNameBuffer);
  int32_t capacity = kGraphNameBuffer;
  int32_t named = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    char *start = buffer.data();
    status = 0;
    if (row) {
      GETROWNAMES(engine.work, engine.tpo, &object, &start, &capacity, &flags, &named, &status);
    } else {
      GETATTRNAMES(engine.work, engine.tpo, &object, &start, &capacity, &flags, &named, &status);
    }
    if (status == 0) break;
    // After a failed first attempt capacity holds the size the engine asks for. A second failure,
    // or a size that is not positive, ends the command before a window is opened.
    if (attempt == 1 || capacity <= 0) return;
    buffer.assign(static_cast<size_t>(capacity), '\0');
  }
  std::vector<const char *> names;
  // The names lie one after another, each closed by a zero: "A(1)" at 0 puts the next at 5. The
  // bounded length keeps the walk inside the buffer even when the last zero is missing.
  for (size_t at = 0; names.size() < static_cast<size_t>(stored) && at < buffer.size();) {
    names.push_back(buffer.data() + at);
    at += qstrnlen(buffer.data() + at, buffer.size() - at) + 1;
  }
  // Each point needs its label, so a shortfall of names gives up the graph.
  if (names.size() != static_cast<size_t>(stored)) return;
  // Opened only when values and names are complete, so a failed fetch leaves no empty window
  // behind.
  CChildFrame *window = OpenGraphWindow(frame_, titleAfterType(this));
  CGraphView *view = GraphViewOf(window);
  if (!view) return;
  CGraph &chart = view->chart();
  // One series of points, labelled with the node's own name.
  const char *const series[] = {name.constData()};
  if (!chart.SetData(stored, 1, values.data()) || !chart.SetTitle(name.constData()) ||
      !chart.SetPointLabels(stored, names.data()) || !chart.SetSeriesLabels(1, series)) {
    return;
  }
  chart.Draw(view);
}

void COutlineView::SolutionReport() {
  if (!CTARPOApp::instance()->IsEngineIdle()) {
    CMainFrame::ShowBusyError();
    return;
  }
  const Engine engine = Engine::current();
  // No node has to be selected, since the report covers the whole model; an editor without text
  // leaves nothing to report.
  if (!engine.ready() || (editor_ && editor_->toPlainText().isEmpty())) return;
  loadModelText();
  QString output;
  {
    CTARPOApp::instance()->ChangeBusyCount(true);
    CEngineHost *host = CEngineHost::current();
    // Both calls below print into one capture, so the summary comes first in the report and the
    // solution follows it.
    if (host) host->PushCapture();
    RESULTSUMMARY(engine.work, engine.tpo);
    const int32_t mode = 0, none = 0, summaryShown = -1;
    OUTSOL(engine.work, engine.tpo, &mode, "", &none, "", &none, &summaryShown);
    // Popped before the busy count is released, and shown only after that.
    if (host) output = QString::fromStdString(host->PopCapture());
    CTARPOApp::instance()->ChangeBusyCount(false);
  }
  showCapturedReport(output, kSolutionKind);
}

void COutlineView::ExpandAll(bool expand) {
  if (expand) {
    expandAll();
    // Expanding moves the rows, so the current node, or the root when there is none, is brought
    // back into view.
    QTreeWidgetItem *item = currentItem() ? currentItem() : topLevelItem(0);
    if (item) scrollToItem(item);
  } else {
    collapseAll();
  }
}

void COutlineView::CloseBrowser() {
  for (QWidget *w = this; w; w = w->parentWidget()) {
    // The search ends at the first splitter frame above the view, whether or not its document
    // allows the browser to be hidden.
    if (auto *window = qobject_cast<CSplitterFrame *>(w)) {
      CTextDoc *document = DocumentOfWindow(window);
      if (document && (document->kind() == kRichModelKind || document->kind() == kTextModelKind)) {
        // Only the column is hidden: the view stays alive, and the frame's button is then brought
        // into line.
        window->splitter()->HideColumn(CSplitterFrame::kBrowserColumn);
        frame_->UpdateBrowserButton();
      }
      return;
    }
  }
}

// In the outline presentation, the model line of the selected node is selected whole in the
// editor, which gets the focus.
void COutlineView::GoToLine() {
  const QTreeWidgetItem *item = currentItem();
  if (presentation_ != kOutlinePresentation || !item || !editor_) return;
  const int i = item->data(0, kIndexRole).toInt();
  // LoadOutline may have refilled the store since the items were made, so the index is checked
  // against its present size.
  if (i < 0 || i >= outlineStore_.count()) return;
  const QTextBlock block = editor_->document()->findBlockByNumber(outlineStore_.line(i) - 1);
  if (!block.isValid()) return;
  editor_->setFocus();
  QTextCursor cursor(block);
  const QTextBlock next = block.next();
  // Ends at the start of the next block, so the line break is selected too. The last block has no
  // successor, and its length counts the separator: at position 40 with length 6 the selection
  // ends at 45.
  cursor.setPosition(next.isValid() ? next.position() : block.position() + block.length() - 1,
                     QTextCursor::KeepAnchor);
  editor_->setTextCursor(cursor);
  editor_->ensureCursorVisible();
}

void COutlineView::mouseDoubleClickEvent(QMouseEvent *event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  // focusInEvent sets this flag, so the first double click after gaining the focus only clears it,
  // and later ones go to the line.
  if (ignoreNextDoubleClick_) {
    ignoreNextDoubleClick_ = false;
    return;
  }
  GoToLine();
}

// Gaining the focus generates the model without showing it, which makes the engine build a new
// outline (NEWOUTLINESREADY reaches LoadOutline), then the tree is rebuilt.
void COutlineView::focusInEvent(QFocusEvent *event) {
  QTreeWidget::focusInEvent(event);
  ignoreNextDoubleClick_ = true;
  // Must come before BuildTree: a new outline arrives through LoadOutline during this call and
  // marks the tree stale, and without that mark BuildTree returns at once.
  RegenerateOutline();
  BuildTree();
}

void COutlineView::RegenerateOutline() {
  const Engine engine = Engine::current();
  // Gaining the focus is not a command, so a busy engine or an empty editor is passed over without
  // a message, and the tree keeps what it has.
  if (!engine.ready() || !CTARPOApp::instance()->IsEngineIdle() || !editor_ ||
      editor_->toPlainText().isEmpty()) {
    return;
  }
  loadModelText();
  // All three settings belong to the user and are changed for this one call only; they are read
  // before the first is set and put back whatever the outcome of SOLVER.
  const int32_t savedRegeneration = engine.get(kRegenerationCode),
                savedStatusWindow = engine.get(kStatusWindowCode),
                savedOutputOff = engine.get(kOutputOffCode);
  // A model compiled by a command has no outline yet: the view's first generation compiles it
  // again, which builds one.
  engine.set(kRegenerationCode, outlineLoaded_ ? 0 : kAlwaysRegenerate);
  engine.set(kStatusWindowCode, 0);
  // Generation is only a means to get the outline here, so its output and status window are
  // suppressed.
  engine.set(kOutputOffCode, 1);
  const int32_t request = kRequestGenerate, none = 0, outline = 1, length = 1;
  SOLVER(engine.work, engine.tpo, &request, &none, &none, &outline, &none, " ", &length);
  engine.set(kRegenerationCode, savedRegeneration);
  engine.set(kStatusWindowCode, savedStatusWindow);
  engine.set(kOutputOffCode, savedOutputOff);
}

COutlineView *ActiveOutlineView(const CMainFrame *frame) {
  // Null when there is no frame, no active window, or no outline view in it; the search covers
  // nested children, so the view may sit inside a splitter.
  QMdiSubWindow *window = frame ? frame->mdiArea()->activeSubWindow() : nullptr;
  return window ? window->findChild<COutlineView *>() : nullptr;
}
