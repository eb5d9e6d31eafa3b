/*
 * Translates a help context into a topic number by a linear search through a constant table. A row
 * holds a base, a range of numbers above that base and the topic they share, so commands and
 * dialogs can use the same small numbers without being confused. HelpTopicOfContext adds the base
 * while it compares, which lets the table keep plain command and dialog numbers. The table is
 * constant and the search keeps no state, so the result depends on the context alone.
 */
#include "gui/help_topics.h"

#include "gui/command_ids.h"

namespace {

using command::kCommandHelpBase;
using command::kDialogHelpBase;

// One row: the contexts base + first .. base + last share the topic.
struct TopicRange {
  int base;
  // Both ends belong to the range; a row for a single number repeats it in first and last.
  int first;
  int last;
  int topic;
};

// The rows are ordered by topic, not by context, so a binary search by context would not work
// here. Numbers between two ranges are deliberately significant: 32801 to 32805 and 32807 to 32813
// both lead to topic 1454, but command 32806 has no row and gets the general topic. Check for such
// gaps before merging neighbouring ranges.
constexpr TopicRange kTopics[] = {
    {kDialogHelpBase, 144, 144, 1008},      {kCommandHelpBase, 32814, 32814, 1043},
    {kCommandHelpBase, 32816, 32816, 1043}, {kCommandHelpBase, 32817, 32817, 1043},
    {kCommandHelpBase, 32819, 32819, 1043}, {kCommandHelpBase, 40044, 40044, 1043},
    {kCommandHelpBase, 40264, 40264, 1084}, {kCommandHelpBase, 40203, 40203, 1091},
    {kCommandHelpBase, 40205, 40205, 1093}, {kCommandHelpBase, 40212, 40212, 1094},
    {kCommandHelpBase, 32879, 32879, 1117}, {kCommandHelpBase, 57600, 57600, 1117},
    {kDialogHelpBase, 169, 169, 1117},      {kCommandHelpBase, 57601, 57601, 1118},
    {kCommandHelpBase, 57603, 57603, 1119}, {kCommandHelpBase, 57604, 57604, 1120},
    {kDialogHelpBase, 1536, 1536, 1120},    {kCommandHelpBase, 57602, 57602, 1121},
    {kCommandHelpBase, 57607, 57607, 1122}, {kCommandHelpBase, 57609, 57609, 1124},
    {kCommandHelpBase, 32832, 32832, 1125}, {kDialogHelpBase, 1537, 1537, 1125},
    {kCommandHelpBase, 32776, 32776, 1126}, {kCommandHelpBase, 40029, 40029, 1127},
    {kCommandHelpBase, 40030, 40030, 1127}, {kCommandHelpBase, 40021, 40021, 1129},
    {kDialogHelpBase, 203, 203, 1129},      {kCommandHelpBase, 57665, 57665, 1130},
    {kCommandHelpBase, 57643, 57643, 1132}, {kCommandHelpBase, 57644, 57644, 1133},
    {kCommandHelpBase, 57635, 57635, 1134}, {kCommandHelpBase, 57634, 57634, 1135},
    {kCommandHelpBase, 57637, 57637, 1136}, {kCommandHelpBase, 57639, 57639, 1137},
    {kCommandHelpBase, 57642, 57642, 1138}, {kCommandHelpBase, 57636, 57636, 1139},
    {kCommandHelpBase, 57640, 57640, 1140}, {kCommandHelpBase, 57641, 57641, 1141},
    {kCommandHelpBase, 32773, 32773, 1142}, {kDialogHelpBase, 134, 134, 1142},
    {kCommandHelpBase, 40022, 40022, 1143}, {kCommandHelpBase, 32779, 32779, 1145},
    {kCommandHelpBase, 57856, 57856, 1146}, {kCommandHelpBase, 57857, 57857, 1147},
    {kCommandHelpBase, 57860, 57860, 1148}, {kCommandHelpBase, 32833, 32833, 1150},
    {kCommandHelpBase, 32836, 32836, 1151}, {kDialogHelpBase, 150, 150, 1151},
    {kCommandHelpBase, 32837, 32837, 1152}, {kCommandHelpBase, 32846, 32846, 1153},
    {kDialogHelpBase, 158, 158, 1154},      {kDialogHelpBase, 1542, 1542, 1173},
    {kDialogHelpBase, 211, 211, 1181},      {kDialogHelpBase, 160, 160, 1192},
    {kDialogHelpBase, 161, 161, 1203},      {kDialogHelpBase, 201, 201, 1215},
    {kDialogHelpBase, 162, 162, 1223},      {kDialogHelpBase, 205, 205, 1244},
    {kDialogHelpBase, 1544, 1544, 1250},    {kCommandHelpBase, 32834, 32834, 1257},
    {kCommandHelpBase, 40018, 40018, 1257}, {kCommandHelpBase, 40182, 40182, 1257},
    {kCommandHelpBase, 40217, 40217, 1257}, {kCommandHelpBase, 40218, 40218, 1257},
    {kCommandHelpBase, 40262, 40262, 1257}, {kCommandHelpBase, 40002, 40002, 1264},
    {kCommandHelpBase, 40027, 40027, 1265}, {kCommandHelpBase, 40016, 40016, 1266},
    {kCommandHelpBase, 32845, 32845, 1267}, {kDialogHelpBase, 157, 157, 1267},
    {kCommandHelpBase, 32775, 32775, 1269}, {kCommandHelpBase, 40090, 40090, 1270},
    {kCommandHelpBase, 32843, 32843, 1271}, {kCommandHelpBase, 32842, 32842, 1272},
    {kCommandHelpBase, 57651, 57651, 1273}, {kCommandHelpBase, 57652, 57652, 1273},
    {kDialogHelpBase, 155, 155, 1273},      {kCommandHelpBase, 57650, 57650, 1274},
    {kCommandHelpBase, 57649, 57649, 1275}, {kCommandHelpBase, 57667, 57667, 1277},
    {kCommandHelpBase, 40026, 40026, 1279}, {kCommandHelpBase, 57664, 57664, 1280},
    {kDialogHelpBase, 100, 100, 1280},      {kCommandHelpBase, 57669, 57669, 1281},
    {kDialogHelpBase, 154, 154, 1332},      {kCommandHelpBase, 32793, 32793, 1452},
    {kCommandHelpBase, 32794, 32794, 1452}, {kCommandHelpBase, 32795, 32795, 1452},
    {kCommandHelpBase, 32796, 32796, 1452}, {kCommandHelpBase, 32798, 32798, 1452},
    {kCommandHelpBase, 32799, 32799, 1452}, {kCommandHelpBase, 32800, 32800, 1452},
    {kCommandHelpBase, 32828, 32828, 1452}, {kCommandHelpBase, 32829, 32829, 1452},
    {kCommandHelpBase, 32830, 32830, 1452}, {kCommandHelpBase, 40034, 40034, 1452},
    {kCommandHelpBase, 40046, 40046, 1452}, {kCommandHelpBase, 40188, 40188, 1452},
    {kCommandHelpBase, 40189, 40189, 1452}, {kCommandHelpBase, 40194, 40194, 1452},
    {kCommandHelpBase, 40195, 40195, 1452}, {kCommandHelpBase, 40196, 40196, 1452},
    {kCommandHelpBase, 40197, 40197, 1452}, {kCommandHelpBase, 40198, 40198, 1452},
    {kCommandHelpBase, 40199, 40199, 1452}, {kCommandHelpBase, 40200, 40200, 1452},
    {kCommandHelpBase, 40201, 40201, 1452}, {kCommandHelpBase, 32791, 32791, 1453},
    {kCommandHelpBase, 32792, 32792, 1453}, {kCommandHelpBase, 32801, 32805, 1454},
    {kCommandHelpBase, 32807, 32813, 1454}, {kCommandHelpBase, 32831, 32831, 1454},
    {kCommandHelpBase, 40047, 40047, 1454}, {kCommandHelpBase, 40065, 40065, 1454},
    {kCommandHelpBase, 32820, 32823, 1455}, {kCommandHelpBase, 32815, 32815, 1456},
    {kCommandHelpBase, 32818, 32818, 1456}, {kCommandHelpBase, 32827, 32827, 1456},
    {kCommandHelpBase, 32877, 32877, 1456}, {kCommandHelpBase, 32788, 32788, 1458},
    {kCommandHelpBase, 32870, 32870, 1458}, {kCommandHelpBase, 32871, 32871, 1458},
    {kCommandHelpBase, 32878, 32878, 1458}, {kCommandHelpBase, 40045, 40045, 1458},
    {kCommandHelpBase, 32873, 32876, 1459}, {kCommandHelpBase, 40035, 40037, 1459},
    {kCommandHelpBase, 40039, 40042, 1459}, {kCommandHelpBase, 40063, 40063, 1459},
    {kCommandHelpBase, 40206, 40206, 1459}, {kCommandHelpBase, 40207, 40207, 1459},
    {kCommandHelpBase, 32825, 32825, 1460}, {kCommandHelpBase, 32826, 32826, 1460},
    {kCommandHelpBase, 40031, 40031, 1460}, {kCommandHelpBase, 40057, 40057, 1630},
    {kCommandHelpBase, 40214, 40214, 1630}, {kCommandHelpBase, 40049, 40049, 1631},
    {kCommandHelpBase, 40050, 40050, 1631}, {kCommandHelpBase, 40053, 40053, 1631},
    {kCommandHelpBase, 40062, 40062, 1631}, {kCommandHelpBase, 40056, 40056, 1632},
    {kCommandHelpBase, 40058, 40058, 1632}, {kCommandHelpBase, 40059, 40059, 1632},
    {kCommandHelpBase, 40060, 40060, 1632}, {kCommandHelpBase, 40054, 40054, 1633},
    {kCommandHelpBase, 40055, 40055, 1633}, {kCommandHelpBase, 40209, 40209, 1633},
    {kCommandHelpBase, 40061, 40061, 1634}, {kCommandHelpBase, 40064, 40064, 1634},
    {kCommandHelpBase, 40210, 40210, 1636},
};

}  // namespace

// The context must already contain its base. Command 32803 arrives as 65,536 + 32,803 = 98,339;
// the row 32801 to 32805 covers 98,337 to 98,341, so the result is 1454. The bare number 32803
// lies below the lowest context in the table and would get the general topic.
int HelpTopicOfContext(int context) {
  for (const TopicRange &range : kTopics) {
    // The first matching row wins, so if a new row overlaps an older one, their order decides the
    // topic. Command and dialog rows do not collide: the highest command row ends at 65,536 +
    // 57,860 = 123,396, below the dialog base of 131,072.
    if (context >= range.base + range.first && context <= range.base + range.last) {
      return range.topic;
    }
  }
  // Zero and negative contexts end up here too, so the caller gets a usable topic number and needs
  // no error check.
  return kGeneralHelpTopic;
}
