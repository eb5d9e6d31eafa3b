// runtarpo: runs one command script file through the callable modelling library. Everything the
// engine prints goes to the standard output; the runner adds only its own usage text (for no
// argument, -h and --help) and, on the standard error, the reasons it failed. --version prints
// the engine's banner, which names the versions of the engine and of the solver library.
//
// The script file runs as a take file of a two-line script, "TAKE <path>" and "QUIT", so that a
// file without QUIT still ends the run when its lines are used up. "-" names the standard input,
// which the engine reads line by line as it runs, from a pipe or a terminal alike.
//
// Exit status: 0 when the script ran (errors inside it are the engine's messages and do not
// change it) and after the usage asked for; 1 when the script file cannot be read, the
// environment cannot be created or the engine could not run; 2 for a missing or unusable
// argument: none, more than one, a folder, or a model file (which a script enters with TAKE).
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tarpd.h"

namespace {

constexpr int kExitRan = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The longest path that fits on a command line behind "TAKE " (the engine's command line holds
// 800 characters and warns from 799 on).
constexpr size_t kLongestPath = 790;

// True when the file opens and is no folder. Only a regular file is tried further, by reading
// its first byte (an empty file counts as readable): from a pipe or a terminal that byte, and
// all that the read buffers with it, would be taken from the script before the engine reads it.
bool isReadable(const char *path) {
  std::FILE *file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  struct stat info {};
  bool readable = fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
  if (readable && S_ISREG(info.st_mode)) {
    std::fgetc(file);
    readable = std::ferror(file) == 0;
  }
  std::fclose(file);
  return readable;
}

// Why the path cannot be put on a command line, or nullptr when it can.
const char *pathProblem(const std::string &path) {
  if (path.empty()) return "the script path is empty";
  if (path.size() > kLongestPath) return "the script path is too long";
  for (const char c : path) {
    // A line end would start a command of its own.
    if (static_cast<unsigned char>(c) < 0x20) return "the script path holds a control character";
  }
  return nullptr;
}

// The script that takes the file. A path that begins with the comment character would read as
// a comment: it is written relative to the current folder instead.
std::string takeScript(const std::string &path) {
  const std::string name = path[0] == '!' ? "./" + path : path;
  return "TAKE " + name + " \n QUIT\n";
}

bool isFolder(const char *path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// A model text file, by its extension: run as a script, its MODEL: section would be entered and
// nothing solved.
bool isModelFile(std::string_view path) {
  constexpr std::string_view kModelExtension = ".tpo";
  if (path.size() <= kModelExtension.size()) return false;
  const std::string_view tail = path.substr(path.size() - kModelExtension.size());
  return std::equal(tail.begin(), tail.end(), kModelExtension.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// Runs the script text in a new environment: 0, or 1 after saying why on the standard error.
int execute(const std::string &script) {
  TpoEnv *env = ZKcreateEnvTpo();
  if (env == nullptr) {
    std::fprintf(stderr, "Can''t create TARPO environment!\n");
    return kExitFailed;
  }
  const int result = ZKexecuteScriptTpo(env, script.c_str());
  ZKdeleteEnvTpo(env);
  std::fflush(stdout);
  if (result != TPO_OK) {
    std::fprintf(stderr, "TARPO Error Code: %d\n", result);
    return kExitFailed;
  }
  return kExitRan;
}

// The banner of an engine that runs nothing, not even the start-up file of the current folder.
int printVersion() {
  setenv("TARPO64_12_AUTOQX", "0", 1);
  return execute("QUIT\n");
}

// Why the argument cannot be run as a script, said on the standard error, or false when it can.
bool refuseArgument(const char *path) {
  if (isFolder(path)) {
    std::fprintf(stderr, "runtarpo: %s is a folder, not a command script file.\n", path);
    return true;
  }
  if (isModelFile(path)) {
    std::fprintf(stderr,
                 "runtarpo: %s is a model file, not a command script.\n"
                 "A script enters a model file with TAKE and solves it with GO, for instance:\n"
                 "    TAKE %s\n    GO\n    QUIT\n",
                 path, path);
    return true;
  }
  return false;
}

int run(const char *path) {
  const std::string script_path = std::string_view(path) == "-" ? "/dev/stdin" : path;
  if (const char *problem = pathProblem(script_path)) {
    std::fprintf(stderr, "runtarpo: %s.\n", problem);
    return kExitUsage;
  }
  if (refuseArgument(path)) return kExitUsage;
  const bool readable = isReadable(script_path.c_str());
  const int result = execute(takeScript(script_path));
  if (result != kExitRan) return result;
  if (!readable) {
    // The engine has said so in its own message; the exit status says it to the shell.
    std::fprintf(stderr, "runtarpo: cannot read the script file %s\n", path);
    return kExitFailed;
  }
  return kExitRan;
}

void printUsage() {
  std::printf("\nEnter \"runtarpo script_file_path\" to execute the");
  std::printf("\nTARPO command script in file script_file_path.\n");
  std::printf("Enter \"runtarpo -\" to read the script from the standard input.\n");
  std::printf("Enter \"runtarpo --version\" to show the versions.\n");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    printUsage();
    return kExitUsage;
  }
  if (argc > 2) {
    std::fprintf(stderr, "runtarpo: one script file at a time; %s is an argument too many.\n",
                 argv[2]);
    printUsage();
    return kExitUsage;
  }
  const std::string_view argument = argv[1];
  if (argument == "-h" || argument == "--help") {
    printUsage();
    return kExitRan;
  }
  if (argument == "--version") return printVersion();
  return run(argv[1]);
}
