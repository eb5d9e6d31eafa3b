// The report lists of ZKgetFormattedInfo: the built-in lists of information items and model
// parameters selected by report number, and the parameter ids of the parameter report.
#ifndef MODEL_INFO_REPORTS_H
#define MODEL_INFO_REPORTS_H

// One column of a report: the item or parameter (its code and its name, whose "DINFO",
// "IINFO", "SINFO", "DPARAM" or "IPARAM" tells its kind), the column label, the printf format
// of the value, and for a text item the format used instead when ZK_IPARAM_SINFO_ALTFMT is 1
// ("" when there is none). A list ends with an entry whose name is empty.
struct InfoReportEntry {
  int id;
  const char *name;
  const char *label;
  const char *format;
  const char *quoted;
};

// Report numbers run from 0 to kLastInfoReport; kParamReport prints parameters, not a list.
constexpr int kLastInfoReport = 15;
constexpr int kParamReport = 10;

// The built-in list of `report`, or NULL for the parameter report and numbers out of range.
const InfoReportEntry *info_report_list(int report);

// The parameters of the parameter report, in print order.
constexpr int kNumParamReportIds = 121;
extern const int kParamReportIds[kNumParamReportIds];

#endif
