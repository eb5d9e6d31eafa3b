// RPTCELLS and TXTRPT, the text report writer (text_report.h).
#include "engine/datalinks/text_report.h"

void RPTCELLS(WORKAREA *, TPOTYPE *, const int32_t *, const char *, const int32_t *,
              const int32_t *, int32_t *, int32_t *, int32_t *, int32_t *, int32_t *, int32_t *,
              int32_t *rows, int32_t *cells, const double *, int32_t *status) {
  *rows = 0;
  *cells = 0;
  *status = kReportRowsRefused;
}

void TXTRPT(WORKAREA *, TPOTYPE *, const char *, const char *, const int32_t *, const char *,
            const int32_t *, const int32_t *, const int32_t *, const char *, const int32_t *,
            int32_t *, int32_t *, int32_t *, const int32_t *, const double *, int32_t *status) {
  *status = kReportRowsRefused;
}
