// One live window for a settings folder, as desktop programs are one
// instance each: a second start with the same folder brings the running
// window to the front and ends, so that two windows never overwrite each
// other's settings. A start with another folder is an instance of its own.
// The instances meet on the session bus under an application id (the
// AppStream id for the default folder); without a session bus each start
// runs alone.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

namespace selv::live {

// The application id of the instance for a settings folder.
std::string ApplicationIdFor(const std::filesystem::path& pluginDir);

class SingleInstance {
 public:
  enum class Claim { kFirst, kAnotherRuns, kNoBus };

  // Claims the folder's id. kAnotherRuns: the running instance was asked to
  // bring its window to the front.
  static std::unique_ptr<SingleInstance> ClaimFolder(const std::filesystem::path& pluginDir, Claim& claim);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // The window a later start brings to the front.
  void SetWindow(GtkWidget* window) { window_ = window; }

 private:
  explicit SingleInstance(GApplication* application);
  static void OnActivate(GApplication*, gpointer self);

  GApplication* application_ = nullptr;
  GtkWidget* window_ = nullptr;
};

}  // namespace selv::live
