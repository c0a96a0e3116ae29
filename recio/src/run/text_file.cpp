// Whole files beside the units: lines read through the units' LineReader,
// and a file written under a temporary name and renamed into place.
#include "recio/text_file.h"

#include <algorithm>
#include <cstdlib>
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

// The temporary files not yet renamed or removed, removed at the end of the
// process however it ends normally (a run ended by a report included).
struct PendingFile {
  std::string name;
  int fd;
};

std::vector<PendingFile>& pendingFiles() {
  static std::vector<PendingFile> files;
  static const bool removedAtExit = [] {
    std::atexit([] {
      for (const PendingFile& file : pendingFiles()) {
        platform::closeFile(file.fd);
        platform::removeFile(file.name.c_str());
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

constexpr int maxTemporaryNames = 100;

} // namespace

ReplacingFile::ReplacingFile(std::string_view name, int unit, SourcePlace where)
    : name_(name), unit_(unit) {
  if (name_.find('\0') != std::string::npos) {
    temporary_ = name_;
    fail(platform::badNameError(), true, where);
    return;
  }
  if (platform::fileKind(name_.c_str()) == platform::FileKind::directory) {
    temporary_ = name_;
    fail(platform::directoryError(), true, where);
    return;
  }
  // The first of "<name>.tmp", "<name>.tmp2", ... that nothing stands at
  // (the last one tried in any case: the system then says why it is taken).
  for (int n = 1; n <= maxTemporaryNames; ++n) {
    temporary_ = name_ + ".tmp" + (n == 1 ? std::string() : std::to_string(n));
    if (n < maxTemporaryNames &&
        platform::fileKind(temporary_.c_str()) != platform::FileKind::missing)
      continue;
    fd_ = platform::createExclusive(temporary_.c_str());
    if (fd_ < 0) {
      fail(platform::lastError(), true, where);
      return;
    }
    pendingFiles().push_back({temporary_, fd_});
    return;
  }
}

ReplacingFile::~ReplacingFile() {
  if (fd_ < 0) return;
  platform::closeFile(fd_);
  platform::removeFile(temporary_.c_str());
  forget(temporary_);
}

void ReplacingFile::write(std::string_view bytes, SourcePlace where) {
  if (fd_ < 0) return;
  if (!platform::writeAll(fd_, bytes.data(), bytes.size()))
    fail(platform::lastError(), false, where);
}

void ReplacingFile::commit(SourcePlace where) {
  if (fd_ < 0) return;
  platform::closeFile(fd_);
  fd_ = -1;
  const int error = platform::replaceFile(temporary_.c_str(), name_.c_str());
  if (error != 0) {
    platform::removeFile(temporary_.c_str());
    forget(temporary_);
    Run::current().statement(where).raise(ErrorNumber::cannotWrite, unit_,
                                          name_ + ": " + platform::errorText(error));
    return;
  }
  forget(temporary_);
}

void ReplacingFile::fail(int error, bool opening, const SourcePlace& where) {
  if (fd_ >= 0) {
    platform::closeFile(fd_);
    fd_ = -1;
    platform::removeFile(temporary_.c_str());
    forget(temporary_);
  }
  const std::string& shown = opening ? temporary_ : name_;
  Run::current().statement(where).raise(opening ? ErrorNumber::cannotOpen
                                                : ErrorNumber::cannotWrite,
                                        unit_, shown + ": " + platform::errorText(error));
}

} // namespace recio
