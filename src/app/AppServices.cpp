/*
 * Builds the program's long-lived services from the platform's pointers, and builds the window and
 * status controllers that are made separately. Every service is handed the platform's single main
 * loop. The bridge is made here, before any window exists. Once a window and status item exist,
 * parts() bundles them with the shared services into the Bridge::Parts that the bridge later
 * receives.
 */
#include "app/AppServices.h"

#include <utility>

#include "platform/Resources.h"
#include "services/AppInfo.h"

namespace brindlow {

AppServices AppServices::create(const platform::Platform& platform) {
  // Every platform pointer used below is dereferenced, so each must be set before create runs.
  platform::MainLoop& loop = *platform.mainLoop;
  AppServices s;
  s.prefs = std::make_shared<PrefsStore>(*platform.defaults, *platform.loginItems, loop);
  s.permission = std::make_shared<InputPermission>(*platform.keyTap, *platform.defaults, loop, *platform.workspace);
  s.keys = std::make_shared<KeyCounter>(*platform.keyTap, *platform.defaults, loop);
  s.watch = std::make_shared<SystemWatch>(loop, *platform.systemEvents, *platform.screens, *platform.processInfo,
                                          platform.capabilities,
                                          [locale = platform.locale] { return detectLang(*locale); });
  s.saveFile = std::make_shared<SaveFile>(*platform.fileSystem);
  s.land = std::make_shared<LandStrips>(loop, *platform.windowServer, platform.capabilities);
  s.ground = std::make_shared<AppWindows>(loop, *platform.windowList, *platform.mouseMonitor, *platform.workspace,
                                          *platform.processInfo, platform.capabilities);
  // The bridge must live in a shared_ptr, because its channels and replies reach it through
  // weak_from_this.
  s.bridge = std::make_shared<Bridge>(platform, platform.resources->resourceDirectory());
  return s;
}

std::shared_ptr<PetWindowController> AppServices::makeWindow(const platform::Platform& platform,
                                                             std::shared_ptr<platform::WebViewConfig> config,
                                                             bool onTop) {
  return PetWindowController::create(*platform.mainLoop, *platform.screens, *platform.windowServer,
                                     *platform.webEngine, *platform.mouseMonitor, std::move(config), onTop);
}

std::shared_ptr<StatusItemController> AppServices::makeStatus(const platform::Platform& platform) {
  return StatusItemController::create(*platform.mainLoop, *platform.statusBar, *platform.locale, *platform.screens);
}

// The services are shared with the bridge by copying their pointers, while the window and status
// pointers passed in are moved into the result.
Bridge::Parts AppServices::parts(std::shared_ptr<PetWindowController> window,
                                 std::shared_ptr<StatusItemController> status) const {
  Bridge::Parts p;
  p.prefs = prefs;
  p.permission = permission;
  p.save = saveFile;
  p.window = std::move(window);
  p.land = land;
  p.status = std::move(status);
  p.watch = watch;
  p.ground = ground;
  return p;
}

}  // namespace brindlow
