// The browser over its debugging pipe: commands written with their ids,
// answers read up to the one with the same id (events in between are passed
// over).
#include "browser_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

namespace e2e {
namespace {

// A pipe may take only part of a long command, so each round goes on from the bytes already
// written.
void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("the browser's pipe refused a command");
    done += static_cast<std::size_t>(n);
  }
}

// The JSON string that starts at text[at] (its opening quote), unescaped.
std::string jsonStringAt(const std::string& text, std::size_t at) {
  std::string out;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return out;
    if (c != '\\') {
      out += c;
      continue;
    }
    // Steps onto the character after the backslash; a quote, backslash or slash falls to the
    // default case and stands for itself.
    const char e = text[++i];
    switch (e) {
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    case 't':
      out += '\t';
      break;
    case 'b':
      out += '\b';
      break;
    case 'f':
      out += '\f';
      break;
    case 'u': {
      // The four hex digits follow the u; i is left on the last of them, since the loop's own
      // increment moves past it.
      unsigned code = static_cast<unsigned>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
      i += 4;
      if (code >= 0xD800 && code < 0xDC00 && text.compare(i + 1, 2, "\\u") == 0) {
        const unsigned low = static_cast<unsigned>(std::stoul(text.substr(i + 3, 4), nullptr, 16));
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      }
      // The code is written as UTF-8 in one to four bytes, six bits to each byte after the first:
      // 0xE9 becomes C3 A9.
      if (code < 0x80) {
        out += static_cast<char>(code);
      } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      }
      break;
    }
    default:
      out += e;
    }
  }
  return out;
}

// The string field `name` of a message ("" when it has none).
std::string field(const std::string& message, const std::string& name) {
  // Finds the first such field at whatever depth it stands, provided its value is a string and no
  // blank follows the colon. Text inside another JSON string cannot match, because its quotes are
  // escaped.
  const std::string key = "\"" + name + "\":\"";
  const std::size_t at = message.find(key);
  return at == std::string::npos ? "" : jsonStringAt(message, at + key.size() - 1);
}

// Each character adds six bits and a byte is taken off the top once eight are there. Padding and
// other characters are skipped, and bits short of a byte at the end are dropped: "TQ==" gives 12
// bits, so "M" and four bits unused.
std::string base64Decoded(const std::string& text) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else
      continue;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

} // namespace

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      // The cast matters where char is signed: the bytes of a UTF-8 character would be negative
      // there and be escaped as control characters, instead of passing through unchanged.
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

BrowserSession::BrowserSession(const std::string& browser, const std::filesystem::path& profile,
                               const std::filesystem::path& log, int width, int height) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("no pipe for the browser");
  const std::string profileOption = "--user-data-dir=" + profile.string();
  const std::string size = "--window-size=" + std::to_string(width) + "," + std::to_string(height);
  // With --remote-debugging-pipe the browser talks over descriptors 3 and 4 instead of a port, so
  // the child has to put the pipes exactly there before it starts the program.
  std::vector<std::string> words = {browser,
                                    "--headless",
                                    "--no-sandbox",
                                    "--disable-gpu",
                                    "--disable-quic",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--hide-scrollbars",
                                    "--remote-debugging-pipe",
                                    profileOption,
                                    size,
                                    "about:blank"};
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("the browser could not be started");
  if (pid_ == 0) {
    // fd 3: the commands; fd 4: the answers.
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The pipe ends may themselves be 3 or 4, and dup2 would then close one still needed; copies
    // numbered 10 or higher are out of the way.
    const int commands = ::fcntl(in[0], F_DUPFD, 10), answers = ::fcntl(out[1], F_DUPFD, 10);
    ::dup2(commands, 3);
    ::dup2(answers, 4);
    if (logFd >= 0) {
      ::dup2(logFd, 1);
      ::dup2(logFd, 2);
    }
    // Also closes the child's copies of the parent's ends. If the browser kept the writing end of
    // its own command pipe, it would never see that pipe end.
    for (int fd = 5; fd < 256; ++fd)
      ::close(fd);
    // The pointers lead into the strings of words, which must stay unchanged until execv. That
    // call searches no PATH, so browser has to be a path; if it fails, _exit leaves without
    // running the parent's exit handlers in the child.
    std::vector<char*> argv;
    for (std::string& w : words)
      argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // With the child's ends closed here, a read from the browser reports the end once the browser
  // has gone, instead of waiting on a writer in this process.
  toBrowser_ = in[1];
  fromBrowser_ = out[0];
  // The order is fixed: the target's id is needed to attach, and attaching gives the session id
  // that page commands carry. These two pass false because session_ is still empty.
  const std::string created = command("Target.createTarget", "{\"url\":\"about:blank\"}", false);
  const std::string target = field(created, "targetId");
  const std::string attached =
      command("Target.attachToTarget", "{\"targetId\":\"" + target + "\",\"flatten\":true}", false);
  session_ = field(attached, "sessionId");
  if (session_.empty())
    throw std::runtime_error("no page in the browser: " + created + " " + attached);
  // Sets the page's own size at one pixel per unit, so mouse positions and screenshots share the
  // same coordinates.
  command("Emulation.setDeviceMetricsOverride", "{\"width\":" + std::to_string(width) +
                                                    ",\"height\":" + std::to_string(height) +
                                                    ",\"deviceScaleFactor\":1,\"mobile\":false}");
}

BrowserSession::~BrowserSession() {
  if (toBrowser_ >= 0) ::close(toBrowser_);
  if (fromBrowser_ >= 0) ::close(fromBrowser_);
  // The check matters because kill given 0 or -1 signals a whole group of processes. Waiting
  // afterwards collects the child, so no zombie remains, and blocks until it has ended.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

// The params are put in as they stand and must already be valid JSON. An error reported by the
// browser is returned as an ordinary answer, not thrown.
std::string BrowserSession::command(const std::string& method, const std::string& params,
                                    bool inPage) {
  const int id = nextId_++;
  std::string message =
      "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params;
  if (inPage) message += ",\"sessionId\":\"" + session_ + "\"";
  message += '}';
  // A zero byte ends each message on the pipe, in both directions.
  message += '\0';
  writeAll(toBrowser_, message);
  return receive(id);
}

std::string BrowserSession::receive(int id) {
  // The comma keeps id 1 from matching the answer to id 12. The id has to be the message's first
  // field.
  const std::string mark = "{\"id\":" + std::to_string(id) + ",";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (;;) {
    // A read can bring several messages or part of one; whatever follows the wanted answer stays
    // in pending_ for the next call.
    for (std::size_t end; (end = pending_.find('\0')) != std::string::npos;) {
      std::string message = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (message.compare(0, mark.size(), mark) == 0) return message;
    }
    pollfd p{fromBrowser_, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    // The 120 seconds cover the whole wait, however many events arrive. Time that has run out is
    // caught before poll, which would take a negative timeout as waiting without end.
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
      throw std::runtime_error("the browser did not answer");
    char buffer[65536];
    const ssize_t n = ::read(fromBrowser_, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("the browser ended");
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

bool BrowserSession::open(const std::string& url, double seconds) {
  command("Page.navigate", "{\"url\":" + jsonString(url) + "}");
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  while (std::chrono::steady_clock::now() < until) {
    // The page before this one may still be showing as drawn, so the address is compared too. It
    // must be spelled as location.href gives it, or the wait runs out and the result is false. An
    // exception while the page is loading is just not "true", and the loop tries again.
    if (evaluate("document.documentElement.getAttribute('data-view') === 'drawn' && "
                 "location.href === " +
                 jsonString(url)) == "true")
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string BrowserSession::evaluate(const std::string& expression) {
  // Since field reads only strings, other values are turned into JSON text: 5 comes back as "5",
  // true as "true", and undefined as "". The parentheses admit a single expression, not
  // statements.
  const std::string wrapped = "(function () { var v = (" + expression +
                              "); return typeof v === 'string' ? v : JSON.stringify(v); })()";
  const std::string answer = command("Runtime.evaluate", "{\"expression\":" + jsonString(wrapped) +
                                                             ",\"returnByValue\":true}");
  // A script error is returned as text, so callers have to compare the result to notice it.
  if (answer.find("\"exceptionDetails\"") != std::string::npos)
    return "exception: " + field(answer, "description") + field(answer, "text");
  return field(answer, "value");
}

void BrowserSession::drag(double x1, double x2, double y) {
  const auto mouse = [this, y](const char* type, double x, const char* buttons) {
    command("Input.dispatchMouseEvent",
            std::string("{\"type\":\"") + type + "\",\"x\":" + std::to_string(x) +
                ",\"y\":" + std::to_string(y) + ",\"button\":\"left\",\"buttons\":" + buttons +
                ",\"clickCount\":1}");
  };
  // The pointer arrives with no button down before the press. The drag then goes in five equal
  // steps with the left button held: from 100 to 200 it passes 120, 140, 160 and 180.
  mouse("mouseMoved", x1, "0");
  mouse("mousePressed", x1, "1");
  for (int i = 1; i <= 5; ++i)
    mouse("mouseMoved", x1 + (x2 - x1) * i / 5, "1");
  mouse("mouseReleased", x2, "0");
}

void BrowserSession::moveMouse(double x, double y) {
  command("Input.dispatchMouseEvent", "{\"type\":\"mouseMoved\",\"x\":" + std::to_string(x) +
                                          ",\"y\":" + std::to_string(y) + "}");
}

// Takes only the visible part of the page and returns the bytes of the PNG, or an empty string if
// the answer has no data.
std::string BrowserSession::screenshot() {
  const std::string answer =
      command("Page.captureScreenshot", "{\"format\":\"png\",\"captureBeyondViewport\":false}");
  return base64Decoded(field(answer, "data"));
}

} // namespace e2e
