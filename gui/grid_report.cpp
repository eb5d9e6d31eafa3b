/*
 * Copies a table of cells into a document and shows it as a list, one item a row. Creating the
 * view registers it with its document; LoadTable then copies the blocks and has the view refill
 * itself through heading and cellText. The view must therefore exist before the load, as in
 * OpenGridReportWindow, or OnInitialUpdate must be called afterwards. Positions and indices in the
 * blocks count from one, and those out of range give empty text.
 */
#include "gui/grid_report.h"

#include <QHeaderView>
#include <QMdiArea>
#include <algorithm>
#include <cstdio>

#include "gui/child_frames.h"
#include "gui/main_frame.h"
#include "gui/shared_texts.h"

namespace {

// The text that starts at the one-based position `start` of `text` and ends at its NUL or at the
// end of the block.
QString textFrom(const std::vector<char> &text, int32_t start) {
  if (start < 1 || static_cast<size_t>(start) > text.size()) return QString();
  const char *begin = text.data() + start - 1;
  // The length is bounded by what is left of the block, so a last text without a NUL ends with the
  // block. In the 6 bytes "ab", NUL, "cd", NUL, start 4 leaves 3 bytes and gives "cd".
  const size_t room = text.size() - static_cast<size_t>(start - 1);
  return QString::fromLatin1(begin, static_cast<qsizetype>(qstrnlen(begin, room)));
}

}  // namespace

QString CRowListDoc::windowTitle() const {
  const QString type = WindowTypeName(kWindowType);
  return title_.isEmpty() ? type : type + QStringLiteral(" - ") + title_;
}

bool CRowListDoc::LoadTable(const GridTable &table) {
  // Negative sizes are refused before anything is changed, so the table loaded earlier stays.
  if (table.rows < 0 || table.columns < 0 || table.textLength < 0 || table.numberCount < 0) {
    return false;
  }
  const size_t cells = static_cast<size_t>(table.rows) * static_cast<size_t>(table.columns);
  rows_ = table.rows;
  columns_ = table.columns;
  // A null block is copied as an empty one; the size check further down then decides whether the
  // table can be used.
  cellKinds_.assign(table.cellKinds, table.cellKinds + (table.cellKinds ? cells : 0));
  cellIndices_.assign(table.cellIndices, table.cellIndices + (table.cellIndices ? cells : 0));
  cellText_.assign(table.cellText, table.cellText + (table.cellText ? table.textLength : 0));
  numbers_.assign(table.numbers, table.numbers + (table.numbers ? table.numberCount : 0));
  headerStarts_.assign(table.headerStarts,
                       table.headerStarts + (table.headerStarts ? columns_ : 0));
  // The headings end with the NUL of the last one, which starts at the largest start.
  size_t headerLength = 0;
  if (table.headerText && columns_ > 0) {
    const int32_t last = headerStarts_.empty() ? 1 : headerStarts_.back();
    const char *lastHeading = table.headerText + std::max(last, 1) - 1;
    // With last start 12 and heading "Cost", the offset is 11, and 4 letters and the NUL make 16
    // bytes to copy.
    headerLength = static_cast<size_t>(lastHeading - table.headerText) + qstrlen(lastHeading) + 1;
  }
  headerText_.assign(table.headerText, table.headerText + headerLength);
  // cellText indexes both cell blocks without checking their sizes, so a table lacking either
  // keeps no rows. With 4 rows and 3 columns, a null kinds block has 0 entries instead of 12: the
  // view is emptied and the result is false. A table of 0 rows still loads.
  if (cellKinds_.size() != cells || cellIndices_.size() != cells) rows_ = 0;
  if (view_) view_->OnInitialUpdate();
  return rows_ == table.rows;
}

QString CRowListDoc::heading(int32_t column) const {
  if (column < 0 || column >= columns_ || static_cast<size_t>(column) >= headerStarts_.size()) {
    return QString();
  }
  return textFrom(headerText_, headerStarts_[static_cast<size_t>(column)]);
}

QString CRowListDoc::numberText(double value, int32_t column) const {
  char text[64];
  std::snprintf(text, sizeof text, column == 0 ? "%20.8G" : "%.8G", value);
  // In column 0 the blank that replaces the minus keeps the width of 20; in the others the trim
  // below removes it. 1234567890 reads 1.2345679E+09.
  QString shown = QString::fromLatin1(text);
  // A negative zero reads 0, also when padded.
  if (shown.trimmed() == QStringLiteral("-0")) shown.replace(QLatin1Char('-'), QLatin1Char(' '));
  return column == 0 ? shown : shown.trimmed();
}

QString CRowListDoc::textAt(int32_t index) const {
  return textFrom(cellText_, index);
}

QString CRowListDoc::cellText(int32_t row, int32_t column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return QString();
  // Cells lie row by row: with 4 columns, row 2 and column 1 give cell 9. The product is formed in
  // size_t so that it cannot overflow 32 bits.
  const size_t cell =
      static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
  const int32_t index = cellIndices_[cell];
  if (cellKinds_[cell] == 0) return textAt(index);
  if (index < 1 || static_cast<size_t>(index) > numbers_.size()) return QString();
  return numberText(numbers_[static_cast<size_t>(index - 1)], column);
}

CRowListView::CRowListView(CRowListDoc *document, QWidget *parent)
    : CListViewEx(parent), document_(document) {
  setShowSelectionAlways(true);
  document_->setView(this);
}

void CRowListView::OnInitialUpdate() {
  clear();
  setGridLines(true);
  const int32_t columns = document_->columns();
  // A table without columns still gets one list column, which stays blank because the loops below
  // run over the document's own count.
  setColumnCount(std::max(columns, 1));
  auto *headings = new QTreeWidgetItem;
  for (int32_t k = 0; k < columns; ++k) {
    headings->setText(k, document_->heading(k));
    headings->setTextAlignment(k, Qt::AlignRight | Qt::AlignVCenter);
  }
  setHeaderItem(headings);
  // Otherwise the last column would stretch to fill the window instead of keeping its set width.
  header()->setStretchLastSection(false);
  for (int32_t k = 0; k < columns; ++k) header()->resizeSection(k, kColumnWidth);
  QList<QTreeWidgetItem *> items;
  for (int32_t j = 0; j < document_->rows(); ++j) {
    auto *item = new QTreeWidgetItem;
    for (int32_t k = 0; k < columns; ++k) item->setText(k, document_->cellText(j, k));
    items.append(item);
  }
  // Adding the rows in one call makes it a single insertion for the list rather than one for each
  // row.
  addTopLevelItems(items);
}

CChildFrame *OpenGridReportWindow(CMainFrame *frame, const QString &title, const GridTable &table) {
  auto *window = new CChildFrame;
  auto *document = new CRowListDoc(window);
  document->setTitle(title);
  auto *view = new CRowListView(document);
  window->setWidget(view);
  // Loaded before the window joins the frame, so a refused table never appears; deleting the
  // window also deletes the document, its child.
  if (!document->LoadTable(table)) {
    delete window;
    return nullptr;
  }
  window->setWindowTitle(document->windowTitle());
  frame->AddDocumentWindow(window);
  window->show();
  return window;
}
