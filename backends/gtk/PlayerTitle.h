// The song title of the running media player, from the desktop's
// media-player interface (MPRIS on the session bus, through GDBus): the
// first player that plays (else the first paused one; never a stopped
// one's), "Artist - Title".
// Read once when asked, then followed by a thread of its own (a player that
// is slow to answer never holds up the window), its changes handed to the
// GLib main loop.
#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace selv::gtk {

class PlayerTitle {
 public:
  // Without a session bus there is never a player.
  PlayerTitle();
  ~PlayerTitle();
  PlayerTitle(const PlayerTitle&) = delete;
  PlayerTitle& operator=(const PlayerTitle&) = delete;

  // The title now, waiting for the answers (at most about a second); empty
  // without a player or a title.
  std::string ReadNow();

  // From now on, changed(title) on the main loop whenever the title changes
  // (empty when the player goes). Called once.
  void Follow(std::function<void(const std::string&)> changed);

 private:
  static gboolean OnChanged(gpointer self);
  void Watch();

  GDBusConnection* bus_ = nullptr;
  std::function<void(const std::string&)> changed_;
  std::thread watcher_;
  std::mutex mutex_;  // guards the fields below
  std::condition_variable wake_;
  bool stop_ = false;
  std::string title_;   // as last read
  std::string handed_;  // as last handed to the main loop
  guint pending_ = 0;   // the main loop's call still to come
};

}  // namespace selv::gtk
