// What a folder holds, for the end-to-end tests that check a program left
// its inputs as they were and wrote nothing beside what it names.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// Every file of a folder by name, with its bytes ("(folder)" for a folder).
std::map<std::string, std::string> filesIn(const std::filesystem::path& dir);
// The same for every file below the folder, by its path from there.
std::map<std::string, std::string> filesBelow(const std::filesystem::path& dir);

// A test failure unless `after` is `before` with the files `written` added.
void expectOnlyWritten(const std::map<std::string, std::string>& before,
                       std::map<std::string, std::string> after,
                       const std::vector<std::string>& written);

} // namespace e2e
