/*
 * Builds a Platform whose service pointers all point at this FakePlatform's own members. Each call
 * returns a fresh Platform, and its pointers are valid only while this object lives.
 */
#include "platform/fake/FakePlatform.h"

namespace brindlow::fake {

FakePlatform::FakePlatform() = default;

platform::Platform FakePlatform::platform() {
  platform::Platform p;
  p.mainLoop = &loop;
  p.application = &application;
  p.processInfo = &processInfo;
  p.workspace = &workspace;
  p.screens = &screens;
  p.mouseMonitor = &mouseMonitor;
  p.windowServer = &windowServer;
  p.webEngine = &webEngine;
  p.keyTap = &keyTap;
  p.windowList = &windowList;
  p.statusBar = &statusBar;
  p.systemEvents = &systemEvents;
  p.defaults = &defaults;
  p.fileSystem = &files;
  p.loginItems = &loginItems;
  p.logSink = &logSink;
  p.resources = &resources;
  p.locale = &locale;
  p.capabilities = capabilities;
  return p;
}

}  // namespace brindlow::fake
