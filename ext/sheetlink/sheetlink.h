/*
 * The spreadsheet link: the calls through which the engine reads and writes ranges of .xlsx
 * workbooks. Each call takes first the address of the caller's link handle slot; XLXINIT puts a
 * link there and XLXEXIT takes it away. Texts are NUL-terminated (trailing blanks of a file or
 * range name are ignored, since callers pad names to a fixed width); integers are passed by
 * address. Texts handed back go into caller buffers of XLX_TEXT_CAPACITY bytes, and a call fails
 * rather than cut a text that does not fit.
 *
 * A range name is a defined name of the active workbook (case is ignored) or a cell reference
 * such as "'Data'!$B$2:$C$4", the form XLXBUILDRANGE gives; a reference without a sheet means
 * the first sheet. Cells are taken row by row: left to right, then down.
 *
 * Writes are saved to the file within the call (through a temporary file and a rename), so the
 * result of a write call says whether the data reached the disk. A failed write changes neither
 * the file nor the workbook as the link holds it.
 */
#ifndef EXT_SHEETLINK_SHEETLINK_H
#define EXT_SHEETLINK_SHEETLINK_H

#ifdef __cplusplus
extern "C" {
#endif

/* The size of the text buffers that XLXGETNAMEOFACTIVEWORKBOOK, XLXGETRANGEINFO and
 * XLXBUILDRANGE fill, the NUL included. */
#define XLX_TEXT_CAPACITY 512

/* Result codes of XLXMIXEDRANGEWRITE, XLXPUTNUMERICVALUES and XLXPUTSETMEMBERS. */
#define XLX_OK 0
#define XLX_RANGE_NOT_FOUND 1
#define XLX_WORKBOOK_NOT_READY 4
#define XLX_RANGE_NOT_CONTIGUOUS 6
#define XLX_GENERAL_FAILURE 7 /* also: a value a cell cannot hold, a failed save */
#define XLX_OUT_OF_MEMORY 8

/* Item kinds of XLXMIXEDRANGEWRITE. */
#define XLX_ITEM_NUMBER 0
#define XLX_ITEM_TEXT 1

/* Makes the link ready: puts a new link into *link, or keeps the one already there. Returns
 * non-zero when the link is ready. May be called before every use. */
int XLXINIT(void **link);

/* Opens the workbook `file` (an .xlsx file) and makes it the active workbook. A workbook the link
 * already holds is not read again. Returns non-zero when the workbook is open; 0 when the file is
 * missing, is not an .xlsx workbook or the link is not ready. */
int XLXOPENFILE(void **link, const char *file);

/* Puts the file name of the active workbook, as it was opened, into `name`. Returns non-zero when
 * a name was returned, 0 when no workbook is open. */
int XLXGETNAMEOFACTIVEWORKBOOK(void **link, char *name);

/* Finds the range `range` of the active workbook: `sheet` receives its sheet's name, then its
 * first row and column (1-based) and its numbers of rows and columns. Returns 0 on success, 1
 * when the range is not found, 2 on any other failure (a name of several areas or of a value, no
 * workbook open). */
int XLXGETRANGEINFO(void **link, const char *range, char *sheet, int *row, int *column,
                    int *num_rows, int *num_columns);

/* Writes the reference of the given rectangle on `sheet` into `address` (usable as a range name
 * in every call). Returns 1 on success, 0 when the rectangle leaves the sheet limits of
 * 1,048,576 rows and 16,384 columns or the sheet name is empty. */
int XLXBUILDRANGE(void **link, const char *sheet, const int *row, const int *column,
                  const int *num_rows, const int *num_columns, char *address);

/* Puts the number of cells of `range` into *count: 0 when there is no such range. Returns
 * non-zero when a count was given. */
int XLXGETCELLCOUNT(void **link, const char *range, int *count);

/* Reads the numbers of `range` into `values` (room for *capacity): *num_read values read,
 * *num_cells the cells of the range and *more non-zero when they did not all fit (the caller
 * grows `values` and reads again). Empty cells read as 0 and TRUE/FALSE as 1/0. Returns non-zero
 * on success, 0 when the range is not found, is not contiguous or holds a text or an error. */
int XLXRANGEREAD(void **link, const char *range, double *values, const int *capacity, int *num_read,
                 int *num_cells, int *more);

/* Reads the cells of `range` as names into `names`: *capacity cells of *width bytes, each padded
 * with NULs (a name of exactly *width bytes has no NUL). Numbers are given in their shortest
 * exact form ("1", "2.5"), empty cells as empty names. *status: 0 success, 1 range not found,
 * 2 capacity too small (*num_read then holds the count needed), 3 a cell holds an error or a
 * text longer than *width, 6 range not contiguous, 4 no workbook open. */
int XLXGETSETMEMBERS(void **link, const char *range, char *names, const int *capacity,
                     const int *width, int *num_read, int *status);

/* Writes *count items into the cells of `range`, row by row: item i is a number
 * (kinds[i] == XLX_ITEM_NUMBER, items[i] points to a double) or a text (XLX_ITEM_TEXT, items[i]
 * points to a NUL-terminated text). *num_cells receives the cells of the range and *num_written
 * the items written; a range smaller than the items takes the first ones and the call succeeds
 * (the caller compares the counts). With *fill_out non-zero the cells after the last item are
 * blanked. Returns an XLX_ result code. */
int XLXMIXEDRANGEWRITE(void **link, const char *range, const int *count, const int *kinds,
                       const void *const *items, const int *fill_out, int *num_cells,
                       int *num_written);

/* Writes *count numbers into `range`, as XLXMIXEDRANGEWRITE does. Returns an XLX_ result code. */
int XLXPUTNUMERICVALUES(void **link, const char *range, const double *values, const int *count,
                        const int *fill_out, int *num_cells);

/* Writes *count names (cells of *width bytes, as XLXGETSETMEMBERS gives them) into `range` as
 * texts, as XLXMIXEDRANGEWRITE does. The result code is returned and also put into *result. */
int XLXPUTSETMEMBERS(void **link, const char *range, const char *names, const int *count,
                     const int *width, int *num_cells, const int *fill_out, int *result);

/* Closes every workbook of the link and frees it; *link becomes empty. Nothing is left to save,
 * since every write was saved when it was made. */
void XLXEXIT(void **link);

#ifdef __cplusplus
}
#endif

#endif
