// A headless chromium driven through its remote debugging protocol over a
// pipe (--remote-debugging-pipe: the browser reads commands on its fd 3 and
// answers on its fd 4, each message JSON ended by a NUL byte). One page is
// opened; scripts are evaluated in it, the mouse is moved over it and its
// picture taken.
#pragma once

#include <filesystem>
#include <string>

namespace e2e {

class BrowserSession {
public:
  // Starts `browser` with its profile in `profile` and its messages in
  // `log`, and opens a page `width` x `height` pixels.
  BrowserSession(const std::string& browser, const std::filesystem::path& profile,
                 const std::filesystem::path& log, int width = 1400, int height = 1000);
  ~BrowserSession();
  BrowserSession(const BrowserSession&) = delete;
  BrowserSession& operator=(const BrowserSession&) = delete;

  // Opens `url` and waits (at most `seconds`) until the page's root says
  // data-view="drawn"; false when it does not.
  bool open(const std::string& url, double seconds = 60);
  // The value of `expression` as a string (a string as it is, anything
  // else as JSON); the exception's text, after "exception: ", when it threw.
  std::string evaluate(const std::string& expression);
  // A drag of the left button from (x1, y) to (x2, y), and a move to (x, y).
  void drag(double x1, double x2, double y);
  void moveMouse(double x, double y);
  // The page (all of it) as PNG bytes.
  std::string screenshot();

private:
  std::string command(const std::string& method, const std::string& params, bool inPage = true);
  std::string receive(int id);
  int pid_ = -1;
  int toBrowser_ = -1, fromBrowser_ = -1;
  int nextId_ = 1;
  std::string session_;
  std::string pending_;
};

// `text` as a JSON string, quotes included.
std::string jsonString(const std::string& text);

} // namespace e2e
