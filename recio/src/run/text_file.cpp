// Whole files beside the units: lines read through the units' LineReader,
// and a program's whole output, by what stands at its name.
#include "recio/text_file.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "run/run.h"
#include "units/line_reader.h"
#include "units/longest_record.h"
#include "units/platform.h"
#include "units/platform_files.h"

namespace recio {

static_assert(LineFile::readableAfterLine <= LineReader::readableAfterLine);

struct LineFile::Input {
  int fd = -1;
  LineReader reader;
};

LineFile::LineFile(std::string_view name) : name_(name) {
  if (name_.find('\0') != std::string::npos) {
    state_ = State::refused;
    failure_ = platform::errorText(platform::badNameError());
    return;
  }
  switch (platform::fileKind(name_.c_str())) {
  case platform::FileKind::missing:
    state_ = State::missing;
    return;
  case platform::FileKind::directory:
    state_ = State::folder;
    return;
  case platform::FileKind::regular:
  case platform::FileKind::other:
    break;
  }
  const int fd = platform::openForReading(name_.c_str());
  if (fd < 0) {
    state_ = State::refused;
    failure_ = platform::errorText(platform::lastError());
    return;
  }
  input_ = std::make_unique<Input>();
  input_->fd = fd;
  state_ = State::open;
  bytes_ = std::max(0LL, platform::fileBytes(name_.c_str()));
}

LineFile::~LineFile() {
  if (input_) platform::closeFile(input_->fd);
}

bool LineFile::next(std::string_view& line) {
  if (!input_ || !failure_.empty()) return false;
  int error = 0;
  switch (input_->reader.next(input_->fd, line, error)) {
  case LineReader::Outcome::line:
    return true;
  case LineReader::Outcome::end:
    return false;
  case LineReader::Outcome::failed:
    failure_ = platform::errorText(error);
    return false;
  case LineReader::Outcome::tooLong:
    failure_ = lineTooLong;
    return false;
  }
  return false;
}

long long LineFile::lineNumber() const {
  return input_ ? input_->reader.linesRead() : 0;
}

namespace {

// The partial files not yet renamed or removed, removed at the end of the
// process however it ends normally (a run ended by a report included),
// unless the program keeps them for the user.
struct PendingFile {
  std::string name;
  int fd;
  bool kept;
};

std::vector<PendingFile>& pendingFiles() {
  static std::vector<PendingFile> files;
  static const bool removedAtExit = [] {
    std::atexit([] {
      for (const PendingFile& file : pendingFiles()) {
        platform::closeFile(file.fd);
        if (!file.kept) platform::removeFile(file.name.c_str());
      }
      pendingFiles().clear();
    });
    return true;
  }();
  (void)removedAtExit;
  return files;
}

void forget(const std::string& name) {
  std::vector<PendingFile>& files = pendingFiles();
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&](const PendingFile& file) { return file.name == name; }),
              files.end());
}

constexpr int maxPartialNames = 100;
constexpr std::string_view partialSuffix = ".partial-";
constexpr std::size_t suffixDigits = 8;

// "<target>.partial-XXXXXXXX" beside the target; where the target's own
// name leaves no room for the suffix within the system's limit, the name is
// cut short first (never inside a UTF-8 character).
std::string partialNameFor(const std::string& target, unsigned value) {
  const std::size_t slash = target.find_last_of(
#if defined(_WIN32)
      "/\\"
#else
      "/"
#endif
  );
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::string entry = target.substr(base);
  const std::size_t room = platform::longestEntryName() - partialSuffix.size() - suffixDigits;
  if (entry.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(entry[cut]) & 0xC0) == 0x80)
      --cut;
    entry.resize(cut);
  }
  char digits[suffixDigits];
  for (std::size_t i = 0; i < suffixDigits; ++i)
    digits[i] = "0123456789abcdef"[(value >> (4 * i)) & 15];
  return target.substr(0, base) + entry + std::string(partialSuffix) +
         std::string(digits, suffixDigits);
}

} // namespace

OutputFile::OutputFile(std::string_view name, int unit, Unfinished unfinished, SourcePlace where)
    : name_(name), target_(name), partial_(name), unit_(unit), unfinished_(unfinished) {
  using Kind = platform::OutputTarget::Kind;
  if (name_.find('\0') != std::string::npos) {
    fail(0, name_, platform::badNameError(), where);
    return;
  }
  const platform::OutputTarget target = platform::outputTarget(name_.c_str());
  switch (target.kind) {
  case Kind::directory:
    fail(0, name_, platform::directoryError(), where);
    return;
  case Kind::other:
    Run::current().statement(where).raise(
        ErrorNumber::cannotOpen, unit_,
        name_ + ": it is neither a file, a character device nor a named pipe");
    return;
  case Kind::refused:
    fail(0, name_, target.error, where);
    return;
  case Kind::device:
  case Kind::pipe: {
    // Written as it is: a reader of the pipe gets every byte, and a device
    // stays a device.
    through_ = true;
    if (target.kind == Kind::pipe) platform::keepRunningOnClosedPipe();
    int error = 0;
    fd_ = platform::openWriteThrough(name_.c_str(), error);
    if (fd_ < 0) fail(0, name_, error, where);
    return;
  }
  case Kind::missing:
  case Kind::regular:
    break;
  }
  target_ = target.path;
  std::random_device random;
  int error = 0;
  for (int n = 0; n < maxPartialNames; ++n) {
    partial_ = partialNameFor(target_, static_cast<unsigned>(random()));
    fd_ = platform::createPartial(partial_.c_str(), target.hasMode ? &target.mode : nullptr, error);
    if (fd_ >= 0) {
      pendingFiles().push_back({partial_, fd_, unfinished_ == Unfinished::kept});
      return;
    }
    if (platform::fileKind(partial_.c_str()) == platform::FileKind::missing) break;
  }
  fail(0, name_, error, where);
}

OutputFile::~OutputFile() {
  release(unfinished_ == Unfinished::removed);
}

void OutputFile::release(bool remove) {
  if (fd_ < 0) return;
  platform::closeFile(fd_);
  fd_ = -1;
  if (through_) return;
  if (remove) platform::removeFile(partial_.c_str());
  forget(partial_);
}

void OutputFile::write(std::string_view bytes, SourcePlace where) {
  if (fd_ < 0) return;
  if (!platform::writeAll(fd_, bytes.data(), bytes.size()))
    fail(1, name_, platform::lastError(), where);
}

void OutputFile::commit(SourcePlace where) {
  if (fd_ < 0) return;
  if (through_) {
    release(false);
    return;
  }
  // On the disk before it takes the target's place: a crash after the
  // rename finds the whole output, never an empty or half file.
  if (const int error = platform::syncFile(fd_); error != 0) {
    fail(1, name_, error, where);
    return;
  }
  platform::closeFile(fd_);
  fd_ = -1;
  const int error = platform::replaceFile(partial_.c_str(), target_.c_str());
  if (error != 0) {
    if (unfinished_ == Unfinished::removed) platform::removeFile(partial_.c_str());
    forget(partial_);
    Run::current().statement(where).raise(ErrorNumber::cannotWrite, unit_,
                                          name_ + ": " + platform::errorText(error));
    return;
  }
  forget(partial_);
}

// `stage` 0: the output could not be made (error 90); 1: written or put in
// place (error 91).
void OutputFile::fail(int stage, const std::string& shown, int reason, const SourcePlace& where) {
  release(unfinished_ == Unfinished::removed);
  Run::current().statement(where).raise(stage == 0 ? ErrorNumber::cannotOpen
                                                   : ErrorNumber::cannotWrite,
                                        unit_, shown + ": " + platform::errorText(reason));
}

} // namespace recio
