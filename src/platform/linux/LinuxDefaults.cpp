/*
 * Picks the settings file: the caller's path when given, else brindlow/defaults.json under the
 * user's config directory.
 */
#include "platform/linux/LinuxDefaults.h"

#include <glib.h>

#include "platform/linux/GlibUtil.h"

namespace brindlow::lnx {

LinuxDefaults::LinuxDefaults(std::optional<std::string> path) : store_(files_, path ? *path : defaultPath()) {}

std::string LinuxDefaults::defaultPath() {
  // The built path is owned by GCharPtr and copied into the returned string before it is freed.
  GCharPtr built(g_build_filename(g_get_user_config_dir(), "brindlow", "defaults.json", nullptr));
  return built.get();
}

}  // namespace brindlow::lnx
