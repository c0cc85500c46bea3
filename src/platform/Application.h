#pragma once

namespace brindlow::platform {

enum class TaskbarPresence { listed, unlisted };  // listed: the program has a taskbar entry
enum class TerminateReply { now, later };

// What the application object asks of its delegate; each is called from the main loop.
struct ApplicationDelegate {
  virtual ~ApplicationDelegate() = default;
  virtual void started() = 0;  // on the loop's first turn
  // Whether the program may quit now, or later, once the delegate has answered with answerQuit.
  virtual TerminateReply quitRequested() = 0;
  // The program was launched again, or its taskbar entry clicked, while it runs.
  virtual bool reopenRequested(bool hasVisibleWindows) = 0;
  virtual void aboutToQuit() = 0;  // the last call; the loop ends after it
};

class Application {
 public:
  virtual ~Application() = default;
  // Runs the loop until termination; returns after aboutToQuit with the exit status.
  virtual int run(ApplicationDelegate& delegate) = 0;
  // Asks the delegate quitRequested; on `now` terminates, on `later` waits for answerQuit.
  virtual void terminate() = 0;
  // Answers a pending `later`; may arrive before quitRequested has returned.
  virtual void answerQuit(bool proceed) = 0;
  virtual TaskbarPresence taskbarPresence() const = 0;
  virtual void setTaskbarPresence(TaskbarPresence presence) = 0;
  // Brings the program's windows to the front and gives it the focus, even from the background.
  virtual void activate() = 0;
};

}  // namespace brindlow::platform
