// fake_player: a media player on the session bus as the desktop's
// media-player interface shows one, for the live window's tests.
//
//   fake_player ARTIST TITLE [SECONDS ARTIST2 TITLE2]
//
// Playing ARTIST - TITLE; after SECONDS, ARTIST2 - TITLE2 (the change told
// as players tell it). Runs until it is killed or its bus goes.
// FAKE_PLAYER_STATUS sets its playback status (default "Playing"),
// FAKE_PLAYER_NAME the last part of its bus name (default "selvtest").
#include <gio/gio.h>

#include <cstdlib>
#include <string>

namespace {

// Offers one player object on the session bus and answers property reads from a single Player
// record. main fills the record from the arguments and the environment, registers the object once
// for each interface described here, then asks for the bus name. With six arguments a one-shot
// timer later replaces the artist and title and signals the new metadata. Reads, the timer and the
// signal share that record and run from the main loop, so no locking is needed. The order of the
// interfaces here is the order main registers them in.
const char kInterfaces[] =
    "<node>"
    "  <interface name='org.mpris.MediaPlayer2'>"
    "    <property name='Identity' type='s' access='read'/>"
    "  </interface>"
    "  <interface name='org.mpris.MediaPlayer2.Player'>"
    "    <property name='PlaybackStatus' type='s' access='read'/>"
    "    <property name='Metadata' type='a{sv}' access='read'/>"
    "  </interface>"
    "</node>";

struct Player {
  std::string artist;
  std::string title;
  GDBusConnection* bus = nullptr;
  std::string status = "Playing";
};

// Builds a fresh dictionary from the record at each call, so a read after the track change gives
// the new title. The result is a floating reference, which the caller's GLib function takes over.
// Artist and title must be valid UTF-8; an empty title is sent as an empty string, not left out.
GVariant* Metadata(const Player& p) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  // The artist goes out as a list of strings, here with one element.
  const gchar* artists[] = {p.artist.c_str(), nullptr};
  g_variant_builder_add(&builder, "{sv}", "xesam:artist", g_variant_new_strv(artists, 1));
  g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(p.title.c_str()));
  g_variant_builder_add(&builder, "{sv}", "mpris:trackid",
                        g_variant_new_object_path("/org/mpris/MediaPlayer2/Track/1"));
  return g_variant_builder_end(&builder);
}

// Looks at the property name alone, which is enough because no name occurs in both interfaces.
GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                      GError**, gpointer data) {
  const Player& p = *static_cast<Player*>(data);
  const std::string name = property;
  if (name == "Identity") return g_variant_new_string("Selvarinth test player");
  if (name == "PlaybackStatus") return g_variant_new_string(p.status.c_str());
  if (name == "Metadata") return Metadata(p);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 6) {
    g_printerr("usage: fake_player ARTIST TITLE [SECONDS ARTIST2 TITLE2]\n");
    return 2;
  }
  // The status is not given here, so it keeps its default until the environment replaces it.
  static Player player{argv[1], argv[2], nullptr};
  if (const char* status = std::getenv("FAKE_PLAYER_STATUS"); status != nullptr) player.status = status;
  std::string busName = "org.mpris.MediaPlayer2.";
  const char* name = std::getenv("FAKE_PLAYER_NAME");
  busName += name != nullptr ? name : "selvtest";
  // GIO's shared session connection ends the process when the bus closes, which is how the player
  // goes away with a private bus.
  player.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (player.bus == nullptr) {
    g_printerr("fake_player: no session bus\n");
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaces, nullptr);
  const GDBusInterfaceVTable table{nullptr, GetProperty, nullptr, {}};
  for (int i = 0; i < 2; ++i) {
    g_dbus_connection_register_object(player.bus, "/org/mpris/MediaPlayer2", node->interfaces[i], &table,
                                      &player, nullptr, nullptr);
  }
  // Asked for after the objects are registered, so a program that waits for this name finds the
  // properties behind it.
  g_bus_own_name_on_connection(player.bus, busName.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                               nullptr, nullptr);
  if (argc == 6) {
    // Static like the player, so the timer's lambda can use both without captures; only such a
    // lambda converts to a C callback.
    static std::string next[2] = {argv[4], argv[5]};
    g_timeout_add(
        static_cast<guint>(std::atof(argv[3]) * 1000),
        [](gpointer) -> gboolean {
          // The record changes before the signal is sent, so a client that reads the property on
          // hearing it gets the same track.
          player.artist = next[0];
          player.title = next[1];
          GVariantBuilder changed;
          g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
          g_variant_builder_add(&changed, "{sv}", "Metadata", Metadata(player));
          // The null at the end stands for an empty list of invalidated properties; the new
          // metadata travels in the signal itself.
          g_dbus_connection_emit_signal(
              player.bus, nullptr, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
              "PropertiesChanged",
              g_variant_new("(sa{sv}as)", "org.mpris.MediaPlayer2.Player", &changed, nullptr), nullptr);
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
