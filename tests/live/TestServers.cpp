/*
 * Each constructor forks a server, waits until it is usable and only then fills in the display or
 * address, which otherwise stays empty. The X server reports through a pipe, the sound server by
 * the appearance of its socket. The destructors terminate and reap whatever child pid_ still
 * names.
 */
#include "TestServers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace live {

XvfbServer::XvfbServer() {
  int fds[2];
  if (::pipe(fds) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // The server writes the display number it chose to this descriptor.
    const std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid_ < 0) {
    ::close(fds[0]);
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 20 seconds apply to each byte, not to the whole wait. If Xvfb exits or cannot be executed,
  // the pipe's last write end closes and read returns 0, so the loop ends at once.
  while (::poll(&p, 1, 20'000) > 0) {
    char c;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace live

namespace live {

SoundServerProcess::SoundServerProcess() {
  // Under /tmp whatever TMPDIR says: the server's socket path must stay short.
  char folder[] = "/tmp/selv-pulse-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return;
  folder_ = folder;
  const std::string socket = folder_ + "/native";
  pid_ = ::fork();
  if (pid_ == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // Its own home and runtime folder: nothing of a user's server is touched.
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
    ::execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=false", "--disallow-module-loading", "-L", "module-null-sink sink_name=selvtest",
             "-L", protocol.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid_ < 0) return;
  // Ready once its socket is there.
  for (int i = 0; i < 200; ++i) {
    if (::access(socket.c_str(), F_OK) == 0) {
      address_ = "unix:" + socket;
      return;
    }
    // A server that exits early ends the wait before the full 200 polls of 50 ms, about 10
    // seconds.
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is already reaped and its pid may be reused, so the destructor must not signal
      // it.
      pid_ = -1;
      return;
    }
    ::usleep(50'000);
  }
}

SoundServerProcess::~SoundServerProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  // Removed only after the server has been reaped, so it can no longer write here; the error code
  // keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

}  // namespace live
