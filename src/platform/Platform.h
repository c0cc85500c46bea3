/*
 * Declares the bundle of service pointers and capability flags that one backend fills in for the
 * core.
 */
#pragma once
#include "platform/Capabilities.h"
#include "platform/LogSink.h"

namespace brindlow::platform {

// Only forward-declared: the struct holds pointers, so this header needs no full types, and users
// include the headers of the services they call.
class MainLoop;
class Application;
class ProcessInfo;
class Workspace;
class Screens;
class MouseMonitor;
class WindowServer;
class WebEngine;
class KeyTap;
class WindowList;
class StatusBar;
class SystemEvents;
class Defaults;
class FileSystem;
class LoginItems;
class Resources;
class Locale;

// Every desktop service, handed out by one backend. Each pointer outlives the core objects using it.
struct Platform {
  MainLoop* mainLoop = nullptr;
  Application* application = nullptr;
  ProcessInfo* processInfo = nullptr;
  Workspace* workspace = nullptr;
  Screens* screens = nullptr;
  MouseMonitor* mouseMonitor = nullptr;
  WindowServer* windowServer = nullptr;
  WebEngine* webEngine = nullptr;
  KeyTap* keyTap = nullptr;
  WindowList* windowList = nullptr;
  StatusBar* statusBar = nullptr;
  SystemEvents* systemEvents = nullptr;
  Defaults* defaults = nullptr;
  FileSystem* fileSystem = nullptr;
  LoginItems* loginItems = nullptr;
  LogSink* logSink = nullptr;
  Resources* resources = nullptr;
  Locale* locale = nullptr;
  // Held by value beside the pointers. Each flag stays false, the Capabilities default, until the
  // backend sets it.
  Capabilities capabilities;
};

}  // namespace brindlow::platform
