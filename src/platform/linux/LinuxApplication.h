#pragma once
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "platform/Application.h"
#include "platform/MainLoop.h"
#include "platform/PostedBlocks.h"
#include "platform/TaskHandle.h"
#include "platform/TaskbarEntry.h"
#include "platform/linux/GlibUtil.h"
#include "platform/linux/GtkUtil.h"
#include "platform/TerminateHandshake.h"

namespace brindlow::lnx {

// The GTK application: gtk_main, the terminate handshake, termination signals and the taskbar entry.
//
// There is no dock on Linux: `listed` shows a small iconified window named after the application, so
// that the taskbar lists it; restoring it from the taskbar counts as a reopen (the delegate is asked, and
// the window goes back to the taskbar), and closing it there quits. `unlisted` removes that window; the
// application's own windows always skip the taskbar. Without a window manager that hides windows
// (_NET_WM_STATE_HIDDEN) there is no taskbar and `listed` shows nothing; nor where the window
// manager shows the entry instead of keeping it minimised (tiling managers). The entry's icon is the
// application's, by its installed name; run from the build tree, from the icons staged there.
//
// Launching the program again is the other reopen: the new instance calls Activate of
// org.freedesktop.Application on the running one's application-id path of the session bus
// (LinuxWorkspace::reopenRunningInstance), which asks the delegate just as the taskbar entry does.
class LinuxApplication : public platform::Application {
 public:
  explicit LinuxApplication(platform::MainLoop& loop);
  ~LinuxApplication() override;

  // Initialises GTK if that has not been done, handles SIGTERM, SIGINT and SIGHUP as terminate(),
  // tells the delegate it started on the first turn and runs gtk_main. Returns 0 after
  // aboutToQuit, 1 when there is no display.
  int run(platform::ApplicationDelegate& delegate) override;
  void terminate() override;
  void answerQuit(bool proceed) override;
  platform::TaskbarPresence taskbarPresence() const override { return presence_; }
  void setTaskbarPresence(platform::TaskbarPresence presence) override;
  void activate() override;

 private:
  void later(void (LinuxApplication::*step)());
  void finish();
  void showTaskbarEntry();
  static void findBuildTreeIcons();
  void removeTaskbarEntry();
  void reopenFromTaskbar();
  void reopen();
  void exportOnSessionBus();
  static void onBusMethod(GDBusConnection* bus, const gchar* sender, const gchar* path, const gchar* interface,
                          const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                          gpointer self);
  bool hasVisibleWindows() const;
  static gboolean onEntryProperty(GtkWidget* widget, GdkEventProperty* event, gpointer self);
  static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static TaskbarEntry::Look lookOf(GdkWindow* entry);
  void entryStateChanged(const TaskbarEntry::Look& look);
  void judgeEntry();
  void entryKeptMinimised();
  void refuseEntry();

  platform::MainLoop& loop_;
  platform::ApplicationDelegate* delegate_ = nullptr;
  platform::TaskbarPresence presence_ = platform::TaskbarPresence::listed;
  platform::TerminateHandshake handshake_;
  ToplevelPtr taskbarEntry_;
  TaskbarEntry::Look entryLook_;  // as the window manager last said
  bool entryIconic_ = false;  // the window manager has kept the entry minimised
  bool entryRefused_ = false;  // it could not: no entry for the rest of the run
  platform::TaskHandle entryCheck_;  // judges the entry once the manager has had a moment
  std::vector<SourceId> signalSources_;
  GObjectPtr<GDBusConnection> bus_;
  BusObject busObject_;
  platform::PostedBlocks posts_;  // last: dropped first, before anything its blocks use
};

}  // namespace brindlow::lnx
