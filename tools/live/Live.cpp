#include "tools/live/Live.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "backends/gtk/GtkDisplayWindow.h"
#include "backends/gtk/GtkPlatform.h"
#include "backends/gtk/LiveDialog.h"
#include "backends/gtk/PlayerTitle.h"
#include "backends/gtk/SoundServer.h"
#include "eventscript/EventScript.h"
#include "media/input/HostCaption.h"
#include "media/input/SpectrumInput.h"
#include "plugin/EntryPoints.h"
#include "tools/live/SingleInstance.h"
#include "tools/render/DialogLines.h"
#include "tools/render/RenderOptions.h"

namespace selv::live {

namespace {

NativeHandle const kHostWindow = reinterpret_cast<NativeHandle>(0x00010010);
NativeHandle const kLibrary = reinterpret_cast<NativeHandle>(0x10000000);

// The banner's title without a player.
constexpr const char* kNoTitle = "Selvarinth";

// The player's caption that the song-title rule turns into the title.
std::string CaptionFor(const std::string& title) { return "1. " + title + " - Winamp"; }

// Scripted input, applied through the core's handlers as the renderer applies
// it. A move (or a leave) also puts the real pointer there, where the
// window's timer reads it; presses and releases happen where it is. A
// scripted right click's real menu is dismissed.
void ApplyEvent(const eventscript::InputEvent& e, gtk::GtkDisplayWindow& window, gtk::GtkPlatform& platform) {
  WindowEvents& events = window.Events();
  const Rect bounds = window.Bounds();
  const Point client{e.x, e.y};
  const Point screen{bounds.left + e.x, bounds.top + e.y};
  switch (e.kind) {
    case eventscript::InputKind::kMove:
      window.WarpPointer(screen);
      events.FormMouseMove(client);
      break;
    case eventscript::InputKind::kDown:
      events.FormMouseDown(MouseButton::Left, client);
      break;
    case eventscript::InputKind::kUp:
      events.FormMouseUp(MouseButton::Left, client);
      break;
    case eventscript::InputKind::kRightDown:
      events.FormMouseDown(MouseButton::Right, client);
      break;
    case eventscript::InputKind::kRightUp:
      events.FormMouseUp(MouseButton::Right, client);
      window.DismissNextMenu();
      events.ContextMenu(screen);
      break;
    case eventscript::InputKind::kKey:
      events.FormKeyDown(static_cast<uint16_t>(e.vk), e.ctrl);
      break;
    case eventscript::InputKind::kMenu:
      events.MenuCommand(e.name);
      break;
    case eventscript::InputKind::kLeave: {
      const Size s = platform.ScreenSize();
      const eventscript::PointerPlace p =
          eventscript::LeavePoint(bounds.left, bounds.top, bounds.right, bounds.bottom, s.width, s.height);
      window.WarpPointer(Point{p.x, p.y});
      break;
    }
    case eventscript::InputKind::kDialog:
      break;  // played inside the dialog by the line that opens it
  }
}

// The dialog's lines played through its real widgets.
class WidgetInput final : public render::DialogInput {
 public:
  explicit WidgetInput(gtk::LiveDialog& dialog) : d_(dialog) {}
  void Close() override { d_.CloseBox(); }
  void Key(uint16_t key) override { d_.Key(key); }
  std::string Dump(const std::string& path) override {
    return render::WriteDialogDump(path, DialogJson(d_.ReadBack()), IndexedPngBytes(d_.Model().Preview()));
  }
  void Click(Control& c, MouseButton which) override {
    if (c.Kind == ControlKind::GlowButton) d_.PointerOnto(&c);
    d_.Button(c, true, which);
    d_.Button(c, false, which);
  }
  void Down(GlowButton& b, MouseButton which) override {
    d_.PointerOnto(&b);
    d_.Button(b, true, which);
  }
  void Up(GlowButton& b, MouseButton which) override { d_.Button(b, false, which); }
  void Enter(GlowButton& b) override { d_.PointerOnto(&b); }
  void Leave(GlowButton& b) override {
    if (d_.Model().PointerControl() == &b) d_.PointerOnto(nullptr);
  }
  void Text(SpinEdit& e, std::string_view text) override { d_.Type(e, text); }
  void Spin(SpinEdit& e, bool up) override { d_.SpinArrow(e, up); }
  void Blur(Control& c) override {
    if (d_.Model().FocusedControl() == &c) d_.Focus(nullptr);
  }
  void Focus(Control& c) override { d_.Focus(&c); }
  void Select(ListBox& l, const std::vector<size_t>& items) override { d_.Select(l, items); }
  void DoubleClick(ListBox& l, size_t item) override { d_.Activate(l, item); }
  void Scroll(ScrollBar& b, int32_t position) override { d_.Slide(b, position); }

 private:
  gtk::LiveDialog& d_;
};

std::string At(const eventscript::InputEvent& e) {
  return "the event on line " + std::to_string(e.line) + " (frame " + std::to_string(e.frame) + ")";
}

class LiveRun {
 public:
  // The spectra come from a file one a frame, or from the sound server as it
  // is heard; the caption follows the player when there is one to follow.
  LiveRun(const LiveOptions& o, std::vector<eventscript::InputEvent> script,
          std::unique_ptr<media::SpectrumInput> file, std::unique_ptr<gtk::SoundSource> sound,
          std::string caption, gtk::PlayerTitle* player, bool settingsKept)
      : options_(o),
        settingsKept_(settingsKept),
        script_(std::move(script)),
        file_(std::move(file)),
        sound_(std::move(sound)),
        caption_(std::move(caption)),
        player_(player) {}

  // The run ended with settings that could not be written.
  bool SettingsLost() const { return settingsLost_; }
  // The instance that a later start with the same settings asks for the window.
  void SetInstance(SingleInstance* instance) { instance_ = instance; }

  int Run(std::string& error) {
    // The plug-in is one instance a process, bound to the platform it was
    // first handed, so the live window has one platform for the process.
    static gtk::GtkPlatform platform;
    platform_ = &platform;
    platform.SetMessageSink([](std::string_view caption, std::string_view text) {
      std::fprintf(stderr, "selvarinth-live: %.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                   static_cast<int>(text.size()), text.data());
    });
    // A run of a set length has no one to close a message box.
    platform.SetShowDialogs(!options_.frames);
    platform.SetPrintMenus(options_.printMenus);
    platform.Files().SetPluginDir(options_.pluginDir);
    platform.Files().SetProfileDir(options_.profileDir);
    gtk::GtkPlatform::HostWindowStandIn& host = platform.HostWindow();
    host.handle = kHostWindow;
    host.rect = Rect{100, 100, 375, 216};
    host.caption = caption_;

    // The plug-in through its entry points, as a player starts it.
    winampVisHeader* header = VisHeaderOn(platform);
    if (header == nullptr) {
      error = "the plug-in runs on another platform in this process";
      return 1;
    }
    module_ = header->getModule(0);
    module_->hwndParent = kHostWindow;
    module_->hDllInstance = kLibrary;
    module_->sRate = 44100;
    module_->nCh = 2;
    loop_ = g_main_loop_new(nullptr, FALSE);
    platform.SetQuitHandler([this] { Stop(); });
    platform.SetModalLoopHandler([this](bool begins) { HoldFrames(begins); });

    // Ctrl+C and a polite kill end the run as closing the window does: the
    // settings are saved.
    const guint interrupt = g_unix_signal_add(SIGINT, &LiveRun::OnSignal, this);
    const guint terminate = g_unix_signal_add(SIGTERM, &LiveRun::OnSignal, this);
    module_->Init(module_);
    // The running player's title from now on, as it changes tracks.
    if (player_ != nullptr) {
      player_->Follow([&host](const std::string& title) {
        host.caption = CaptionFor(title.empty() ? kNoTitle : title);
        if (!title.empty()) std::fprintf(stderr, "selvarinth-live: now playing: %s\n", title.c_str());
      });
    }
    if (platform.LiveWindow() == nullptr) {
      error = "the plug-in made no window";
      g_source_remove(interrupt);
      g_source_remove(terminate);
      g_main_loop_unref(loop_);
      return 1;
    }
    if (instance_ != nullptr) instance_->SetWindow(platform.LiveWindow()->Widget());
    ArmFrameTimer();
    g_main_loop_run(loop_);
    if (instance_ != nullptr) instance_->SetWindow(nullptr);
    if (frameTimer_ != 0) g_source_remove(frameTimer_);
    frameTimer_ = 0;
    HoldFrames(false);
    module_->Quit(module_);
    g_source_remove(interrupt);
    g_source_remove(terminate);
    g_main_loop_unref(loop_);

    if (!error_.empty()) {
      error = error_;
      return 1;
    }
    // Without a settings folder the writes fail as the run was told.
    if (settingsKept_ && !platform.Files().FailedProfileWrites().empty()) {
      const std::string& reason = platform.Files().FirstFailedWriteReason();
      error = "the settings were not saved: cannot write " +
              platform.Files().FailedProfileWrites().front().string() + " (" +
              (reason.empty() ? "" : reason + "; ") + "it is as it was)";
      settingsLost_ = true;
      return 1;
    }
    if (nextEvent_ < script_.size()) {
      const eventscript::InputEvent& e = script_[nextEvent_];
      error = "the event on line " + std::to_string(e.line) + " (frame " + std::to_string(e.frame) +
              ") was never reached: the run ended after " + std::to_string(frames_) + " frame(s)";
      return 1;
    }
    if (next_ < options_.captures.size()) {
      error = "the run ended after " + std::to_string(frames_) + " frame(s), before frame " +
              std::to_string(options_.captures[next_].frame) + " was captured";
      return 1;
    }
    return 0;
  }

 private:
  void Stop() {
    stopped_ = true;
    // A dialog, menu or message box open for the user closes.
    if (platform_ != nullptr) platform_->CloseModalLoops();
    g_main_loop_quit(loop_);
  }

  static gboolean OnSignal(gpointer data) {
    static_cast<LiveRun*>(data)->Stop();
    return G_SOURCE_CONTINUE;
  }

  // The frame timer runs at the plug-in's update speed, which its menu changes.
  void ArmFrameTimer() {
    if (frameTimer_ != 0) g_source_remove(frameTimer_);
    armedDelay_ = module_->delayMs > 0 ? module_->delayMs : 30;
    frameTimer_ = g_timeout_add(static_cast<guint>(armedDelay_), &LiveRun::OnFrame, this);
  }

  static gboolean OnFrame(gpointer data) {
    auto* self = static_cast<LiveRun*>(data);
    const guint running = self->frameTimer_;
    if (self->Frame()) return G_SOURCE_CONTINUE;
    // This timer ends here; unless a new one was armed, none is left to remove.
    if (self->frameTimer_ == running) self->frameTimer_ = 0;
    return G_SOURCE_REMOVE;
  }

  // While a menu, a message box or the dialog runs its loop the host's
  // frames wait, but the host goes on ticking at the update speed: what the
  // sound server sends is still taken (and a file whose server stopped ends
  // the run). While the configuration dialog is open for the user (not
  // played by the script) each tick counts towards --frames, so a run of a
  // set length still ends, closing the dialog as its close box does.
  void HoldFrames(bool begins) {
    if (heldTimer_ != 0) g_source_remove(heldTimer_);
    heldTimer_ = begins ? g_timeout_add(static_cast<guint>(armedDelay_), &LiveRun::OnHeldFrame, this) : 0;
  }

  static gboolean OnHeldFrame(gpointer data) {
    auto* self = static_cast<LiveRun*>(data);
    if (self->HeldFrame()) return G_SOURCE_CONTINUE;
    self->heldTimer_ = 0;
    return G_SOURCE_REMOVE;
  }

  bool HeldFrame() {
    if (sound_) {
      media::SpectrumFrame unused;
      std::string error;
      if (!sound_->Latest(unused, error)) {
        if (error_.empty()) error_ = error;
        heldTimer_ = 0;
        Stop();
        return false;
      }
    }
    if (!options_.frames || !platform_->DialogLeftToTheUser()) return true;
    if (frames_ + ++heldFrames_ < *options_.frames) return true;
    heldTimer_ = 0;
    Stop();
    return false;
  }

  // One host frame; false when the timer is done (re-armed or stopped).
  bool Frame() {
    if (platform_->InModalLoop()) return true;
    // The script's events of this frame, before it is drawn.
    while (nextEvent_ < script_.size() && script_[nextEvent_].frame == frames_) {
      if (!ApplyWithDialog()) return false;
      // The script may have ended the run (Escape, the Exit command).
      if (stopped_) return false;
    }
    media::SpectrumFrame spectrum;
    std::string error;
    if (!(file_ ? file_->Next(spectrum, error) : sound_->Latest(spectrum, error))) return Fail(error);
    static_assert(sizeof(module_->spectrumData) == sizeof(spectrum.bins));
    std::memcpy(module_->spectrumData, spectrum.bins, sizeof(module_->spectrumData));
    module_->nCh = 2;
    module_->Render(module_);
    ++frames_;
    while (next_ < options_.captures.size() && options_.captures[next_].frame == frames_) {
      if (!CaptureTo(options_.captures[next_].file)) return false;
      ++next_;
    }
    if (options_.frames && frames_ + heldFrames_ >= *options_.frames) {
      frameTimer_ = 0;
      Stop();
      return false;
    }
    if (module_->delayMs != armedDelay_) {
      frameTimer_ = 0;
      ArmFrameTimer();
      return false;
    }
    return true;
  }

  // Applies the next event and the dlg lines that follow it in its frame,
  // which play inside the dialog it opens, through the dialog's widgets. An
  // opening line without dlg lines leaves the dialog to the user.
  bool ApplyWithDialog() {
    const size_t count = eventscript::DialogLinesAfter(script_, nextEvent_);
    const eventscript::InputEvent& opener = script_[nextEvent_++];
    const std::vector<eventscript::InputEvent> lines(
        script_.begin() + static_cast<std::ptrdiff_t>(nextEvent_),
        script_.begin() + static_cast<std::ptrdiff_t>(nextEvent_ + count));
    nextEvent_ += count;
    bool opened = false;
    std::string problem;
    if (!lines.empty()) {
      platform_->SetLiveDialogDriver([&](gtk::LiveDialog& dialog) {
        opened = true;
        WidgetInput input(dialog);
        problem = render::PlayDialogLines(dialog.Model(), lines, input);
      });
    }
    gtk::GtkDisplayWindow* window = platform_->LiveWindow();
    if (window != nullptr) ApplyEvent(opener, *window, *platform_);
    platform_->SetLiveDialogDriver(nullptr);
    if (!lines.empty() && !opened)
      problem = At(lines.front()) + ": the line before it (line " + std::to_string(opener.line) +
                ") opened no dialog";
    if (!problem.empty()) return Fail(problem);
    return true;
  }

  // The window's pixels as the display shows them, as a PNG file.
  bool CaptureTo(const std::filesystem::path& file) {
    gtk::GtkDisplayWindow* window = platform_->LiveWindow();
    if (window == nullptr || !window->IsVisible())
      return Fail("no window to capture at frame " + std::to_string(frames_));
    window->PaintNow();
    GdkPixbuf* pixels = window->ReadBack();
    if (pixels == nullptr)
      return Fail("the window could not be read back at frame " + std::to_string(frames_));
    GError* gerror = nullptr;
    const bool saved = gdk_pixbuf_save(pixels, file.c_str(), "png", &gerror, nullptr);
    g_object_unref(pixels);
    if (!saved) {
      std::string message = "cannot write " + file.string();
      if (gerror != nullptr) {
        message += std::string(": ") + gerror->message;
        g_error_free(gerror);
      }
      return Fail(message);
    }
    return true;
  }

  bool Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    frameTimer_ = 0;
    Stop();
    return false;
  }

  const LiveOptions& options_;
  bool settingsKept_;
  std::vector<eventscript::InputEvent> script_;
  size_t nextEvent_ = 0;
  bool stopped_ = false;
  std::unique_ptr<media::SpectrumInput> file_;
  std::unique_ptr<gtk::SoundSource> sound_;
  std::string caption_;
  gtk::PlayerTitle* player_;
  gtk::GtkPlatform* platform_ = nullptr;
  winampVisModule* module_ = nullptr;
  GMainLoop* loop_ = nullptr;
  guint frameTimer_ = 0;
  guint heldTimer_ = 0;
  // Ticks of the host while its frames waited, counted towards --frames.
  int64_t heldFrames_ = 0;
  int32_t armedDelay_ = 0;
  int64_t frames_ = 0;
  size_t next_ = 0;
  std::string error_;
  bool settingsLost_ = false;
  SingleInstance* instance_ = nullptr;
};

// Whether a file can be made in the folder: "" when it can, else the
// system's reason. The file made is removed again.
std::string WhyFolderIsNotWritable(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / (".selvarinth-write-test-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  const bool written = ::write(fd, "1", 1) == 1;
  const int reason = errno;
  ::close(fd);
  ::unlink(probe.c_str());
  return written ? std::string() : std::strerror(reason);
}

// A message for the user beside the running window, closed with its button.
void ShowWarning(const char* heading, const std::string& text) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_CLOSE, "%s", heading);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Selvarinth");
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

}  // namespace

bool UserRun(const LiveOptions& o) { return !o.frames && o.events.empty() && o.captures.empty(); }

int RunLive(const LiveOptions& o, std::string& error, std::string& heading) {
  heading = "Selvarinth cannot run";
  // One window for a settings folder: a second start brings the first
  // window to the front and ends.
  SingleInstance::Claim claim = SingleInstance::Claim::kNoBus;
  const std::unique_ptr<SingleInstance> instance = SingleInstance::ClaimFolder(o.pluginDir, claim);
  if (claim == SingleInstance::Claim::kAnotherRuns) {
    std::fprintf(stderr,
                 "selvarinth-live: Selvarinth already runs with the settings in %s; its window is brought to "
                 "the front\n",
                 o.pluginDir.c_str());
    return 0;
  }
  // The settings folders, made when they are missing, and the plug-in's
  // tried with a file made and removed again. One that cannot be made or
  // written (a read-only ~/.config, say) leaves the run without a place for
  // its settings: it says so at once, with the system's reason (on the
  // screen too when a user started the run), and runs.
  bool settingsKept = true;
  std::string notKept;
  for (const std::filesystem::path& folder : {o.pluginDir, o.profileDir}) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!settingsKept || std::filesystem::is_directory(folder)) continue;
    settingsKept = false;
    notKept = "the settings cannot be kept: cannot make the folder " + folder.string() + " (" +
              (ec ? ec.message() : "a file has its name") + "); running without them";
  }
  if (settingsKept) {
    if (const std::string why = WhyFolderIsNotWritable(o.pluginDir); !why.empty()) {
      settingsKept = false;
      notKept = "the settings cannot be kept: cannot write in the folder " + o.pluginDir.string() + " (" +
                why + "); running without them";
    }
  }
  if (!settingsKept) {
    std::fprintf(stderr, "selvarinth-live: %s\n", notKept.c_str());
    if (UserRun(o)) {
      std::string sentence = notKept;
      sentence[0] = 'T';
      ShowWarning("Selvarinth will not keep its settings", sentence + ".");
    }
  }
  std::vector<eventscript::InputEvent> script;
  if (!o.events.empty()) {
    if (!eventscript::LoadEventScript(o.events.string(), script, error)) return 1;
  }
  std::unique_ptr<media::SpectrumInput> file;
  std::unique_ptr<gtk::SoundSource> sound;
  // The player's caption: the title given, else the audio file's tags.
  std::string caption = CaptionFor(o.title.value_or(kNoTitle));
  // Without a title of its own, the running media player's.
  std::unique_ptr<gtk::PlayerTitle> player;
  if (!o.spectrum.empty()) {
    file = media::SpectrumInput::OpenSpectrumFile(o.spectrum, o.loop, error);
  } else if (!o.audio.empty() && o.mute) {
    // The frames of the audio come at the default update speed.
    file = media::SpectrumInput::OpenAudioFile(o.audio, 30, o.loop, {}, error);
    if (file && !o.title) caption = media::HostCaptionFor(o.audio, file->Info()->tags);
  } else if (!o.audio.empty()) {
    media::AudioInfo info;
    sound = gtk::PlayFile(o.audio, o.loop, info, error);
    if (sound && !o.title) caption = media::HostCaptionFor(o.audio, info.tags);
  } else {
    sound = gtk::HearSource(o.source, error);
  }
  if (!file && !sound) return 1;
  if (!o.title && o.audio.empty()) {
    player = std::make_unique<gtk::PlayerTitle>();
    const std::string title = player->ReadNow();
    if (!title.empty()) {
      caption = CaptionFor(title);
      std::fprintf(stderr, "selvarinth-live: now playing: %s\n", title.c_str());
    }
  }
  LiveRun run(o, std::move(script), std::move(file), std::move(sound), caption, player.get(), settingsKept);
  run.SetInstance(instance.get());
  const int result = run.Run(error);
  if (run.SettingsLost()) heading = "Selvarinth did not save its settings";
  return result;
}

}  // namespace selv::live
