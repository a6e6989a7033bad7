#include "app/application.h"

#include "app/failed_load_page.h"
#include "app/window_request.h"
#include "commands/backup_export.h"
#include "commands/command_call.h"
#include "grant/access_grant.h"
#include "grant/content_policy.h"
#include "grant/private_origin.h"
#include "grant/window_kind.h"

#include <thread>
#include <utility>
#include <variant>

namespace dasompan::app {

using nlohmann::json;

backend::WindowSpec main_window_spec() {
  backend::WindowSpec spec;
  spec.label = "main";
  spec.url = grant::private_address("/index.html");
  spec.title = "아라칸 RUZU";
  spec.width = 1600;
  spec.height = 950;
  spec.min_width = 900;
  spec.min_height = 600;
  spec.decorated = false;
  spec.visible = true;
  spec.focused = true;
  spec.background = "#5d4037";
  spec.granted = true;
  return spec;
}

void answer(const backend::Reply& reply, const commands::Outcome& outcome) {
  if (outcome.ok) reply(true, outcome.value.dump());
  else reply(false, outcome.error);
}

Application::Application(backend::Backend& backend, const assets::AssetTable& assets,
                         std::filesystem::path settings_folder)
    : backend_(backend),
      assets_(assets),
      settings_(commands::SettingsStore(std::move(settings_folder)),
                commands::MainThread{[&backend](std::function<void()> task) { backend.post_to_main(std::move(task)); },
                                     [&backend] { backend.hold(); }, [&backend] { backend.release(); }}) {}

void Application::on_first_start() { backend_.create_window(main_window_spec()); }

void Application::on_second_start() {
  // Only bring the board back; its size, place and full-screen state stay.
  // A process still running without its board (a timer left open, a
  // message about a board that kept crashing) opens a new one, as a fresh
  // start would.
  backend::Window* board = backend_.find_window("main");
  if (board == nullptr) {
    backend_.create_window(main_window_spec());
    return;
  }
  board->unminimize();
  board->focus();
}

std::string_view Application::private_scheme() const { return grant::kPrivateScheme; }

std::optional<backend::Resource> Application::serve(const backend::Window* requester, std::string_view address) {
  // Only the board and its tools get the board's files: an outside page must
  // neither boot a second board sharing the board's storage nor run the
  // board's scripts inside its own.
  if (requester == nullptr || !grant::is_granted_window(requester->label())) return std::nullopt;
  if (!grant::is_private_origin(address)) return std::nullopt;
  const std::string_view path = address.substr(grant::kPrivateOrigin.size());
  assets::AssetResponse response = assets_.serve(path.empty() ? "/" : path);
  backend::Resource resource{response.status, std::move(response.media_type), std::move(response.body), {}};
  resource.headers.emplace_back("Content-Security-Policy", grant::kBoardContentPolicy);
  resource.headers.emplace_back("Cache-Control", "no-cache");
  return resource;
}

bool Application::may_show(const backend::Window& window, std::string_view address) {
  return grant::may_show(window.label(), address);
}

void Application::on_download(const backend::Window* from, std::string suggested_name,
                              backend::Destination destination) {
  // The board and its tools save through their own commands, never by a
  // download; a download there is something injected, so it is refused.
  if (from == nullptr || grant::kind_of(from->label()) != grant::WindowKind::WebPage) {
    destination(std::nullopt);
    return;
  }
  // A web page writes nothing the teacher has not agreed to, and where.
  backend_.save_dialog({"파일 저장", std::move(suggested_name), "", ""}, std::move(destination));
}

void Application::on_download_failed(std::string file_name) {
  backend_.message_box(nullptr, "웹 페이지에서 받은 파일을 저장하지 못했습니다.\n" + file_name);
}

bool Application::reload_after_crash(backend::Window& window) {
  if (crashes_.reload_after_crash(window.label(), CrashWatch::Clock::now())) return true;
  // The board and the timer have no frame of the window manager's: their
  // page draws their title bar and close button, so a dead page would leave
  // a window nobody can close, and a later start would only bring it to the
  // front. They close themselves, and the message stands on its own. A
  // web-page window keeps its frame and is left for the teacher to close.
  switch (grant::kind_of(window.label())) {
    case grant::WindowKind::Board:
      backend_.message_box(nullptr, "다솜판 화면이 여러 번 연달아 멈춰 창을 닫았습니다.\n다솜판을 다시 실행해 주세요.");
      window.close();
      break;
    case grant::WindowKind::Timer:
      backend_.message_box(nullptr, "타이머 화면이 여러 번 연달아 멈춰 창을 닫았습니다.\n타이머를 다시 열어 주세요.");
      window.close();
      break;
    default:
      backend_.message_box(&window, "이 창의 화면이 여러 번 연달아 멈춰 다시 열지 않았습니다.\n창을 닫고 다시 열어 주세요.");
      break;
  }
  return false;
}

std::optional<std::string> Application::page_for_failed_load(const backend::Window& window, std::string_view address,
                                                             backend::LoadFailure failure) {
  // Only outside pages fail for reasons the teacher can act on; the board's
  // own documents never leave the machine.
  if (grant::kind_of(window.label()) != grant::WindowKind::WebPage) return std::nullopt;
  return failed_load_page(address, failure);
}

namespace {

json message_text(const json& args) {
  const json& text = args.contains("message") ? args.at("message") : json();
  return text;
}

std::string as_text(const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

}  // namespace

using grant::WindowKind;

// Every operation a page can ask of the host, once. The grant, the dispatch
// and the page API's list of methods all come from here; anything else is
// refused.
const Application::Operation Application::kOperations[] = {
    // host commands, through the page API's `invoke`
    {"settings_load", "", Member::Command, WindowKind::Board,
     [](Application& app, Call& call) { app.run_settings_command(call); }},
    {"settings_save", "", Member::Command, WindowKind::Board,
     [](Application& app, Call& call) { app.run_settings_command(call); }},
    {"settings_set_aside", "", Member::Command, WindowKind::Board,
     [](Application& app, Call& call) { app.run_settings_command(call); }},
    {"settings_load_copy", "", Member::Command, WindowKind::Board,
     [](Application& app, Call& call) { app.run_settings_command(call); }},
    {"backup_save", "", Member::Command, WindowKind::Board,
     [](Application& app, Call& call) { app.export_backup(call); }},

    // the calling window, or for the board a window it names (show, focus)
    {"window.minimize", "minimize", Member::WindowHandle, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) { app.on_window(call, [](backend::Window& w) { w.minimize(); return json(); }); }},
    {"window.toggle_maximize", "toggleMaximize", Member::WindowHandle, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) {
       app.on_window(call, [](backend::Window& w) { w.toggle_maximize(); return json(); });
     }},
    {"window.close", "close", Member::WindowHandle, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) { app.on_window(call, [](backend::Window& w) { w.close(); return json(); }); }},
    {"window.is_maximized", "isMaximized", Member::WindowHandle, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) { app.on_window(call, [](backend::Window& w) { return json(w.is_maximized()); }); }},
    {"window.outer_position", "outerPosition", Member::WindowHandle, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) {
       app.on_window(call, [](backend::Window& w) {
         const backend::Point at = w.outer_position();
         return json{{"x", at.x}, {"y", at.y}};
       });
     }},
    {"window.outer_size", "outerSize", Member::WindowHandle, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) {
       app.on_window(call, [](backend::Window& w) {
         const backend::Size size = w.outer_size();
         return json{{"width", size.width}, {"height", size.height}};
       });
     }},
    {"window.scale_factor", "scaleFactor", Member::WindowHandle, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) { app.on_window(call, [](backend::Window& w) { return json(w.scale_factor()); }); }},
    {"window.show", "show", Member::WindowHandle, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) { app.on_window(call, [](backend::Window& w) { w.show(); return json(); }); }},
    {"window.set_focus", "setFocus", Member::WindowHandle, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) { app.on_window(call, [](backend::Window& w) { w.focus(); return json(); }); }},
    {"window.start_dragging", "startDragging", Member::Page, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) {
       app.on_window(call, [](backend::Window& w) { w.start_dragging(); return json(); });
     }},

    // tool and web-page windows
    {"window.create", "createWindow", Member::Page, WindowKind::Board,
     [](Application& app, Call& call) { app.create_window(call); }},
    {"window.lookup", "lookupWindow", Member::Page, WindowKind::Board,
     [](Application& app, Call& call) {
       const bool named = call.args.contains("label") && call.args.at("label").is_string();
       const bool open = named && app.backend_.find_window(call.args.at("label").get<std::string>()) != nullptr;
       call.reply(true, open ? "true" : "false");
     }},

    // application-wide events
    {"event.emit", "emit", Member::Page, WindowKind::Board,
     [](Application& app, Call& call) { app.emit_event(call, false); }},
    {"event.emit_to", "emitTo", Member::Page, WindowKind::Board,
     [](Application& app, Call& call) { app.emit_event(call, true); }},

    // the native boxes behind alert and confirm
    {"dialog.message", "message", Member::Page, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) {
       app.backend_.message_box(&call.sender, as_text(message_text(call.args)));
       call.reply(true, "null");
     }},
    {"dialog.confirm", "confirm", Member::Page, WindowKind::Board | WindowKind::Timer,
     [](Application& app, Call& call) {
       app.backend_.confirm_box(&call.sender, as_text(message_text(call.args)),
                                [reply = call.reply](bool yes) { reply(true, yes ? "true" : "false"); });
     }},
};

// The channel through which the page API's `invoke` reaches the host commands.
constexpr std::string_view kCommandChannel = "command";

const Application::Operation* Application::find_operation(std::string_view name, bool command) {
  for (const Operation& operation : kOperations) {
    if (operation.name == name && (operation.member == Member::Command) == command) return &operation;
  }
  return nullptr;
}

json page_api_operations() {
  json window = json::object();
  json page = {{"invoke", kCommandChannel}};
  for (const Application::Operation& operation : Application::kOperations) {
    if (operation.member == Application::Member::WindowHandle) window[std::string(operation.page_member)] = operation.name;
    if (operation.member == Application::Member::Page) page[std::string(operation.page_member)] = operation.name;
  }
  return {{"window", window}, {"page", page}};
}

void Application::on_call(backend::Window& sender, const json& call, backend::Reply reply) {
  if (call.is_discarded() || !call.is_object() || !call.contains("op") || !call.at("op").is_string()) {
    reply(false, "malformed call");
    return;
  }
  const std::string op = call.at("op").get<std::string>();
  static const json no_args = json::object();
  const json& args = call.contains("args") && call.at("args").is_object() ? call.at("args") : no_args;

  // A host command travels through one channel and is known by its own name.
  const bool command = op == kCommandChannel;
  std::string name = op;
  const json* operation_args = &args;
  if (command) {
    name = args.contains("command") && args.at("command").is_string() ? args.at("command").get<std::string>() : "";
    operation_args = args.contains("args") ? &args.at("args") : &no_args;
  }
  const Operation* operation = find_operation(name, command);
  // The window a call acts on or sends to, when it names one; a new window's
  // label names no window yet, and commands name none.
  std::string named_window;
  if (!command && name != "window.create" && args.contains("label") && args.at("label").is_string()) {
    named_window = args.at("label").get<std::string>();
  }
  const grant::Verdict verdict =
      operation == nullptr ? grant::Verdict::OperationNotGranted
                           : grant::check_access(sender.label(), sender.document_uri(), operation->callers, named_window);
  if (verdict != grant::Verdict::Allowed) {
    reply(false, grant::refusal_text(verdict, name.empty() ? op : name));
    return;
  }
  Call page_call{sender, operation->name, *operation_args, std::move(reply)};
  operation->handle(*this, page_call);
}

void Application::on_window(Call& call, json (*act)(backend::Window&)) {
  backend::Window* target = &call.sender;
  if (call.args.contains("label") && call.args.at("label").is_string()) {
    target = backend_.find_window(call.args.at("label").get<std::string>());
  }
  if (target == nullptr) {
    call.reply(false, "window not found");
    return;
  }
  call.reply(true, act(*target).dump());
}

void Application::run_settings_command(Call& call) {
  auto parsed = commands::parse_command_call(call.name, call.args);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    call.reply(false, *error);
    return;
  }
  settings_.submit(std::move(std::get<commands::CommandCall>(parsed)), call.reply);
}

void Application::export_backup(Call& call) {
  auto parsed = commands::parse_command_call(call.name, call.args);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    call.reply(false, *error);
    return;
  }
  commands::CommandCall& command = std::get<commands::CommandCall>(parsed);
  backend::SaveDialogSpec dialog{"백업파일 저장", std::move(command.default_name), "JSON 백업 파일", "*.json"};
  backend_.save_dialog(dialog, [this, content = std::move(command.content),
                                reply = call.reply](std::optional<std::filesystem::path> chosen) mutable {
    if (!chosen) {
      answer(reply, commands::backup_canceled());
      return;
    }
    // A large board is written off the event loop, so every window keeps
    // reacting; the answer goes back on the event loop's thread. The process
    // stays up until the file is written, even if the board closes meanwhile.
    backend_.hold();
    std::thread([this, path = std::move(*chosen), content = std::move(content), reply = std::move(reply)] {
      commands::Outcome outcome = commands::write_backup(path, content);
      backend_.post_to_main([this, reply, outcome = std::move(outcome)] {
        answer(reply, outcome);
        backend_.release();
      });
    }).detach();
  });
}

void Application::emit_event(Call& call, bool to_one) {
  const json& args = call.args;
  if (!args.contains("event") || !args.at("event").is_string() || args.at("event").get<std::string>().empty()) {
    call.reply(false, "an event needs a name");
    return;
  }
  const std::string event = args.at("event").get<std::string>();
  const std::string payload = (args.contains("payload") ? args.at("payload") : json()).dump();

  if (to_one) {
    if (!args.contains("label") || !args.at("label").is_string()) {
      call.reply(false, "an event to one window needs its label");
      return;
    }
    backend::Window* target = backend_.find_window(args.at("label").get<std::string>());
    if (target != nullptr && grant::is_granted_window(target->label())) target->push_event(event, payload);
  } else {
    for (backend::Window* window : backend_.windows()) {
      if (grant::is_granted_window(window->label())) window->push_event(event, payload);
    }
  }
  call.reply(true, "null");
}

void Application::create_window(Call& call) {
  auto request = window_spec_from_request(call.sender.document_uri(), call.args, backend_.work_areas());
  if (auto* error = std::get_if<std::string>(&request)) {
    call.reply(false, *error);
    return;
  }
  const backend::WindowSpec& spec = std::get<backend::WindowSpec>(request);
  if (backend_.find_window(spec.label) != nullptr) {
    call.reply(false, "a window labelled " + spec.label + " is already open");
    return;
  }
  if (backend_.create_window(spec) == nullptr) call.reply(false, "the window could not be created");
  else call.reply(true, "null");
}

}  // namespace dasompan::app
