// Questions about the nodes and scenarios of a stochastic model's event tree: the stage of a
// node, the outcome each event takes at a node, node and scenario probabilities, the path of a
// scenario and where a node's columns and rows sit in the implicit deterministic equivalent.
// They read the tree that the stochastic core's set-up made (the node arrays where said).
#ifndef MODEL_STOC_NODES_H
#define MODEL_STOC_NODES_H

struct EventTree;
struct StocData;
struct StocStructure;

// The stage of `node`: the first stage s with node < first_node[s+1]. -1 and 0 for a negative
// node; 2015 for a node no stage holds (also without a tree).
int spex_stage_of_node(const EventTree *t, int node, int *stage);
// The first scenario whose path passes `node` (of a tree with node arrays): the scenarios below
// a node are consecutive, up to the first one below the next node of its stage.
int spex_first_scenario_below(const EventTree *t, int node);
// The outcome index of each event of stages up to the node's stage in tree->digits (the last
// such event the fastest digit; parametric events take none) and, with explicit scenarios, the
// node's explicit node among its stage's in digits[event count]. *events is the number of
// leading events that apply. 2015 for a node outside the tree.
int spex_node_digits(EventTree *t, int node, int *stage, int *events);
// The probability of `node` (the product of its outcomes' probabilities, times that of its
// explicit node); 0 at once with a null prob. 2015; 2359 under a parametric event.
int spex_node_probability(EventTree *t, int node, double *prob);
// The probability of scenario k, kept once computed. 2010; 2012 for k outside the scenarios;
// 2015; 2359.
int spex_scenario_probability(EventTree *t, int k, double *prob);
// The nodes of scenario k from its leaf to the root (nodes and count may be null), from the
// cached path when k is the scenario it holds. 2009 without node arrays; 2012 for k outside the
// scenarios.
int spex_node_list_by_scenario(StocStructure *s, EventTree *t, int k, int *nodes, int *count);
// First column (row) of `node` in the implicit deterministic equivalent, -1 written first; a
// negative node answers 0 with -1. 2015 for a node beyond the tree; the codes of the counts.
int spex_node_col_offset(StocData *sd, int node, int *column);
int spex_node_first_row(StocData *sd, int node, int *row);
// The non-anticipativity rows of the explicit deterministic equivalent: over every stage but
// the last and every node of it, the stage's columns times (the scenarios below the node - 1).
// 2009 without node arrays; 2015 for a stage wider than every block.
int spex_count_nonant_rows(StocData *sd, int *rows);

#endif
