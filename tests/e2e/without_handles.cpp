// Starts a program with some of its standard handles missing, as Windows
// starts a program whose parent gave it none. The wine launcher of the tests
// uses it for the streams that a test closed: wine itself would hand the
// program whatever file it opened first in their place.
//
//   without_handles.exe STREAMS PROGRAM [ARGUMENT...]
//
// STREAMS names the missing ones: 0 input, 1 output, 2 error ("012": all).
// The exit status is the program's.
#include <windows.h>

#include <shellapi.h>
#include <string>

namespace {

// One argument as the command line of a new process spells it.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

} // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) return 125;
  const std::wstring missing = argv[1];
  std::wstring command;
  for (int i = 2; i < argc; ++i)
    command += (i > 2 ? L" " : L"") + quoted(argv[i]);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  HANDLE* slots[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
  const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i)
    *slots[i] = missing.find(static_cast<wchar_t>(L'0' + i)) == std::wstring::npos
                    ? GetStdHandle(ids[i])
                    : nullptr;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return 127;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
