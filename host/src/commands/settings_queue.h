#pragma once

#include "commands/command_call.h"
#include "commands/document_pieces.h"
#include "commands/settings_store.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace dasompan::commands {

// What the queue needs of the event loop that its callers live on.
struct MainThread {
  // Runs a task on the event loop's thread; called from the worker.
  std::function<void(std::function<void()>)> post;
  // Keep the process running while work is waiting; called on the event
  // loop's thread, one release for every hold.
  std::function<void()> hold;
  std::function<void()> release;
};

// Runs the settings commands (load, save, set aside) one after the other on
// a thread of their own, so that reading or writing a large board never
// freezes the windows, and answers them on the event loop's thread in the
// order they arrived. A save is the whole document, so saves that queue up
// one after another are written once, as the newest of them, and every one
// of them gets that write's answer.
class SettingsQueue {
 public:
  // The answer to one call: ok with JSON text, or an error text.
  using Answer = std::function<void(bool ok, std::string json_or_error)>;

  SettingsQueue(SettingsStore store, MainThread main_thread);
  // Finishes every call already queued (their answers may no longer reach
  // anyone), then stops the worker.
  ~SettingsQueue();
  SettingsQueue(const SettingsQueue&) = delete;
  SettingsQueue& operator=(const SettingsQueue&) = delete;

  // Queues a settings call; on the event loop's thread only. `answer` is
  // called, and destroyed, on that thread too.
  void submit(CommandCall call, Answer answer);

 private:
  struct Job {
    CommandCall call;
    Answer answer;
  };
  struct Answered {
    Answer answer;
    bool ok = false;
    std::string text;
  };
  // Shared with the tasks posted to the event loop, which may outlive the
  // queue when the loop has already stopped.
  struct Outbox {
    std::mutex mutex;
    std::deque<Answered> answers;
  };

  void work();
  void run(std::deque<Job>& batch);
  void send(std::deque<Job>& batch, const std::deque<Outcome>& outcomes);
  static void deliver(const std::shared_ptr<Outbox>& outbox, const std::function<void()>& release);

  SettingsStore store_;
  // The worker's alone: saves are expanded in the order they arrived.
  DocumentPieces pieces_;
  MainThread main_;
  std::shared_ptr<Outbox> outbox_ = std::make_shared<Outbox>();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool closing_ = false;
  std::thread worker_;
};

}  // namespace dasompan::commands
