// The servers the live window's tests start for themselves: an X server
// and a sound server, each private to the test run.
#pragma once

#include <sys/types.h>

#include <string>

namespace live {

// Xvfb on a display it picks itself, 24-bit colour, stopped with the object.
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

// A private sound server for the tests: PulseAudio as a user process, with
// a null output as its default (its monitor carries what is played into
// it), on a socket of its own. Stopped with the object.
class SoundServerProcess {
 public:
  SoundServerProcess();
  ~SoundServerProcess();
  SoundServerProcess(const SoundServerProcess&) = delete;
  SoundServerProcess& operator=(const SoundServerProcess&) = delete;

  // "unix:PATH" for PULSE_SERVER, or empty when the server did not start.
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string folder_;
  std::string address_;
};

}  // namespace live
