#include "tools/live/SingleInstance.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "tools/render/RenderOptions.h"

namespace selv::live {
namespace {

constexpr const char* kApplicationId = "org.selvarinth.Selvarinth";

// Whether the desktop has a session bus: one named, or the user's own. None
// is ever started for the purpose (a bus of its own would meet no other
// instance).
bool SessionBusThere() {
  if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS"); named != nullptr && *named != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  const std::string socket = std::string(runtime) + "/bus";
  return g_file_test(socket.c_str(), G_FILE_TEST_EXISTS);
}

std::filesystem::path Canonical(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
  if (ec) return folder;
  // "one/." and "one" are one folder.
  while (canonical.has_parent_path() && !canonical.has_filename()) canonical = canonical.parent_path();
  return canonical;
}

// The user's own settings folder, ~/.config/selvarinth.
bool UsersOwnFolder(const std::filesystem::path& folder) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return false;
  return folder == Canonical(std::filesystem::path(home) / ".config" / "selvarinth");
}

}  // namespace

std::string ApplicationIdFor(const std::filesystem::path& pluginDir) {
  // The program's own id for the user's own folder (the default, unless
  // XDG_CONFIG_HOME moves it: a moved one is another folder's instance).
  const std::filesystem::path folder = Canonical(pluginDir);
  if (UsersOwnFolder(folder) && folder == Canonical(render::DefaultPluginDir())) return kApplicationId;
  // Another folder: the id with the folder's FNV-1a hash, in letters and
  // digits as an id's elements take them.
  uint64_t hash = 14695981039346656037ULL;
  for (const char c : folder.string()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  char element[32];
  std::snprintf(element, sizeof element, "Folder%016llx", static_cast<unsigned long long>(hash));
  return std::string(kApplicationId) + "." + element;
}

std::unique_ptr<SingleInstance> SingleInstance::ClaimFolder(const std::filesystem::path& pluginDir, Claim& claim) {
  claim = Claim::kNoBus;
  if (!SessionBusThere()) return nullptr;
  GApplication* application =
      g_application_new(ApplicationIdFor(pluginDir).c_str(), static_cast<GApplicationFlags>(0));
  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    g_clear_error(&error);
    g_object_unref(application);
    return nullptr;
  }
  if (g_application_get_is_remote(application)) {
    claim = Claim::kAnotherRuns;
    g_application_activate(application);
    if (GDBusConnection* bus = g_application_get_dbus_connection(application))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(application);
    return nullptr;
  }
  claim = Claim::kFirst;
  return std::unique_ptr<SingleInstance>(new SingleInstance(application));
}

SingleInstance::SingleInstance(GApplication* application) : application_(application) {
  g_signal_connect(application_, "activate", G_CALLBACK(&SingleInstance::OnActivate), this);
}

SingleInstance::~SingleInstance() {
  g_signal_handlers_disconnect_by_data(application_, this);
  g_object_unref(application_);
}

void SingleInstance::OnActivate(GApplication*, gpointer self) {
  auto* instance = static_cast<SingleInstance*>(self);
  if (instance->window_ != nullptr) gtk_window_present(GTK_WINDOW(instance->window_));
}

}  // namespace selv::live
