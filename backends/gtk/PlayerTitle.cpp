/*
 * Finds the title of what a desktop media player is playing, by asking the MPRIS players on the
 * session bus. ReadNow asks at once on the caller's thread, while Follow starts a thread that
 * repeats the query and hands changes to a callback through a GLib idle source. The mutex guards
 * the last title seen, the last title handed over, the pending source id and the stop flag; bus
 * calls and the callback run outside it. Without a bus connection, the title is empty and no
 * thread starts.
 */
#include "backends/gtk/PlayerTitle.h"

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace selv::gtk {

namespace {

constexpr const char* kPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
// Limits one bus call, not a whole query: with three players, the name list plus a status and
// metadata call each makes seven calls, so up to 3.5 seconds.
constexpr int kTimeoutMs = 500;
// How often the players are asked again.
constexpr int kPollMs = 500;

std::vector<std::string> PlayerNames(GVariant* reply) {
  std::vector<std::string> names;
  GVariant* list = g_variant_get_child_value(reply, 0);
  GVariantIter iter;
  g_variant_iter_init(&iter, list);
  const char* name = nullptr;
  // "&s" borrows each string from the list, so names must be copied before the list is released.
  while (g_variant_iter_next(&iter, "&s", &name)) {
    if (std::string_view(name).rfind(kPrefix, 0) == 0) names.emplace_back(name);
  }
  g_variant_unref(list);
  return names;
}

// A property of the player interface, or null.
GVariant* Property(GDBusConnection* bus, const std::string& name, const char* property) {
  // Errors are not collected: a vanished player, a missing property and a timeout all come back as
  // null.
  GVariant* reply =
      g_dbus_connection_call_sync(bus, name.c_str(), kPath, "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", kPlayer, property), G_VARIANT_TYPE("(v)"),
                                  G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) return nullptr;
  GVariant* boxed = g_variant_get_child_value(reply, 0);
  // The unboxed value has its own reference, so it outlives the reply; the caller must release it.
  GVariant* value = g_variant_get_variant(boxed);
  g_variant_unref(boxed);
  g_variant_unref(reply);
  return value;
}

// "Artist - Title" (artists joined by ", "), the title alone, or empty.
std::string TitleOf(GVariant* metadata) {
  if (metadata == nullptr || !g_variant_is_of_type(metadata, G_VARIANT_TYPE_VARDICT)) return {};
  std::string title, artist;
  if (GVariant* t = g_variant_lookup_value(metadata, "xesam:title", G_VARIANT_TYPE_STRING)) {
    title = g_variant_get_string(t, nullptr);
    g_variant_unref(t);
  }
  // An entry of another type is looked up as null and counts as absent.
  if (GVariant* a = g_variant_lookup_value(metadata, "xesam:artist", G_VARIANT_TYPE_STRING_ARRAY)) {
    gsize count = 0;
    const gchar** artists = g_variant_get_strv(a, &count);
    for (gsize i = 0; i < count; ++i) artist += (i > 0 ? ", " : "") + std::string(artists[i]);
    // Only the array is freed here; its strings belong to the variant, which therefore has to be
    // released afterwards.
    g_free(artists);
    g_variant_unref(a);
  }
  if (title.empty()) return {};
  return artist.empty() ? title : artist + " - " + title;
}

// The title of the first player that plays, else (when none plays) of the
// first paused one with a title; a stopped player's never.
std::string CurrentTitle(GDBusConnection* bus) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", nullptr,
      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) return {};
  const std::vector<std::string> names = PlayerNames(reply);
  g_variant_unref(reply);
  std::string paused;
  bool untitledPlays = false;
  for (const std::string& name : names) {
    GVariant* status = Property(bus, name, "PlaybackStatus");
    const bool isPlaying = status != nullptr && g_variant_is_of_type(status, G_VARIANT_TYPE_STRING) &&
                           std::string_view(g_variant_get_string(status, nullptr)) == "Playing";
    const bool isPaused = status != nullptr && g_variant_is_of_type(status, G_VARIANT_TYPE_STRING) &&
                          std::string_view(g_variant_get_string(status, nullptr)) == "Paused";
    if (status != nullptr) g_variant_unref(status);
    // A stopped player's track is not what is heard.
    if (!isPlaying && !(isPaused && paused.empty())) continue;
    // Reached by playing players, and by paused ones only until one of them has given a title.
    GVariant* metadata = Property(bus, name, "Metadata");
    const std::string title = TitleOf(metadata);
    if (metadata != nullptr) g_variant_unref(metadata);
    if (isPlaying && !title.empty()) return title;
    if (isPlaying) untitledPlays = true;
    // May store an empty title, which lets the next paused player be tried. The loop goes on even
    // after a title is found, since a later player may be playing.
    if (isPaused) paused = title;
  }
  // What plays is heard, though it has no title: a paused player's title
  // would name another sound.
  return untitledPlays ? std::string() : paused;
}

}  // namespace

PlayerTitle::PlayerTitle() {
  // The session bus as the desktop names it; never one started for the
  // purpose (a bus of its own would hold no player).
  std::string address;
  if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS"); named != nullptr && *named != '\0') {
    address = named;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    const std::string socket = std::string(runtime) + "/bus";
    if (g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) address = "unix:path=" + socket;
  }
  if (address.empty()) return;
  // On failure this leaves null, which ReadNow and Follow both check for.
  bus_ = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

PlayerTitle::~PlayerTitle() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // The join waits for a query in progress. Only after it can no new idle source be queued, so the
  // pending one is removed next, before it could run on a destroyed object.
  if (watcher_.joinable()) watcher_.join();
  if (pending_ != 0) g_source_remove(pending_);
  if (bus_ != nullptr) g_object_unref(bus_);
}

std::string PlayerTitle::ReadNow() {
  const std::string title = bus_ == nullptr ? std::string() : CurrentTitle(bus_);
  std::lock_guard<std::mutex> lock(mutex_);
  // Marking the title as handed over too keeps the callback from reporting what this caller
  // already has.
  title_ = handed_ = title;
  return title;
}

void PlayerTitle::Follow(std::function<void(const std::string&)> changed) {
  changed_ = std::move(changed);
  // A second call replaces the callback but keeps the running thread.
  if (bus_ != nullptr && !watcher_.joinable()) watcher_ = std::thread([this] { Watch(); });
}

void PlayerTitle::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    // Unlocked during the bus calls, so that the main loop never waits on a slow player for the
    // mutex.
    lock.unlock();
    const std::string title = CurrentTitle(bus_);
    lock.lock();
    if (title != title_) {
      title_ = title;
      // One queued source is enough: it reads the latest title when it runs, so quick changes
      // merge into one callback.
      if (pending_ == 0) pending_ = g_idle_add(&PlayerTitle::OnChanged, this);
    }
    // The stop flag is tested under the lock before sleeping, so a stop set during the query ends
    // the loop without a further wait.
    wake_.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return stop_; });
  }
}

gboolean PlayerTitle::OnChanged(gpointer data) {
  auto* self = static_cast<PlayerTitle*>(data);
  std::string title;
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    // Cleared because returning G_SOURCE_REMOVE destroys the source, and the destructor must not
    // remove a stale id.
    self->pending_ = 0;
    // Equal when the title went from A to B and back to A before this ran, or when ReadNow fetched
    // it meanwhile.
    if (self->title_ == self->handed_) return G_SOURCE_REMOVE;
    title = self->handed_ = self->title_;
  }
  // Called with the mutex released, so the callback may itself call ReadNow without a deadlock.
  if (self->changed_) self->changed_(title);
  return G_SOURCE_REMOVE;
}

}  // namespace selv::gtk
