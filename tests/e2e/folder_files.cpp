/*
 * Turns a folder's contents into a map from name to bytes, so that maps taken before and after a
 * run can be compared whole.
 */
#include "folder_files.h"

#include <gtest/gtest.h>

#include "process_runner.h"

namespace e2e {

std::map<std::string, std::string> filesIn(const std::filesystem::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    all[entry.path().filename().string()] =
        entry.is_regular_file() ? readFile(entry.path()) : "(folder)";
  return all;
}

std::map<std::string, std::string> filesBelow(const std::filesystem::path& dir) {
  std::map<std::string, std::string> all;
  // Keys are relative paths, so equal names in different subfolders stay apart: a/b/c.txt below a
  // becomes b/c.txt.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    all[entry.path().lexically_relative(dir).string()] =
        entry.is_regular_file() ? readFile(entry.path()) : "(folder)";
  return all;
}

void expectOnlyWritten(const std::map<std::string, std::string>& before,
                       std::map<std::string, std::string> after,
                       const std::vector<std::string>& written) {
  // A name listed twice fails too, as its second erase removes 0.
  for (const std::string& name : written)
    EXPECT_EQ(after.erase(name), 1u) << name << " was not written";
  // A written name already in `before` also fails here, since it is erased from `after` alone.
  EXPECT_TRUE(after == before) << "an input changed, or a file was left beside them";
}

} // namespace e2e
