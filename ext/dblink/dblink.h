/*
 * The database link: the calls through which the engine reads and writes columns of database
 * tables over ODBC. Each call takes first the address of the caller's database handle slot;
 * ODBCINIT puts a link there and ODBCEND takes it away. Integers are passed by address.
 *
 * Texts: each text argument is followed by its length, where 0 or 1 means that the text ends at
 * its NUL and a larger value bounds it (a text is also cut at its first NUL and trailing blanks
 * are ignored). A column list holds NUL-separated names ended by an empty name. The table and
 * column list of ODBCGETD and ODBCGETS are the addresses of pointers to them. `error` receives a
 * readable reason for every failure, cut to fit *error_len bytes with its NUL (800 if
 * error_len is null); passwords never appear in it.
 *
 * Status values: 0 success, ODBC_NOT_CONNECTED, ODBC_BAD_ARGUMENT (names, counts),
 * ODBC_SOURCE_FAILURE (the data source refused: unknown table or column, lost connection,
 * constraint), ODBC_BAD_VALUE (a NULL cell, a text where a number is read, a text wider than the
 * name width), ODBC_OUT_OF_MEMORY.
 *
 * Rows are read and written in the order of the table's primary key; a write runs in one
 * transaction and changes nothing when it fails (see ext/dblink/table_access.h for how rows are
 * written). Values are always bound as parameters and names are checked against the data
 * source's catalog and quoted, so no name or value can change what a statement does.
 */
#ifndef EXT_DBLINK_DBLINK_H
#define EXT_DBLINK_DBLINK_H

#ifdef __cplusplus
extern "C" {
#endif

#define ODBC_NOT_CONNECTED 1
#define ODBC_BAD_ARGUMENT 2
#define ODBC_SOURCE_FAILURE 3
#define ODBC_BAD_VALUE 4
#define ODBC_OUT_OF_MEMORY 5

/* Item kinds of ODBCPUT. */
#define ODBC_ITEM_NUMBER 0
#define ODBC_ITEM_TEXT 1

/* Puts a new, unconnected link into *db, or keeps the one already there. Returns non-zero when
 * *db holds a link. */
int ODBCINIT(void **db);

/* Connects the link to the data source `dsn` (an entry of odbc.ini), ending any earlier
 * connection. An empty user id or password leaves them to the data source entry. *status 0 means
 * connected. */
void ODBCDSRC(void **db, const char *dsn, const int *dsn_len, const char *user, const int *user_len,
              const char *password, const int *password_len, int *status, char *error,
              const int *error_len);

/* Reads the numbers of the listed columns of *table, row by row (row i holds one value for each
 * column): *num_available values are there and *num_columns columns. When they do not fit into
 * *capacity nothing is read (*num_read 0) and the caller grows `values` and calls again. The two
 * empty texts are not used. */
void ODBCGETD(void **db, double *values, const int *capacity, char *const *table,
              char *const *columns, int *num_read, int *num_available, int *num_columns,
              const char *empty1, const int *empty1_len, const char *empty2, const int *empty2_len,
              int *status, char *error, const int *error_len);

/* As ODBCGETD, reading the cells as names into cells of *width bytes padded with NULs (a name of
 * exactly *width bytes has no NUL). Numbers of floating-point columns come in their shortest
 * exact form ("30", "2.5"), whichever data source holds them. */
void ODBCGETS(void **db, char *names, const int *capacity, const int *width, char *const *table,
              char *const *columns, int *num_read, int *num_available, int *num_columns,
              const char *empty1, const int *empty1_len, const char *empty2, const int *empty2_len,
              int *status, char *error, const int *error_len);

/* Writes *count numbers, row by row, into the listed columns of `table`; *count must be a whole
 * number of rows. *num_columns receives the columns and *num_written the values written (rows
 * written times columns). *fill_out non-zero sets the columns of the rows after the last to
 * NULL. */
void ODBCPUTD(void **db, const double *values, const int *count, const char *table,
              const int *table_len, const char *columns, const int *columns_len, int *num_columns,
              int *num_written, const char *empty1, const int *empty1_len, const char *empty2,
              const int *empty2_len, const int *fill_out, int *status, char *error,
              const int *error_len);

/* As ODBCPUTD, writing *count names (cells of *width bytes) as texts. */
void ODBCPUTS(void **db, const char *names, const int *count, const int *width, const char *table,
              const int *table_len, const char *columns, const int *columns_len, int *num_columns,
              int *num_written, const char *empty1, const int *empty1_len, const char *empty2,
              const int *empty2_len, const int *fill_out, int *status, char *error,
              const int *error_len);

/* Writes *count items into the *num_columns listed columns of `table`, row by row: item i is a
 * number (kinds[i] == ODBC_ITEM_NUMBER, items[i] points to a double) or a text (ODBC_ITEM_TEXT,
 * a NUL-terminated text). *num_rows receives the rows written and *num_written the values.
 * Returns non-zero on success, 0 on failure. */
int ODBCPUT(void **db, const char *table, const int *table_len, const int *num_columns,
            const char *columns, const int *columns_len, const int *count, const int *kinds,
            const void *const *items, const int *fill_out, int *num_rows, int *num_written,
            char *error, const int *error_len);

/* Ends the connection and frees the link; *db becomes empty. An empty slot is accepted. */
void ODBCEND(void **db);

#ifdef __cplusplus
}
#endif

#endif
