// The host's entry into the library. The host may call Render from a thread
// other than the one that called Init (and so owns the window); such a frame
// is copied and handed to the window's thread, so the core itself only ever
// runs on that one thread.
#include "plugin/EntryPoints.h"

#include <atomic>
#include <cstring>

#include "plugin/Plugin.h"
#include "plugin/Run.h"

namespace selv {

namespace {

winampVisModule g_module = {
    "Selvarinth",  // description
    nullptr,       // hwndParent
    nullptr,       // hDllInstance
    0,             // sRate
    0,             // nCh
    20,            // latencyMs
    30,            // delayMs
    2,             // spectrumNch
    0,             // waveformNch
    {},            // spectrumData
    {},            // waveformData
    Config,
    Init,
    Render,
    Quit,
    nullptr,  // userData
};

winampVisHeader g_header = {kVisHeaderVersion, "Kavex's Plugs v3.05", getModule};

// True from Init until Quit; read by host threads before they touch anything.
std::atomic<bool> g_running{false};

// The platform the program bound with the first VisHeaderOn; the module's
// callbacks are only reachable through the header, so it is set before any
// of them runs.
Platform* g_platform = nullptr;

Plugin& Instance() {
  static Plugin plugin(*g_platform, g_module);
  return plugin;
}

HostFrame FrameOf(const winampVisModule& module) {
  HostFrame frame;
  std::memcpy(frame.spectrum, module.spectrumData, sizeof(frame.spectrum));
  frame.nCh = module.nCh;
  return frame;
}

// On the window's thread: the window is released, unless the thread is in
// the dialog's modal loop, which must unwind through the window first.
void EndRunOn(void* p) {
  Plugin& plugin = *static_cast<Plugin*>(p);
  if (DialogOpen(plugin)) {
    AbandonRun(plugin);
  } else {
    EndRun(plugin);
  }
}

}  // namespace

winampVisHeader* VisHeaderOn(Platform& platform) {
  if (g_platform == nullptr) g_platform = &platform;
  return g_platform == &platform ? &g_header : nullptr;
}

winampVisModule* getModule(int32_t which) { return which == 0 ? &g_module : nullptr; }

void Config(winampVisModule*) {
  g_platform->ShowMessage("Right-Click on the plugin window!", "Configure Selvarinth",
                          MessageIcon::Information);
}

int Init(winampVisModule*) {
  Plugin& plugin = Instance();
  // An Init without a Quit before it starts over; the run that ends this way
  // saves nothing, as any run without Quit.
  g_running = false;
  StartRun(plugin);
  g_running = true;
  return 0;
}

int Render(winampVisModule* module) {
  if (!g_running || module == nullptr) return 0;
  Plugin& plugin = Instance();
  PluginState& state = plugin.state;
  if (state.platform.OnWindowThread()) {
    // A host that renders from the loop the dialog runs in waits for it.
    if (DialogOpen(plugin)) {
      plugin.display->HoldFrameWhileDialogOpen(FrameOf(*module));
      return 0;
    }
    state.input = FrameOf(*module);
    return Render(plugin);
  }
  state.platform.ForwardHostFrame(FrameOf(*module));
  return 0;
}

void Quit(winampVisModule*) {
  if (!g_running.exchange(false)) return;
  Plugin& plugin = Instance();
  PluginState& state = plugin.state;
  if (state.platform.OnWindowThread()) {
    EndRunOn(&plugin);
  } else if (!state.platform.InvokeOnWindowThread(EndRunOn, &plugin)) {
    // The window's thread does not answer: its window cannot be released
    // from here, so it stays, with the library that handles it.
    AbandonRun(plugin);
  }
  // The quit message goes to the thread that called, ending its loop.
  state.platform.TerminateApplication();
}

}  // namespace selv
