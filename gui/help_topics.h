// The topics of the program's help by help context: the frame maps every help request (65,536
// plus a command number for commands, 131,072 plus a dialog number for dialogs) to the topic of
// the help pages that explains it; a context not in the map gets the general topic.
#ifndef GUI_HELP_TOPICS_H
#define GUI_HELP_TOPICS_H

inline constexpr int kGeneralHelpTopic = 1002;

// The topic of a help context; kGeneralHelpTopic for a context the map does not name.
int HelpTopicOfContext(int context);

#endif
