// --help and --version, answered on the console without touching a file.
#include "recio/program_info.h"

#include <string>

#include "run/run.h"

#ifndef RECIO_VERSION
#define RECIO_VERSION "unknown"
#endif

namespace recio {
namespace {

constexpr std::string_view exitStatuses =
    "Exit status: 0 no error, 4 warnings, 8 errors, 12 a serious error ended the\n"
    "run (for example a file ended early), 16 an unrecoverable error.\n";

} // namespace

void answerInfoRequest(int argc, char** argv, const ProgramInfo& info, SourcePlace where) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg != "--help" && arg != "--version") continue;
    Run& run = Run::current();
    UnitFile& console = run.units().console();
    std::string text = std::string(info.name) + " " + RECIO_VERSION + "\n";
    if (arg == "--help") text += std::string(info.description) + std::string(exitStatuses);
    // Console lines end as every line the programs write.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      console.append(std::string_view(text).substr(start, end - start));
      console.endLine();
    }
    console.writeOut();
    run.end(EndPrompt::none, where);
  }
}

} // namespace recio
