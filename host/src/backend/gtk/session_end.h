#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace dasompan::backend::gtk {

class GtkBackend;

// How the process ends when it is told to from outside instead of by its
// last window closing: a signal (a logout or a shutdown sends SIGTERM, a
// terminal SIGHUP, Ctrl+C SIGINT) or the end of the desktop session. A signal
// would otherwise end the process at once, and the session's end stops the
// event loop under the open windows, so the text a teacher typed and left in
// an open editor was lost. Here every page is first asked to store what it
// holds, as a closing window asks it, and the file writes under way are let
// finish, within a bounded time.
class SessionEnd {
 public:
  // How long the pages and the writes they send may take, all of them
  // together, before the process ends anyway: a hung page must not hold up a
  // logout. A board stores in well under a second even on a slow machine;
  // whoever sent the signal (systemd, a test) waits longer than this before
  // it kills.
  static constexpr guint kGraceMs = 2500;

  explicit SessionEnd(GtkBackend& backend) : backend_(backend) {}
  ~SessionEnd();
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

  // Listens for the signals, the session manager's query (the application
  // registers with it) and the application's shutdown. Before the
  // application registers: the registration with the session manager
  // happens then.
  void attach(GtkApplication* application);
  // The backend's work under way (file writes, held by hold()) has finished.
  void work_done() { check_stores(); }

 private:
  // One round of asking the pages: how many have not answered, and what to
  // do when all have and the work under way is done, or when time is up.
  struct Store {
    std::function<void()> done;
    int unanswered = 0;
    guint deadline = 0;
  };
  struct Deadline;

  void store_pages(std::function<void()> done);
  void check_stores();
  void finish(const std::shared_ptr<Store>& store);
  void quit();

  static gboolean on_signal(gpointer self);
  static gboolean on_deadline(gpointer data);
  static void on_query_end(GtkApplication* application, gpointer self);
  static void on_shutdown(GApplication*, gpointer self);

  GtkBackend& backend_;
  GtkApplication* application_ = nullptr;
  std::vector<guint> signal_sources_;
  std::list<std::shared_ptr<Store>> stores_;
  // Set once the pages have been asked for the process's end, by a signal
  // or at shutdown; a second signal then ends the process at once.
  bool ending_ = false;
};

}  // namespace dasompan::backend::gtk
