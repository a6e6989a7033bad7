#pragma once

// The platform layer: windows with a web view, their operations, native
// dialogs and the event loop. Everything above it (the application, the
// commands, the grant, the asset table) is written against this interface
// only; each platform provides one implementation (gtk/ on Linux).

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dasompan::backend {

struct WindowSpec {
  std::string label;
  std::string url;  // absolute address
  std::string title;
  int width = 800;   // inner size, logical pixels
  int height = 600;
  std::optional<int> x;  // outer position, logical pixels; unset: the window system decides
  std::optional<int> y;
  int min_width = 0;
  int min_height = 0;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool always_on_top = false;
  bool visible = true;
  bool focused = true;
  std::string background;  // "#rrggbb" or "#rgb"; empty: the platform's default
  // Granted windows get the scripting interface; other windows get no channel
  // to the host at all. What a window may show, the delegate decides.
  bool granted = false;
};

struct Point {
  int x = 0;
  int y = 0;
};

struct Size {
  int width = 0;
  int height = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Why a page could not be loaded, as far as it tells the teacher what to try.
enum class LoadFailure {
  HostNotFound,  // no such host name (a mistyped address, or no name service)
  Refused,       // the host answered but takes no connection there
  Unreachable,   // no way to the host (no network, a proxy that fails)
  TimedOut,      // the host did not answer in time
  Insecure,      // no secure connection (a certificate that is not trusted)
  Other,
};

// A response of the private origin.
struct Resource {
  int status = 404;
  std::string media_type;
  std::string body;
  // Response headers besides the content type.
  std::vector<std::pair<std::string, std::string>> headers;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  // The address of the document in the window's top frame.
  virtual std::string document_uri() const = 0;

  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void toggle_maximize() = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_visible() const = 0;
  virtual void close() = 0;
  virtual void show() = 0;
  // Raises the window and gives it the keyboard focus.
  virtual void focus() = 0;
  // Starts moving the window with the pointer from the press in progress.
  virtual void start_dragging() = 0;

  // Outer bounds in physical pixels, and physical pixels per logical pixel.
  virtual Point outer_position() const = 0;
  virtual Size outer_size() const = 0;
  virtual double scale_factor() const = 0;

  // Delivers an application event to a granted document's scripting interface.
  virtual void push_event(std::string_view event, std::string_view payload_json) = 0;

  // Runs an async function body in the document's own script world and
  // answers its result as JSON text, or the error. For tools that drive the
  // board from outside (tests, benchmarks); documents never reach it.
  virtual void evaluate(std::string body, std::function<void(bool ok, std::string result)> done) = 0;
};

// The answer to a document's call: ok with JSON text, or an error text.
using Reply = std::function<void(bool ok, std::string json_or_error)>;

struct SaveDialogSpec {
  std::string title;
  std::string proposed_name;
  std::string filter_name;     // empty: every file
  std::string filter_pattern;  // "*.json"
};

// Answers where a file goes: a path, or nothing for no file at all.
using Destination = std::function<void(std::optional<std::filesystem::path>)>;

// What the backend asks of the application above it.
class Delegate {
 public:
  virtual ~Delegate() = default;
  virtual void on_first_start() = 0;
  virtual void on_second_start() = 0;
  // The URI scheme of the application's own documents, which serve() answers.
  virtual std::string_view private_scheme() const = 0;
  // A request for an address of the private scheme from a document in
  // `requester` (nothing when the engine does not tell which window asks).
  // Answers the response, or nothing to refuse the request as if the address
  // did not exist.
  virtual std::optional<Resource> serve(const Window* requester, std::string_view address) = 0;
  // Whether `window` may show `address`, in its top frame or in a frame
  // inside it. Asked before every navigation.
  virtual bool may_show(const Window& window, std::string_view address) = 0;
  // A document in `from` (nothing when the engine does not tell) starts a
  // download of a file it names `suggested_name`; nothing is written before
  // `destination` is answered, and nothing at all when it answers nothing.
  virtual void on_download(const Window* from, std::string suggested_name, Destination destination) = 0;
  // A download whose destination was chosen could not be completed.
  virtual void on_download_failed(std::string file_name) = 0;
  // The page process behind `window` ended without being asked to. Answers
  // whether to load the window's document again.
  virtual bool reload_after_crash(Window& window) = 0;
  // The page at `address` could not be loaded into `window`'s top frame.
  // Answers a document (HTML) to show there instead, under that address, or
  // nothing to leave it to the engine.
  virtual std::optional<std::string> page_for_failed_load(const Window& window, std::string_view address,
                                                          LoadFailure failure) = 0;
  // A call from a granted window's document: the object {"op": ..., "args":
  // {...}} the document sent, or a discarded value when what arrived was not
  // a JSON object.
  virtual void on_call(Window& sender, const nlohmann::json& call, Reply reply) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Runs the application: single-instance guard, event loop. Answers the
  // process's exit code.
  virtual int run(Delegate& delegate, int argc, char** argv) = 0;

  // Creates a window with a web view; answers nothing when the label is taken
  // or the platform refuses.
  virtual Window* create_window(const WindowSpec& spec) = 0;
  virtual Window* find_window(std::string_view label) = 0;
  virtual std::vector<Window*> windows() = 0;

  // A message box that never blocks the calling document.
  virtual void message_box(Window* parent, std::string text) = 0;
  virtual void confirm_box(Window* parent, std::string text, std::function<void(bool)> answer) = 0;
  // A non-modal save dialog without owner; answers the chosen path, or
  // nothing when cancelled.
  virtual void save_dialog(const SaveDialogSpec& spec, Destination chosen) = 0;

  // The usable area of each monitor (without panels and docks), in logical
  // pixels, the primary monitor first.
  virtual std::vector<Rect> work_areas() const = 0;

  // Keeps the process running while work is still under way after the last
  // window has closed; every hold is matched by one release.
  virtual void hold() = 0;
  virtual void release() = 0;

  // Runs `task` on the event loop's thread; callable from any thread.
  virtual void post_to_main(std::function<void()> task) = 0;

  // The per-user application data folder (not yet joined with the identifier).
  virtual std::filesystem::path user_data_folder() const = 0;
};

}  // namespace dasompan::backend
