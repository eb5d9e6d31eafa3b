// COutlineView, the browser column of a model window: the generated model as a tree of named
// objects (the model, its sections, sets, attributes, scalar variables and rows), each with the
// icon of its kind, in one of two presentations the engine keeps, the object view (default) and
// the outline of the model text with the line of each item. A context menu per kind asks the
// engine for text lists and tables (a new report window), grids (a grid report window), graphs
// (a chart window), the solution report, statistics or a solve. Shift+F10 or the menu key opens
// the menu of the current node.
#ifndef GUI_OUTLINE_VIEW_H
#define GUI_OUTLINE_VIEW_H

#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "tarpf.h"

class CMainFrame;
class CTextView;
class QMenu;

// The nodes of one presentation as parallel arrays indexed 0 to count - 1.
class CTreeStore {
 public:
  void Clear();
  // Clears, then makes room for n nodes with empty names; false (and empty) when it cannot.
  bool Allocate(int n);
  // Stores the node; true when the stored text equals the given one.
  bool SetNode(int index, const QString &text, int kind, int level, int line);

  int count() const { return static_cast<int>(names_.size()); }
  int kind(int i) const { return kinds_[static_cast<size_t>(i)]; }
  int level(int i) const { return levels_[static_cast<size_t>(i)]; }
  int line(int i) const { return lines_[static_cast<size_t>(i)]; }
  const QString &name(int i) const { return names_[static_cast<size_t>(i)]; }

 private:
  std::vector<int32_t> kinds_;
  std::vector<int32_t> levels_;
  std::vector<int32_t> lines_;
  std::vector<QString> names_;
};

class COutlineView : public QTreeWidget {
  Q_OBJECT

 public:
  enum Presentation { kObjectPresentation = 0, kOutlinePresentation = 1 };
  // Node kinds with menus of their own.
  enum NodeKind {
    kModelNode = 0,
    kSetsNode = 1,
    kSetNode = 6,
    kAttributeNode = 7,
    kScalarNode = 10,
    kRowNode = 12,
    kUnnamedRowsNode = 13,
    kScalarsNode = 16,
    kRowsNode = 17,
  };
  static constexpr int kKindCount = 18;
  static constexpr int kMaxLevels = 64;
  static constexpr int kGraphNameBuffer = 4000;
  // The view's commands (the numbers of the context menus' items).
  enum Command {
    kStatistics = 40077,
    kSolve = 40078,
    kOutlineView = 40080,
    kObjectView = 40081,
    kCloseBrowser = 40088,
    kSolution = 40151,
    kExpandAll = 40174,
    kCollapseAll = 40176,
    kGraphAttribute = 40179,
    kGraphRow = 40180,
    kGoToLine = 40144,
  };

  // `frame` reaches the engine and the program's windows, `editor` is the model window's editor.
  COutlineView(CMainFrame *frame, CTextView *editor, QWidget *parent = nullptr);
  ~COutlineView() override;

  // The body of NEWOUTLINESREADY: both stores refilled from the engine, the tree to be rebuilt.
  void LoadOutline(WORKAREA *work, TPOTYPE *tpo);
  // Rebuilds the tree from the store of the current presentation when it is out of date.
  void BuildTree();
  void setPresentation(int presentation);
  int presentation() const { return presentation_; }
  CTreeStore &objectStore() { return objectStore_; }
  CTreeStore &outlineStore() { return outlineStore_; }
  void markForRebuild() { rebuildNeeded_ = true; }

  // The menu of a node kind (any kind without one of its own gets that of "<UNNAMED ROWS>");
  // each item's data is its command.
  std::unique_ptr<QMenu> MenuForKind(int kind);
  // Runs one of the view's commands on the selected node.
  void OnCommand(int command);
  // The kind of the selected node, 0 without one.
  int selectedKind() const;
  QString selectedText() const;
  // Report modes of the list and grid commands; -1 for another command.
  static int ListMode(int command);
  static int GridMode(int command);

  // The icon of a node kind (our own pictures, 14 pixels wide).
  static QIcon KindIcon(int kind);

 signals:
  // A list or solution report is ready: its text for a new report window of `kind`, titled after
  // `model` (the model window's name; empty when it has none). The model window opens it.
  void reportReady(int kind, const QString &text, const QString &model);

 protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  // Shift+F10 and the menu key open the menu of the current node.
  void keyPressEvent(QKeyEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;

 private:
  void ListReport(int mode);
  void GridReport(int mode);
  void GraphReport(bool row);
  void SolutionReport();
  void ExpandAll(bool expand);
  void CloseBrowser();
  void GoToLine();
  void RegenerateOutline();
  bool refuseWhenBusy() const;
  void loadModelText() const;
  void showCapturedReport(const QString &text, int kind);

  CMainFrame *frame_;
  QPointer<CTextView> editor_;
  bool rebuildNeeded_ = true;
  CTreeStore objectStore_;
  CTreeStore outlineStore_;
  int presentation_ = kObjectPresentation;
  bool ignoreNextDoubleClick_ = false;
  bool outlineLoaded_ = false;
};

// The outline view of the frame's active model window; null without one.
COutlineView *ActiveOutlineView(const CMainFrame *frame);

#endif
