// Calls of documents as they reach the application: every operation asked by
// every kind of window, through the one dispatch the host has. A window
// stands in for the platform's; the settings file is a real one on disk.
#include "app/application.h"
#include "assets/asset_table.h"

#include "temp_folder.h"
#include "test_event_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dasompan::app::Application;
using dasompan::app::page_api_operations;
using dasompan::testing::TempFolder;
using nlohmann::json;
namespace backend = dasompan::backend;

// What the platform's windows record of what the application asks of them.
class RecordingWindow : public backend::Window {
 public:
  RecordingWindow(std::string label, std::string document) : label_(std::move(label)), document_(std::move(document)) {}

  const std::string& label() const override { return label_; }
  std::string document_uri() const override { return document_; }
  // Each action the application asks for is appended to done in call order, so tests can compare
  // whole sequences. Position, size and scale are fixed values.
  void minimize() override { done.push_back("minimize"); }
  void unminimize() override { done.push_back("unminimize"); }
  void toggle_maximize() override { done.push_back("toggle_maximize"); }
  bool is_maximized() const override { return false; }
  bool is_visible() const override { return true; }
  void close() override { done.push_back("close"); }
  void show() override { done.push_back("show"); }
  void focus() override { done.push_back("focus"); }
  void start_dragging() override { done.push_back("start_dragging"); }
  backend::Point outer_position() const override { return {10, 20}; }
  backend::Size outer_size() const override { return {300, 200}; }
  double scale_factor() const override { return 1.0; }
  void push_event(std::string_view event, std::string_view) override { done.push_back("event " + std::string(event)); }
  // Reports failure with empty text every time, so no script run through a recording window
  // succeeds.
  void evaluate(std::string, std::function<void(bool, std::string)> finished) override { finished(false, ""); }

  std::vector<std::string> done;

 private:
  std::string label_;
  std::string document_;
};

// The platform under the application: windows, boxes and an event loop the
// test runs on its own thread.
class RecordingBackend : public backend::Backend, public dasompan::testing::TestEventLoop {
 public:
  int run(backend::Delegate&, int, char**) override { return 0; }
  // A label already present makes creation fail with null and leaves created unchanged, so created
  // lists only windows actually made through this path.
  backend::Window* create_window(const backend::WindowSpec& spec) override {
    if (find_window(spec.label) != nullptr) return nullptr;
    created.push_back(spec);
    return &add(spec.label, spec.url);
  }
  backend::Window* find_window(std::string_view label) override {
    for (auto& window : windows_) {
      if (window->label() == label) return window.get();
    }
    return nullptr;
  }
  std::vector<backend::Window*> windows() override {
    std::vector<backend::Window*> all;
    for (auto& window : windows_) all.push_back(window.get());
    return all;
  }
  void message_box(backend::Window*, std::string text) override { boxes.push_back(std::move(text)); }
  // The confirm box answers yes at once. The save dialog below answers with no destination, as if
  // the user cancelled. Both record their text in boxes.
  void confirm_box(backend::Window*, std::string text, std::function<void(bool)> answer) override {
    boxes.push_back(std::move(text));
    answer(true);
  }
  void save_dialog(const backend::SaveDialogSpec& spec, backend::Destination chosen) override {
    boxes.push_back(spec.title);
    chosen(std::nullopt);
  }
  std::vector<backend::Rect> work_areas() const override { return {{0, 0, 1920, 1040}}; }
  void hold() override {}
  void release() override {}
  // Posted tasks wait in the test event loop and run only while the test drives it, for example
  // through run_until.
  void post_to_main(std::function<void()> task) override { post(std::move(task)); }
  fs::path user_data_folder() const override { return {}; }

  // Windows added here bypass create_window. They do not appear in created, and their labels may
  // repeat an existing one.
  RecordingWindow& add(std::string label, std::string document) {
    windows_.push_back(std::make_unique<RecordingWindow>(std::move(label), std::move(document)));
    return *windows_.back();
  }

  std::vector<std::string> boxes;
  std::vector<backend::WindowSpec> created;

 private:
  std::vector<std::unique_ptr<RecordingWindow>> windows_;
};

struct Answer {
  bool ok = false;
  std::string text;
};

constexpr std::string_view kBoard = "dasompan://board/index.html";
constexpr std::string_view kTimer = "dasompan://board/tools/timer.html?bg=%23fff";
constexpr std::string_view kTimerLabel = "timer_m3x9k2ab_1";

// A host command as the page API's `invoke` sends it.
json command(std::string_view name, json args = json::object()) {
  // Builds {"op":"command","args":{"command":name,"args":args}}. args defaults to an empty object,
  // so a command with no arguments still carries an args member.
  return {{"op", "command"}, {"args", {{"command", name}, {"args", std::move(args)}}}};
}

class PageCalls : public ::testing::Test {
 protected:
  // The board, a timer and an outside https page give the three kinds of sender whose rights the
  // tests compare.
  PageCalls() : application(platform, dasompan::assets::AssetTable::embedded(), folder.path()) {
    board = &platform.add("main", std::string(kBoard));
    timer = &platform.add(std::string(kTimerLabel), std::string(kTimer));
    web = &platform.add("web_w_1", "https://example.org/");
  }

  // Sends `call` from `sender` and waits for the answer, however it comes.
  Answer send(backend::Window& sender, const json& call) {
    // The answer may come inside on_call or later from posted tasks, so the loop runs until the
    // callback has fired. If it never fires, the failure is recorded and a "no answer" answer is
    // returned so the test can go on.
    std::optional<Answer> answer;
    application.on_call(sender, call, [&answer](bool ok, std::string text) { answer = Answer{ok, std::move(text)}; });
    EXPECT_TRUE(platform.run_until([&answer] { return answer.has_value(); })) << "no answer to " << call.dump();
    return answer.value_or(Answer{false, "no answer"});
  }

  fs::path settings_file() const { return folder.path() / "settings.json"; }
  // Returns nullopt when the file cannot be opened. This lets a missing file be told apart from an
  // empty one.
  std::optional<std::string> settings_on_disk() const {
    std::ifstream in(settings_file(), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Members are built in declaration order. The application takes the platform and the folder's
  // path, so both must come before it.
  TempFolder folder{"dasompan-calls"};
  RecordingBackend platform;
  Application application;
  RecordingWindow* board = nullptr;
  RecordingWindow* timer = nullptr;
  RecordingWindow* web = nullptr;
};

// Every operation, with the arguments it needs, and whether a timer may ask
// it; the board may ask every one, a web page none.
struct OperationCase {
  json call;
  bool timer_may;
};

// The window operations without a label act on the sending window itself. Those with one name the
// window or event they act on.
std::vector<OperationCase> every_operation() {
  const json save = {{"content", "{\"widgets\":[]}"}};
  return {
      {command("settings_load"), false},
      {command("settings_save", save), false},
      {command("settings_set_aside", {{"kind", "replaced"}}), false},
      {command("settings_load_copy", {{"name", "settings.replaced-2026-01-02.json"}}), false},
      {command("backup_save", {{"content", "{}"}, {"defaultName", "b.json"}}), false},
      {{{"op", "window.minimize"}}, true},
      {{{"op", "window.toggle_maximize"}}, true},
      {{{"op", "window.close"}}, true},
      {{{"op", "window.is_maximized"}}, true},
      {{{"op", "window.outer_position"}}, true},
      {{{"op", "window.outer_size"}}, true},
      {{{"op", "window.scale_factor"}}, true},
      {{{"op", "window.show"}}, true},
      {{{"op", "window.set_focus"}}, true},
      {{{"op", "window.start_dragging"}}, true},
      {{{"op", "window.create"}, {"args", {{"label", "timer_new_1"}, {"options", {{"url", "tools/timer.html"}}}}}}, false},
      {{{"op", "window.lookup"}, {"args", {{"label", "main"}}}}, false},
      {{{"op", "event.emit"}, {"args", {{"event", "theme-changed"}}}}, false},
      {{{"op", "event.emit_to"}, {"args", {{"event", "theme-changed"}, {"label", kTimerLabel}}}}, false},
      {{{"op", "dialog.message"}, {"args", {{"message", "안내"}}}}, true},
      {{{"op", "dialog.confirm"}, {"args", {{"message", "확인"}}}}, true},
  };
}

// Host commands are named by their inner command field, and every other operation by its op. For
// example, command("settings_load") gives "settings_load" and {"op":"window.close"} gives
// "window.close".
std::string name_of(const json& call) {
  return call.at("op") == "command" ? call.at("args").at("command").get<std::string>() : call.at("op").get<std::string>();
}

// A refusal is recognised by the text "<operation> not allowed", not by ok alone, because a
// permitted call can still fail for other reasons. Sending {"op":"window.close"} from the web page
// must answer false with text containing "window.close not allowed".
bool refused(const Answer& answer, std::string_view operation) {
  return !answer.ok && answer.text.find(std::string(operation) + " not allowed") != std::string::npos;
}

// All operations run against the same fixture. Recording windows only note a close, so every
// window stays findable for the later calls.
TEST_F(PageCalls, EachKindOfWindowReachesExactlyItsOperations) {
  for (const OperationCase& c : every_operation()) {
    const std::string name = name_of(c.call);
    SCOPED_TRACE(name);
    EXPECT_FALSE(refused(send(*board, c.call), name)) << "the board";
    EXPECT_EQ(refused(send(*timer, c.call), name), !c.timer_may) << "a timer";
    EXPECT_TRUE(refused(send(*web, c.call), name)) << "a web page";
  }
}

// page_api_operations maps members to operation names under "window" and "page". Together they
// must equal the table's non-command operations plus "command" itself, so host commands are
// reachable only through that one operation.
TEST_F(PageCalls, ThePageInterfaceOffersEveryOperationOfTheTableAndNoOther) {
  std::set<std::string> offered;
  const json operations = page_api_operations();
  for (const auto& [member, name] : operations.at("window").items()) offered.insert(name.get<std::string>());
  for (const auto& [member, name] : operations.at("page").items()) offered.insert(name.get<std::string>());
  std::set<std::string> expected{"command"};
  for (const OperationCase& c : every_operation()) {
    if (c.call.at("op") != "command") expected.insert(name_of(c.call));
  }
  EXPECT_EQ(offered, expected);
}

// A call the grant refuses must not run, whatever else it carries: the
// settings file stays as it is.
TEST_F(PageCalls, RefusedSettingsCallsLeaveTheFileUntouched) {
  // The file is written before any call, so each refusal can be checked against these exact bytes.
  const std::string before = "{\"widgets\":[{\"id\":\"mine\"}]}";
  fs::create_directories(folder.path());
  std::ofstream(settings_file(), std::ios::binary) << before;
  const json save = command("settings_save", {{"content", "{\"widgets\":[]}"}});

  struct Refusal {
    const char* why;
    RecordingWindow* sender;
    json call;
  };
  // These senders reuse the board's and the timer's labels with the wrong documents. A grant must
  // therefore depend on both label and document: the main label showing an outside page is
  // refused, and so is the timer label showing the board.
  RecordingWindow& framed_page = platform.add("main", "https://evil.example/");
  RecordingWindow& timer_on_board = platform.add(std::string(kTimerLabel), std::string(kBoard));
  const Refusal refusals[] = {
      {"a timer", timer, save},
      {"a web page", web, save},
      {"the board window showing an outside page", &framed_page, save},
      {"a timer window showing a board document", &timer_on_board, save},
      {"a save without its content", board, command("settings_save")},
      {"a save whose content is not a text", board, command("settings_save", {{"content", 42}})},
      {"a command nobody knows", board, command("settings_delete")},
      {"a command without a name", board, {{"op", "command"}, {"args", json::object()}}},
      {"a host command asked as an operation", board, {{"op", "settings_save"}, {"args", {{"content", "{}"}}}}},
  };
  // After every refusal the file must still hold before. The final save from the board shows the
  // same call is accepted from the right sender, so the refusals do not come from a broken store.
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.why);
    const Answer answer = send(*r.sender, r.call);
    EXPECT_FALSE(answer.ok) << answer.text;
    EXPECT_EQ(settings_on_disk(), before);
  }

  const Answer saved = send(*board, save);
  EXPECT_TRUE(saved.ok) << saved.text;
  EXPECT_EQ(settings_on_disk(), "{\"widgets\":[]}");
}

TEST_F(PageCalls, MalformedCallsAreRefusedWithoutActing) {
  // The calls are: null, an array, an op that is not a string, a call without op, and a discarded
  // value, which is what the script conversion yields for values it turns away.
  const json malformed[] = {json(), json::array({"window.close"}), json{{"op", 7}}, json{{"args", json::object()}},
                            json(json::value_t::discarded)};
  for (const json& call : malformed) {
    SCOPED_TRACE(call.dump());
    const Answer answer = send(*board, call);
    EXPECT_FALSE(answer.ok);
  }
  // No malformed call may reach the board's window. In particular, the array naming window.close
  // must not close it.
  EXPECT_TRUE(board->done.empty());
}

// The board acts on the windows it opened; a timer only on itself.
TEST_F(PageCalls, NamedWindowsAreTheBoardsToActOn) {
  // With a label, the board's call acts on the named timer and not on the board itself.
  EXPECT_TRUE(send(*board, {{"op", "window.set_focus"}, {"args", {{"label", kTimerLabel}}}}).ok);
  EXPECT_EQ(timer->done, std::vector<std::string>{"focus"});
  EXPECT_TRUE(board->done.empty());

  // A timer naming another window is refused, even for an operation it may ask. Naming its own
  // label is accepted.
  EXPECT_TRUE(refused(send(*timer, {{"op", "window.close"}, {"args", {{"label", "main"}}}}), "window.close"));
  EXPECT_TRUE(board->done.empty());
  EXPECT_TRUE(send(*timer, {{"op", "window.close"}, {"args", {{"label", kTimerLabel}}}}).ok);
  EXPECT_EQ(timer->done, (std::vector<std::string>{"focus", "close"}));

  // An unknown label is not a refusal. The call is permitted but fails with "window not found".
  const Answer missing = send(*board, {{"op", "window.show"}, {"args", {{"label", "timer_gone_9"}}}});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.text, "window not found");
}

// Events reach the board and its tools, never an outside page.
TEST_F(PageCalls, EventsReachOnlyWindowsWithTheInterface) {
  // emit reaches the board and the timer but not the outside page.
  EXPECT_TRUE(send(*board, {{"op", "event.emit"}, {"args", {{"event", "theme-changed"}}}}).ok);
  EXPECT_EQ(board->done, std::vector<std::string>{"event theme-changed"});
  EXPECT_EQ(timer->done, std::vector<std::string>{"event theme-changed"});
  EXPECT_TRUE(web->done.empty());

  // emit_to an outside page's label answers ok but delivers nothing. An empty event name is
  // rejected.
  EXPECT_TRUE(send(*board, {{"op", "event.emit_to"}, {"args", {{"event", "x"}, {"label", "web_w_1"}}}}).ok);
  EXPECT_TRUE(web->done.empty());
  EXPECT_FALSE(send(*board, {{"op", "event.emit"}, {"args", {{"event", ""}}}}).ok);
}

TEST_F(PageCalls, TheBoardOpensAWindowOnceByItsLabel) {
  const json open = {{"op", "window.create"},
                     {"args", {{"label", "timer_a_1"}, {"options", {{"url", "tools/timer.html"}, {"width", 320}, {"height", 240}}}}}};
  // The second create with the same label fails, and the platform is not asked again. lookup
  // answers the JSON text "true" or "false".
  EXPECT_TRUE(send(*board, open).ok);
  ASSERT_EQ(platform.created.size(), 1u);
  EXPECT_EQ(platform.created[0].label, "timer_a_1");
  const Answer again = send(*board, open);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(platform.created.size(), 1u);
  EXPECT_EQ(send(*board, {{"op", "window.lookup"}, {"args", {{"label", "timer_a_1"}}}}).text, "true");
  EXPECT_EQ(send(*board, {{"op", "window.lookup"}, {"args", {{"label", "timer_b_1"}}}}).text, "false");
}

}  // namespace
