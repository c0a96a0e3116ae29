// Runs one program and measures it: wall time from start to exit, and the
// child's peak resident memory.
//
//   timed_run [-i STDIN_FILE] [-o STDOUT_FILE] PROGRAM [ARGS...]
//
// The program's standard input is STDIN_FILE (default /dev/null); its
// standard output goes to STDOUT_FILE, made anew (default /dev/null). Prints one line on standard
// output:
//   <wall seconds> <peak resident KiB> <exit status>
// and exits 0 whatever the program's exit status; 1 when it cannot be run.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* stdinFile = "/dev/null";
  const char* stdoutFile = "/dev/null";
  int first = 1;
  while (first + 1 < argc &&
         (std::strcmp(argv[first], "-i") == 0 || std::strcmp(argv[first], "-o") == 0)) {
    (argv[first][1] == 'i' ? stdinFile : stdoutFile) = argv[first + 1];
    first += 2;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: timed_run [-i STDIN_FILE] [-o STDOUT_FILE] PROGRAM [ARGS...]\n");
    return 1;
  }
  int in = ::open(stdinFile, O_RDONLY);
  if (in < 0) {
    std::fprintf(stderr, "timed_run: cannot open %s: %s\n", stdinFile, std::strerror(errno));
    return 1;
  }
  int out = ::open(stdoutFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    std::fprintf(stderr, "timed_run: cannot open %s: %s\n", stdoutFile, std::strerror(errno));
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("timed_run: fork");
    return 1;
  }
  if (child == 0) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::execv(argv[first], argv + first);
    std::fprintf(stderr, "timed_run: cannot run %s: %s\n", argv[first], std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) < 0) {
    std::perror("timed_run: wait4");
    return 1;
  }
  const auto end = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(end - start).count();
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, code);
  return code == 127 ? 1 : 0;
}
