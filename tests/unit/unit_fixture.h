// In-process tests of the library: each test runs in a fresh scratch
// directory, with a run end that throws instead of leaving the process and
// the console captured in console_.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "recio/error_report.h"
#include "recio/text_unit.h"
#include "run/run.h"

namespace unittest {

struct RunEnded {
  int status;
};

inline void throwOnRunEnd(int status) {
  throw RunEnded{status};
}

class LibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    recio::Run& run = recio::Run::current();
    run.setEndHandler(throwOnRunEnd);
    run.reset();
    run.captureConsole(&console_);
    original_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("recio-unit-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    recio::Run::current().reset();
    recio::Run::current().captureConsole(nullptr);
    std::filesystem::current_path(original_);
    std::filesystem::remove_all(dir_);
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Writes the values through `layout` to a fresh file and returns its
  // bytes; writtenOpen leaves the last line open (Advance::no).
  template <class... Values>
  static std::string written(const char* layout, const Values&... values) {
    return writtenTo(recio::Advance::yes, layout, values...);
  }
  template <class... Values>
  static std::string writtenOpen(const char* layout, const Values&... values) {
    return writtenTo(recio::Advance::no, layout, values...);
  }
  template <class... Values>
  static std::string writtenTo(recio::Advance advance, const char* layout,
                               const Values&... values) {
    recio::RecordFormat f(layout);
    std::filesystem::remove("w.txt");
    recio::TextUnit::open(40, "w.txt", "new").writeFormatted({f, advance}, values...);
    recio::TextUnit::close(40);
    return read("w.txt");
  }

  static int exitStatus() { return recio::Run::current().errors().exitStatus(); }
  static int errorCount(recio::ErrorNumber number) {
    return recio::Run::current().errors().count(number);
  }

  std::filesystem::path original_, dir_;
  std::string console_;
};

} // namespace unittest
