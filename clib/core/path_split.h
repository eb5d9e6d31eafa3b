// Splits a file path into its folder and file name, as the model file readers keep them.
#ifndef CORE_PATH_SPLIT_H
#define CORE_PATH_SPLIT_H

// Bytes each result buffer of path_split must hold; longer parts are cut to fit.
constexpr int kPathPartSize = 256;

// Splits `path` at its last backslash (or, when it has none, its last slash): `file` receives
// the text after it and `folder` the text before it with every backslash turned into a slash.
// A path without either gives the whole path as the file and "./" as the folder. Both results
// are lower-cased (A to Z only) and cut to kPathPartSize - 1 characters.
void path_split(const char *path, char *folder, char *file);

#endif
