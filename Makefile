# The entry points of the README: `make run`, `make test` and `make e2e`.
# Each installs the Debian packages it needs when they are missing, then configures and builds.

BUILD ?= build
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

CORE_PACKAGES := cmake g++ make pkg-config nlohmann-json3-dev libicu-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
RUN_PACKAGES := libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libx11-dev libxi-dev \
  libxext-dev libxrandr-dev libgl1-mesa-dri

# The window managers the suites run under (tests/e2e/lib.sh startDesktop); marco and muffin need their
# desktops' settings schemas, which they do not depend on. weston with xwayland is the Wayland session,
# gir1.2-gtk-3.0 draws its native window. Xorg with the dummy driver and xrandr give the two-monitor
# desktop. trayer is the XEmbed tray, xfce4-panel a real panel with both kinds of tray (its systray
# plugin), mate-panel another (its notification area), dunst a notification daemon, python3-gi the
# bus stand-ins, imagemagick reads the screen's
# pixels, gcc and libx11-dev build the test tools, libgtk-3-bin has gtk-launch, appstream validates
# the metainfo.
E2E_PACKAGES := xvfb xauth openbox xcompmgr xfwm4 mutter marco mate-settings-daemon-common kwin-x11 muffin \
  cinnamon-settings-daemon i3 weston xwayland xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils \
  x11-utils xdotool dbus-x11 dbus-bin libgl1-mesa-dri jq python3 trayer xfce4-panel mate-panel dunst python3-gi \
  gir1.2-glib-2.0 gir1.2-gtk-3.0 libglib2.0-bin desktop-file-utils imagemagick libgtk-3-bin gcc libx11-dev appstream \
  procps

# The unversioned runtime package follows the release's clang (14 on Debian 12, 19 on Debian 13).
FUZZ_PACKAGES := clang libclang-rt-dev

# Where `make install` puts the program (bin/), its web-process module (lib/brindlow/), its resources
# and page (share/brindlow/), its menu entry, icon and metainfo (share/applications/, share/icons/,
# share/metainfo/).
PREFIX ?= /usr/local

# "sudo" when the folder $(1), or the nearest one of its parents that exists, is not writable.
define sudo-for
$$(d="$(1)"; while [ ! -e "$$d" ]; do d=$$(dirname "$$d"); done; [ -w "$$d" ] || echo $(SUDO))
endef

# Stops with one line when $(1) needs root and this user has no way there: not root, and no sudo (a
# Debian installed with a root password has none).
define root-or-stop
{ [ "$$(id -u)" = 0 ] || command -v sudo > /dev/null || { \
  echo "make: $(1) needs root, and this machine has no sudo: run the same make command once as root, or install sudo (as root: apt-get install sudo)"; \
  exit 1; }; }
endef

# Installs those of the Debian packages $(1) that are missing.
define install-missing
missing=""; for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  $(call root-or-stop,installing the missing Debian packages$$missing); \
  echo "installing:$$missing"; \
  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
fi
endef

.PHONY: run need-display test e2e install uninstall deps-core deps-run deps-e2e deps-fuzz configure build clean

deps-core:
	@$(call install-missing,$(CORE_PACKAGES))

deps-run: deps-core
	@$(call install-missing,$(RUN_PACKAGES))

deps-e2e: deps-run
	@$(call install-missing,$(E2E_PACKAGES))

deps-fuzz: deps-core
	@$(call install-missing,$(FUZZ_PACKAGES))

configure:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: deps-core
	@$(MAKE) --no-print-directory build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Why DISPLAY names no X server that answers, in one line; nothing when it does. A local display (:0,
# unix:0) needs a server listening on its socket (as /proc/net/unix lists it), any other (host:0) a
# TCP connection to port 6000 plus its number. bash and coreutils suffice: a fresh machine has no X
# client tools. Where one is at hand (xdpyinfo, xprop, xset), it then opens a real connection, which
# also tells a server that refuses this user (no authorisation cookie); without one that is not checked.
define display-problem
d="$${DISPLAY:-}"; \
host=$${d%:*}; n=$${d##*:}; n=$${n%%.*}; sock=/tmp/.X11-unix/X$$n; \
if [ -z "$$d" ]; then \
  echo "no X11 display (DISPLAY is not set): run it in a terminal of an X11 desktop session; without one, apt-get install xvfb, then Xvfb :99 & DISPLAY=:99 make run"; \
elif case $$n in ''|*[!0-9]*) true ;; *) false ;; esac; then \
  echo "DISPLAY=$$d names no X11 display (host:number, e.g. :0)"; \
elif [ -z "$$host" ] || [ "$$host" = unix ]; then \
  if [ -r /proc/net/unix ]; then \
    awk -v s="$$sock" '$$4 == "00010000" && ($$8 == s || $$8 == "@" s) { found = 1 } END { exit !found }' /proc/net/unix; \
  else \
    [ -S "$$sock" ]; \
  fi || echo "no X server answers on DISPLAY=$$d (none listens on $$sock): set DISPLAY to a running one, e.g. DISPLAY=:0 make run"; \
else \
  port=$$((6000 + n)); \
  timeout 3 bash -c 'exec 3<> "/dev/tcp/$$0/$$1"' "$$host" "$$port" 2> /dev/null || \
    echo "no X server answers on DISPLAY=$$d (no connection to $$host port $$port): set DISPLAY to a running one, e.g. DISPLAY=:0 make run"; \
fi | grep . || \
for client in "xdpyinfo" "xprop -root -len 0 WM_NAME" "xset q"; do \
  command -v $${client%% *} > /dev/null || continue; \
  said=$$(timeout 5 $$client 2>&1 > /dev/null) && break; \
  echo "the X server on DISPLAY=$$d does not let this user in ($${client%% *} says: $$(echo "$$said" | head -1)): run it in that display's session, or give it the display's cookie (xauth)"; \
  break; \
done
endef

# `make run` stops here, with that one line, before anything is installed or built.
ifneq ($(filter run need-display,$(MAKECMDGOALS)),)
  display_problem := $(shell $(display-problem))
  $(if $(display_problem),$(error $(display_problem)))
endif
need-display:
	@:

# Builds only the program, after checking for a display.
run: need-display
	@$(MAKE) --no-print-directory deps-run configure
	@cmake --build $(BUILD) -j $(JOBS) --target brindlow
	@./$(BUILD)/brindlow

# The real program beside oneko on a private headless desktop (bench/desktop/bench.sh); writes
# bench/desktop/RESULTS.md. BENCH_BEFORE=<another build folder> measures that build beside this one.
BENCH_PACKAGES := xvfb openbox xcompmgr x11-utils xdotool dbus-x11 libgl1-mesa-dri jq oneko
.PHONY: bench-desktop
bench-desktop: deps-run
	@$(call install-missing,$(BENCH_PACKAGES))
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) -j $(JOBS) --target brindlow
	@bench/desktop/bench.sh $(if $(BENCH_BEFORE),before=$(BENCH_BEFORE)/brindlow:$(BENCH_BEFORE)/share/brindlow) \
	  after=$(CURDIR)/$(BUILD)/brindlow:$(CURDIR)/$(BUILD)/share/brindlow


# The real program on headless X11 desktops, each with its own session bus and window manager
# (tests/e2e/run.sh).
e2e: deps-e2e
	@$(MAKE) --no-print-directory build
	@tests/e2e/run.sh

# Builds what it installs (the program and its web-process module, not the tests) as the user; only
# the copy into $(PREFIX) runs with sudo, and only when it needs to.
install: deps-run
	@[ -z "$(call sudo-for,$(PREFIX))" ] || $(call root-or-stop,installing into $(PREFIX))
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) -j $(JOBS) --target brindlow
	@$(call sudo-for,$(PREFIX)) cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what the last `make install` from this build folder wrote (CMake's install_manifest.txt),
# then, once empty, the folders it created (install_directories.txt, deepest first; its first line is
# the prefix).
uninstall:
	@[ -f $(BUILD)/install_manifest.txt ] || { echo "uninstall: no $(BUILD)/install_manifest.txt"; exit 1; }
	@sudo=$(call sudo-for,$$(head -1 $(BUILD)/install_manifest.txt)); \
	[ -z "$$sudo" ] || $(call root-or-stop,removing what was installed into $$(head -1 $(BUILD)/install_manifest.txt)); \
	xargs -d '\n' $$sudo rm -f -- < $(BUILD)/install_manifest.txt; \
	if [ -f $(BUILD)/install_directories.txt ]; then \
	  tail -n +2 $(BUILD)/install_directories.txt | while IFS= read -r d; do \
	    if [ -d "$$d" ]; then $$sudo find "$$d" -depth -type d -empty -delete; fi; \
	  done; \
	fi; \
	echo "uninstall: removed $$(grep -c '' $(BUILD)/install_manifest.txt) files"

clean:
	rm -rf $(BUILD)
