// runtarpo: runs one command script file through the callable modelling library. Everything the
// engine prints goes to the standard output; the runner adds only its own usage text (for no
// argument, -h and --help) and, on the standard error, the reasons it failed.
//
// The script file runs as a take file of a two-line script, "TAKE <path>" and "QUIT", so that a
// file without QUIT still ends the run when its lines are used up. "-" names the standard input,
// which the engine reads line by line as it runs, from a pipe or a terminal alike.
//
// Exit status: 0 when the script ran (errors inside it are the engine's messages and do not
// change it) and after the usage asked for; 1 when the script file cannot be read, the
// environment cannot be created or the engine could not run; 2 for a missing or unusable
// argument.
#include <sys/stat.h>

#include <cstdio>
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

int run(const char *path) {
  const std::string script_path = std::string_view(path) == "-" ? "/dev/stdin" : path;
  if (const char *problem = pathProblem(script_path)) {
    std::fprintf(stderr, "runtarpo: %s.\n", problem);
    return kExitUsage;
  }
  const bool readable = isReadable(script_path.c_str());
  TpoEnv *env = ZKcreateEnvTpo();
  if (env == nullptr) {
    std::fprintf(stderr, "Can''t create TARPO environment!\n");
    return kExitFailed;
  }
  const int result = ZKexecuteScriptTpo(env, takeScript(script_path).c_str());
  ZKdeleteEnvTpo(env);
  std::fflush(stdout);
  if (result != TPO_OK) {
    std::fprintf(stderr, "TARPO Error Code: %d\n", result);
    return kExitFailed;
  }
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
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    printUsage();
    return kExitUsage;
  }
  const std::string_view argument = argv[1];
  if (argument == "-h" || argument == "--help") {
    printUsage();
    return kExitRan;
  }
  return run(argv[1]);
}
