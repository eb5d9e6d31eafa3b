// The opcode table: one entry per opcode word from 1001 to 1094, in code order.
#include "model/opcodes.h"

#include "zunka.h"

namespace {

// The position of a row is its opcode: row k describes word 1001 + k, and the code numbers at the
// line ends are only comments that nothing checks. Inserting, dropping or swapping a row therefore
// shifts the meaning of the rows after it. A surplus row does not compile, but a missing one does,
// leaving a last entry with a null name and the layout kNone, kFixed, 0. The final number counts
// only for kFixed: EP_IF pops 3 and pushes 1, a net change of -2, while the 0 in EP_SUM's row is a
// filler, its count being in the inline word.
constexpr OpcodeInfo kOpcodes[kLastOpcode - kFirstOpcode + 1] = {
    {"EP_PLUS", InlineWords::kNone, StackUse::kFixed, 2},                   // 1001
    {"EP_MINUS", InlineWords::kNone, StackUse::kFixed, 2},                  // 1002
    {"EP_MULTIPLY", InlineWords::kNone, StackUse::kFixed, 2},               // 1003
    {"EP_DIVIDE", InlineWords::kNone, StackUse::kFixed, 2},                 // 1004
    {"EP_POWER", InlineWords::kNone, StackUse::kFixed, 2},                  // 1005
    {"EP_EQUAL", InlineWords::kNone, StackUse::kFixed, 2},                  // 1006
    {"EP_NOT_EQUAL", InlineWords::kNone, StackUse::kFixed, 2},              // 1007
    {"EP_LTOREQ", InlineWords::kNone, StackUse::kFixed, 2},                 // 1008
    {"EP_GTOREQ", InlineWords::kNone, StackUse::kFixed, 2},                 // 1009
    {"EP_LTHAN", InlineWords::kNone, StackUse::kFixed, 2},                  // 1010
    {"EP_GTHAN", InlineWords::kNone, StackUse::kFixed, 2},                  // 1011
    {"EP_AND", InlineWords::kNone, StackUse::kFixed, 2},                    // 1012
    {"EP_OR", InlineWords::kNone, StackUse::kFixed, 2},                     // 1013
    {"EP_NOT", InlineWords::kNone, StackUse::kFixed, 1},                    // 1014
    {"EP_PERCENT", InlineWords::kNone, StackUse::kFixed, 1},                // 1015
    {"EP_POSATE", InlineWords::kNone, StackUse::kFixed, 1},                 // 1016
    {"EP_NEGATE", InlineWords::kNone, StackUse::kFixed, 1},                 // 1017
    {"EP_ABS", InlineWords::kNone, StackUse::kFixed, 1},                    // 1018
    {"EP_SQRT", InlineWords::kNone, StackUse::kFixed, 1},                   // 1019
    {"EP_LOG", InlineWords::kNone, StackUse::kFixed, 1},                    // 1020
    {"EP_LN", InlineWords::kNone, StackUse::kFixed, 1},                     // 1021
    {"EP_PI", InlineWords::kNone, StackUse::kFixed, 0},                     // 1022
    {"EP_SIN", InlineWords::kNone, StackUse::kFixed, 1},                    // 1023
    {"EP_COS", InlineWords::kNone, StackUse::kFixed, 1},                    // 1024
    {"EP_TAN", InlineWords::kNone, StackUse::kFixed, 1},                    // 1025
    {"EP_ATAN2", InlineWords::kNone, StackUse::kFixed, 2},                  // 1026
    {"EP_ATAN", InlineWords::kNone, StackUse::kFixed, 1},                   // 1027
    {"EP_ASIN", InlineWords::kNone, StackUse::kFixed, 1},                   // 1028
    {"EP_ACOS", InlineWords::kNone, StackUse::kFixed, 1},                   // 1029
    {"EP_EXP", InlineWords::kNone, StackUse::kFixed, 1},                    // 1030
    {"EP_MOD", InlineWords::kNone, StackUse::kFixed, 2},                    // 1031
    {"EP_FALSE", InlineWords::kNone, StackUse::kFixed, 0},                  // 1032
    {"EP_TRUE", InlineWords::kNone, StackUse::kFixed, 0},                   // 1033
    {"EP_IF", InlineWords::kNone, StackUse::kFixed, 3},                     // 1034
    {"EP_PSN", InlineWords::kNone, StackUse::kFixed, 1},                    // 1035
    {"EP_PSL", InlineWords::kNone, StackUse::kFixed, 1},                    // 1036
    {"EP_LGM", InlineWords::kNone, StackUse::kFixed, 1},                    // 1037
    {"EP_SIGN", InlineWords::kNone, StackUse::kFixed, 1},                   // 1038
    {"EP_FLOOR", InlineWords::kNone, StackUse::kFixed, 1},                  // 1039
    {"EP_FPA", InlineWords::kNone, StackUse::kFixed, 2},                    // 1040
    {"EP_FPL", InlineWords::kNone, StackUse::kFixed, 2},                    // 1041
    {"EP_PEL", InlineWords::kNone, StackUse::kFixed, 2},                    // 1042
    {"EP_PEB", InlineWords::kNone, StackUse::kFixed, 2},                    // 1043
    {"EP_PPS", InlineWords::kNone, StackUse::kFixed, 2},                    // 1044
    {"EP_PPL", InlineWords::kNone, StackUse::kFixed, 2},                    // 1045
    {"EP_PTD", InlineWords::kNone, StackUse::kFixed, 2},                    // 1046
    {"EP_PCX", InlineWords::kNone, StackUse::kFixed, 2},                    // 1047
    {"EP_WRAP", InlineWords::kNone, StackUse::kFixed, 2},                   // 1048
    {"EP_PBN", InlineWords::kNone, StackUse::kFixed, 3},                    // 1049
    {"EP_PFS", InlineWords::kNone, StackUse::kFixed, 3},                    // 1050
    {"EP_PFD", InlineWords::kNone, StackUse::kFixed, 3},                    // 1051
    {"EP_PHG", InlineWords::kNone, StackUse::kFixed, 4},                    // 1052
    {"EP_RAND", InlineWords::kNone, StackUse::kFixed, 1},                   // 1053
    {"EP_USER", InlineWords::kOne, StackUse::kCounted, 0},                  // 1054
    {"EP_SUM", InlineWords::kOne, StackUse::kCounted, 0},                   // 1055
    {"EP_AVG", InlineWords::kOne, StackUse::kCounted, 0},                   // 1056
    {"EP_MIN", InlineWords::kOne, StackUse::kCounted, 0},                   // 1057
    {"EP_MAX", InlineWords::kOne, StackUse::kCounted, 0},                   // 1058
    {"EP_NPV", InlineWords::kOne, StackUse::kCounted, 0},                   // 1059
    {"EP_VAND", InlineWords::kOne, StackUse::kCounted, 0},                  // 1060
    {"EP_VOR", InlineWords::kOne, StackUse::kCounted, 0},                   // 1061
    {"EP_PUSH_NUM", InlineWords::kOne, StackUse::kFixed, 0},                // 1062
    {"EP_PUSH_VAR", InlineWords::kOne, StackUse::kFixed, 0},                // 1063
    {"EP_NORMDENS", InlineWords::kNone, StackUse::kFixed, 1},               // 1064
    {"EP_NORMINV", InlineWords::kNone, StackUse::kFixed, 3},                // 1065
    {"EP_TRIAINV", InlineWords::kNone, StackUse::kFixed, 4},                // 1066
    {"EP_EXPOINV", InlineWords::kNone, StackUse::kFixed, 2},                // 1067
    {"EP_UNIFINV", InlineWords::kNone, StackUse::kFixed, 3},                // 1068
    {"EP_MULTINV", InlineWords::kOne, StackUse::kCounted, 0},               // 1069
    {"EP_USRCOD", InlineWords::kOne, StackUse::kNoEffect, 0},               // 1070
    {"EP_SUMPROD", InlineWords::kTwo, StackUse::kSumProd, 0},               // 1071
    {"EP_SUMIF", InlineWords::kOne, StackUse::kTable, 0},                   // 1072
    {"EP_VLOOKUP", InlineWords::kTwo, StackUse::kTable, 0},                 // 1073
    {"EP_VPUSH_NUM", InlineWords::kCountedList, StackUse::kVectorPush, 0},  // 1074
    {"EP_VPUSH_VAR", InlineWords::kCountedList, StackUse::kVectorPush, 0},  // 1075
    {"EP_VMULT", InlineWords::kOne, StackUse::kCounted, 0},                 // 1076
    {"EP_SQR", InlineWords::kNone, StackUse::kFixed, 1},                    // 1077
    {"EP_SINH", InlineWords::kNone, StackUse::kFixed, 1},                   // 1078
    {"EP_COSH", InlineWords::kNone, StackUse::kFixed, 1},                   // 1079
    {"EP_TANH", InlineWords::kNone, StackUse::kFixed, 1},                   // 1080
    {"EP_ASINH", InlineWords::kNone, StackUse::kFixed, 1},                  // 1081
    {"EP_ACOSH", InlineWords::kNone, StackUse::kFixed, 1},                  // 1082
    {"EP_ATANH", InlineWords::kNone, StackUse::kFixed, 1},                  // 1083
    {"EP_LOGB", InlineWords::kNone, StackUse::kFixed, 2},                   // 1084
    {"EP_LOGX", InlineWords::kNone, StackUse::kFixed, 1},                   // 1085
    {"EP_LNX", InlineWords::kNone, StackUse::kFixed, 1},                    // 1086
    {"EP_TRUNC", InlineWords::kNone, StackUse::kFixed, 2},                  // 1087
    {"EP_NORMSINV", InlineWords::kNone, StackUse::kFixed, 1},               // 1088
    {"EP_INT", InlineWords::kNone, StackUse::kFixed, 1},                    // 1089
    {"EP_PUSH_STR", InlineWords::kOne, StackUse::kFixed, 0},                // 1090
    {"EP_VPUSH_STR", InlineWords::kCountedList, StackUse::kVectorPush, 0},  // 1091
    {"EP_PUSH_SVAR", InlineWords::kOne, StackUse::kFixed, 0},               // 1092
    {"EP_NORMPDF", InlineWords::kNone, StackUse::kFixed, 3},                // 1093
    {"EP_NORMCDF", InlineWords::kNone, StackUse::kFixed, 3},                // 1094
};

}  // namespace

// A plain index into the table, with no search. The pointer refers to constant static data, so it
// stays valid for the whole run, is shared by all callers and must not be freed. A caller walking
// a program can use inline_words to find how far the next opcode lies: one word on for kNone, two
// for kOne, three for kTwo, and n + 2 for kCountedList with count n.
const OpcodeInfo *loadnlp_opcode_info(int32_t word) {
  // The range test comes before the subtraction, so an arbitrary word, negative ones included, can
  // neither overflow it nor index outside the table. Words 1000 and 1095 both give NULL. So does
  // EP_NO_OP, although it is a valid word, which means that a caller has to tell it apart from a
  // bad word itself before using the result.
  if (word < kFirstOpcode || word > kLastOpcode) return nullptr;
  // Word 1001 maps to index 0, EP_IF (1034) to index 33 and 1094 to index 93, the last of the 94
  // rows.
  return &kOpcodes[word - kFirstOpcode];
}

// The result depends on the three arguments alone, and swapping the two kinds changes nothing.
// Success is always kind 0, even for two strings, because comparing them yields a number; that
// result can be passed back in as an operand kind of the enclosing operation.
int loadnlp_combine_kinds(int kind_a, int kind_b, int opcode) {
  // Two numbers combine under any opcode: the opcode is not looked at here, so this result does
  // not show that it is valid or takes two operands.
  if (kind_a == 0 && kind_b == 0) return 0;
  // The range test relies on the six comparisons having consecutive codes, 1006 to 1011 in the
  // table above. EP_AND (1012) lies just outside, so two strings joined by it are refused, as they
  // are by EP_PLUS (1001).
  if (kind_a == 1 && kind_b == 1 && opcode >= EP_EQUAL && opcode <= EP_GTHAN) return 0;
  // A number paired with a string ends here even for EP_EQUAL. So does an operand whose own kind
  // is already -1, whatever the other one is, so a failure deep in an expression carries through
  // to the outermost result when kinds are combined step by step.
  return -1;
}
