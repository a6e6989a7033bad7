#include "backend/gtk/session_end.h"

#include "backend/gtk/gtk_backend.h"
#include "backend/gtk/shell_window.h"

#include <glib-unix.h>

#include <csignal>
#include <utility>

namespace dasompan::backend::gtk {
namespace {

// What the session manager shows while the board holds the logout back.
constexpr const char* kStoringReason = "다솜판이 게시판을 저장하고 있습니다";

}  // namespace

// The deadline's link back to its round, which may be over by then.
struct SessionEnd::Deadline {
  SessionEnd* self;
  std::weak_ptr<Store> store;
};

SessionEnd::~SessionEnd() {
  for (const guint source : signal_sources_) g_source_remove(source);
  for (const auto& store : stores_) {
    if (store->deadline != 0) g_source_remove(store->deadline);
  }
}

void SessionEnd::attach(GtkApplication* application) {
  application_ = application;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) signal_sources_.push_back(g_unix_signal_add(signal, on_signal, this));
  // The session manager asks registered applications before it ends the
  // session; GTK then quits the event loop (which the shutdown below
  // covers) without closing any window.
  g_object_set(application, "register-session", TRUE, nullptr);
  g_signal_connect(application, "query-end", G_CALLBACK(on_query_end), this);
  g_signal_connect(application, "shutdown", G_CALLBACK(on_shutdown), this);
}

void SessionEnd::store_pages(std::function<void()> done) {
  auto store = std::make_shared<Store>();
  store->done = std::move(done);
  stores_.push_back(store);
  for (ShellWindow* window : backend_.shell_windows()) {
    if (!window->page_answers()) continue;
    ++store->unanswered;
    // A window that goes meanwhile has nothing more to store.
    window->run_close_time_handlers([this, store](bool) {
      --store->unanswered;
      check_stores();
    });
  }
  store->deadline = g_timeout_add_full(G_PRIORITY_DEFAULT, kGraceMs, on_deadline, new Deadline{this, store},
                                       [](gpointer data) { delete static_cast<Deadline*>(data); });
  check_stores();
}

gboolean SessionEnd::on_deadline(gpointer data) {
  auto* deadline = static_cast<Deadline*>(data);
  if (std::shared_ptr<Store> store = deadline->store.lock()) {
    store->deadline = 0;  // this source ends by returning
    deadline->self->finish(store);
  }
  return G_SOURCE_REMOVE;
}

void SessionEnd::check_stores() {
  if (backend_.work_under_way() > 0) return;
  // A copy: finishing a round takes it off the list.
  const std::list<std::shared_ptr<Store>> stores = stores_;
  for (const auto& store : stores) {
    if (store->unanswered == 0) finish(store);
  }
}

void SessionEnd::finish(const std::shared_ptr<Store>& store) {
  if (store->deadline != 0) g_source_remove(std::exchange(store->deadline, 0));
  stores_.remove(store);
  if (std::function<void()> done = std::exchange(store->done, nullptr)) done();
}

void SessionEnd::quit() { g_application_quit(G_APPLICATION(application_)); }

gboolean SessionEnd::on_signal(gpointer self) {
  auto* end = static_cast<SessionEnd*>(self);
  // Asked twice: whoever asks again will not wait any longer.
  if (end->ending_) {
    end->quit();
    return G_SOURCE_CONTINUE;
  }
  end->ending_ = true;
  end->store_pages([end] { end->quit(); });
  return G_SOURCE_CONTINUE;
}

void SessionEnd::on_query_end(GtkApplication* application, gpointer self) {
  // The logout waits until the pages have stored; the session may still go
  // on (the logout cancelled), so the windows stay.
  const guint cookie = gtk_application_inhibit(application, nullptr, GTK_APPLICATION_INHIBIT_LOGOUT, kStoringReason);
  static_cast<SessionEnd*>(self)->store_pages([application, cookie] {
    if (cookie != 0) gtk_application_uninhibit(application, cookie);
  });
}

void SessionEnd::on_shutdown(GApplication*, gpointer self) {
  auto* end = static_cast<SessionEnd*>(self);
  if (end->ending_) return;
  end->ending_ = true;
  // The event loop has stopped, by the session's end or by anything else,
  // while pages may still be open: they store in a loop of their own. With
  // no page open (the last window closed) there is nothing to wait for.
  bool stored = false;
  end->store_pages([&stored] { stored = true; });
  while (!stored) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace dasompan::backend::gtk
