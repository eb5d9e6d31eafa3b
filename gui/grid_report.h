// The grid report window: a table the engine builds for an outline object (BUILDLISTTABLE), held
// by CRowListDoc and shown by CRowListView, a report list with grid lines. The document copies
// the engine's blocks, so they may be released once the table is loaded.
#ifndef GUI_GRID_REPORT_H
#define GUI_GRID_REPORT_H

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "gui/list_view_ex.h"

class CChildFrame;
class CMainFrame;
class CRowListView;

// The engine's table as BUILDLISTTABLE leaves it: cells row by row, a cell kind non-zero for a
// number, a cell index one-based into the numbers or the cell text, the headings one after
// another with their one-based starts.
struct GridTable {
  int32_t rows = 0;
  int32_t columns = 0;
  const char *headerText = nullptr;
  const int32_t *headerStarts = nullptr;
  const int32_t *cellKinds = nullptr;
  const int32_t *cellIndices = nullptr;
  const char *cellText = nullptr;
  const double *numbers = nullptr;
  int32_t textLength = 0;
  int32_t numberCount = 0;
};

class CRowListDoc : public QObject {
  Q_OBJECT

 public:
  static constexpr int kWindowType = 17;

  explicit CRowListDoc(QObject *parent = nullptr) : QObject(parent) {}

  void setView(CRowListView *view) { view_ = view; }
  void setTitle(const QString &title) { title_ = title; }
  QString title() const { return title_; }
  // "Grid Report", " - " and the title; the type name alone without a title.
  QString windowTitle() const;

  // Copies the table and fills the view again; false when the table's sizes are not sound.
  bool LoadTable(const GridTable &table);

  int32_t rows() const { return rows_; }
  int32_t columns() const { return columns_; }
  QString heading(int32_t column) const;
  // The text cell (row, column) shows: a number formatted ("%20.8G" in column 0, "%.8G" in the
  // others, a negative zero as 0) or the cell's text; empty for an index outside the table.
  QString cellText(int32_t row, int32_t column) const;

 private:
  QString numberText(double value, int32_t column) const;
  QString textAt(int32_t index) const;

  QString title_;
  CRowListView *view_ = nullptr;
  int32_t rows_ = 0;
  int32_t columns_ = 0;
  std::vector<int32_t> cellKinds_;
  std::vector<int32_t> cellIndices_;
  std::vector<char> cellText_;
  std::vector<char> headerText_;
  std::vector<int32_t> headerStarts_;
  std::vector<double> numbers_;
};

class CRowListView : public CListViewEx {
  Q_OBJECT

 public:
  static constexpr int kColumnWidth = 50;

  explicit CRowListView(CRowListDoc *document, QWidget *parent = nullptr);
  CRowListDoc *document() const { return document_; }
  // Refills the list from the document: grid lines, right-aligned columns 50 pixels wide, one item
  // a row.
  void OnInitialUpdate();

 private:
  CRowListDoc *document_;
};

// A new grid report window in the frame's MDI area about the outline node `title`, holding the
// table; null (and no window) when the table cannot be loaded.
CChildFrame *OpenGridReportWindow(CMainFrame *frame, const QString &title, const GridTable &table);

#endif
