// Runs a built program as a real process in a scratch directory, with given
// standard input, and captures its standard output, its standard error and
// its exit status, each apart.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
  int status = -1;    // exit status, or -1 when the program did not exit normally (a
                      // program still running after ten minutes is ended)
  std::string output; // what the program wrote to standard output
  std::string errors; // what it wrote to standard error
  // Both, for the message of a failed expectation (never to compare: a test
  // says on which stream a text stands).
  std::string shown() const {
    return "[standard output]\n" + output + "[standard error]\n" + errors;
  }
};

// What the program's standard streams are: `input` on a pipe with output
// and error captured, standard input closed, or all three closed (nothing is
// captured then).
enum class Stdin { text, closed, noStreams };

// Runs `program` (as commandLine says) with the working directory `dir`;
// `input` is piped to its standard input (or standard input is closed).
RunResult runProgram(const std::string& program, const std::filesystem::path& dir,
                     const std::string& input = "", Stdin mode = Stdin::text,
                     const std::vector<std::string>& arguments = {});

// Runs the command `words` as it stands (no program of the table is
// replaced), as runProgram does.
RunResult runCommand(const std::vector<std::string>& words, const std::filesystem::path& dir,
                     const std::string& input = "");

// The command line that starts `program`. With E2E_PROGRAMS=windows in the
// environment, that is the Windows build's program of the same name (the
// run generator excepted) under the Windows build's wine launcher.
std::vector<std::string> commandLine(const std::string& program,
                                     const std::vector<std::string>& arguments = {});

// Whether the programs run under a launcher (the Windows build's, under
// wine).
bool runsUnderLauncher();

// The system's own words, as the programs' platform reports them, for a
// failure: "file-not-found", "path-not-found", "is-directory",
// "access-denied" or "disk-full".
std::string systemWords(const std::string& failure);

// A fresh directory under the build tree's scratch area, removed at the end
// of the test unless the test failed (kept for inspection).
class ScratchDir {
public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes a file byte for byte.
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
// The names of the files in `dir`, sorted.
std::vector<std::string> fileNames(const std::filesystem::path& dir);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// Runs this build's run generator (never under the launcher) on `dir` with
// the given options, its output in dir/rungen.out; its exit status.
int generateRun(const std::filesystem::path& dir, const std::string& options);

// A run made in `dir` (created when missing) by this build's programs,
// straight from the shell (the launcher of the Windows programs stays out):
// the run generator with `options`, then flowcsv, qualcsv, ecocsv when
// `withEcology`, and met answering from met_answers.txt. The first command
// that failed, or "" when every one ran.
std::string makeRun(const std::filesystem::path& dir, const std::string& options, bool withEcology);

// Lines joined with CR LF, each line ended: crlf({"a", "b"}) is "a\r\nb\r\n".
std::string crlf(std::initializer_list<std::string> lines);

// The line of <program>/<program>.cpp whose code (comments aside) holds
// `statement`, which must stand there exactly once: the place that an error
// report names. A statement that begins with ^ begins its line.
int sourceLine(const std::string& program, const std::string& statement);

// One report as a program prints it: the message, the place of `statement`
// in <program>/<program>.cpp (with the file of the unit the message names,
// when it has one), and the corrective-action line when the run goes on.
std::string report(const std::string& program, const std::string& message,
                   const std::string& statement, bool continuing, const std::string& unitFile = "");

// The error summary that ends a run with errors: the rows as printed, then
// the total.
std::string errorSummary(std::initializer_list<std::string> rows, int total);

} // namespace e2e
