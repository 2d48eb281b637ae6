// A private X server for one test suite: Xvfb on a display it picks itself,
// 24-bit colour, stopped with the object.
#pragma once

#include <sys/types.h>

#include <string>

namespace live {

class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace live
