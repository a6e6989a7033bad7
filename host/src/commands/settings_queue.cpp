#include "commands/settings_queue.h"

#include <exception>
#include <utility>

namespace dasompan::commands {

SettingsQueue::SettingsQueue(SettingsStore store, MainThread main_thread)
    : store_(std::move(store)), main_(std::move(main_thread)), worker_([this] { work(); }) {}

SettingsQueue::~SettingsQueue() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void SettingsQueue::submit(CommandCall call, Answer answer) {
  // Held from here until the answer is delivered: a save sent just before
  // the board's window goes away is still written before the process ends.
  main_.hold();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(call), std::move(answer)});
  }
  wake_.notify_one();
}

void SettingsQueue::work() {
  for (;;) {
    std::deque<Job> batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      batch.push_back(std::move(jobs_.front()));
      jobs_.pop_front();
      if (batch.front().call.command == Command::SettingsSave) {
        while (!jobs_.empty() && jobs_.front().call.command == Command::SettingsSave) {
          batch.push_back(std::move(jobs_.front()));
          jobs_.pop_front();
        }
      }
    }
    run(batch);
  }
}

void SettingsQueue::run(std::deque<Job>& batch) {
  std::deque<Outcome> outcomes;
  try {
    const CommandCall& first = batch.front().call;
    if (first.command == Command::SettingsLoad) {
      outcomes.push_back(store_.load());
    } else if (first.command == Command::SettingsSetAside) {
      outcomes.push_back(store_.set_aside(first.kind));
    } else if (first.command == Command::SettingsLoadCopy) {
      outcomes.push_back(store_.load_copy(first.name));
    } else {
      // Every save is expanded, in order, even those that a newer one
      // replaces: a later document may name a picture that only an earlier
      // one carried.
      std::deque<bool> expanded;
      std::deque<Outcome> refused;
      for (Job& job : batch) {
        DocumentPieces::Expanded whole = pieces_.expand(job.call.content);
        expanded.push_back(whole.ok);
        refused.push_back(whole.ok ? Outcome{} : Outcome::failure(std::move(whole.error)));
        if (whole.ok) job.call.content = std::move(whole.document);
      }
      // Saves in a row: only the newest document that may be written at all
      // is written. A save refused for its size is answered on its own and
      // never takes the place of an earlier, smaller document.
      std::size_t newest = batch.size();
      for (std::size_t i = batch.size(); i-- > 0;) {
        if (expanded[i] && batch[i].call.content.size() <= kSettingsSizeLimit) {
          newest = i;
          break;
        }
      }
      Outcome written;
      if (newest < batch.size()) written = store_.save(batch[newest].call.content);
      // What the write found (a file changed on disk) is told once, with
      // the save that was written; the others were written with it.
      for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!expanded[i]) outcomes.push_back(refused[i]);
        else if (batch[i].call.content.size() > kSettingsSizeLimit) outcomes.push_back(store_.save(batch[i].call.content));
        else if (i == newest || !written.ok) outcomes.push_back(written);
        else outcomes.push_back(Outcome::success(nullptr));
      }
    }
  } catch (const std::exception& error) {
    // Out of memory for a large board, most likely: an answer, not the end
    // of the worker.
    outcomes.assign(batch.size(), Outcome::failure(error.what()));
  }
  send(batch, outcomes);
}

void SettingsQueue::send(std::deque<Job>& batch, const std::deque<Outcome>& outcomes) {
  std::deque<Answered> answered;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const Outcome& outcome = outcomes[i];
    // The JSON text is made here, off the event loop: a whole board is
    // megabytes of it.
    std::string text =
        outcome.ok ? outcome.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : outcome.error;
    answered.push_back(Answered{std::move(batch[i].answer), outcome.ok, std::move(text)});
  }
  batch.clear();
  {
    std::lock_guard lock(outbox_->mutex);
    for (Answered& answer : answered) outbox_->answers.push_back(std::move(answer));
  }
  // The answers themselves go through the outbox, in order; each posted
  // task delivers whatever has arrived by the time it runs.
  main_.post([outbox = outbox_, release = main_.release] { deliver(outbox, release); });
}

void SettingsQueue::deliver(const std::shared_ptr<Outbox>& outbox, const std::function<void()>& release) {
  for (;;) {
    Answered next;
    {
      std::lock_guard lock(outbox->mutex);
      if (outbox->answers.empty()) return;
      next = std::move(outbox->answers.front());
      outbox->answers.pop_front();
    }
    next.answer(next.ok, std::move(next.text));
    release();
  }
}

}  // namespace dasompan::commands
