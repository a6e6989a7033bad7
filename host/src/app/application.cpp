#include "app/application.h"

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
  backend::Window* board = backend_.find_window("main");
  if (board == nullptr) return;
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
  backend_.message_box(&window, grant::kind_of(window.label()) == grant::WindowKind::Board
                                    ? "다솜판 화면이 여러 번 연달아 멈춰 다시 열지 않았습니다.\n다솜판을 닫고 다시 실행해 주세요."
                                    : "이 창의 화면이 여러 번 연달아 멈춰 다시 열지 않았습니다.\n창을 닫고 다시 열어 주세요.");
  return false;
}

void Application::on_call(backend::Window& sender, const json& call, backend::Reply reply) {
  if (call.is_discarded() || !call.is_object() || !call.contains("op") || !call.at("op").is_string()) {
    reply(false, "malformed call");
    return;
  }
  const std::string op = call.at("op").get<std::string>();
  static const json no_args = json::object();
  const json& args = call.contains("args") && call.at("args").is_object() ? call.at("args") : no_args;

  // A host command is granted by its own name; everything else by its operation.
  std::string operation = op;
  if (op == "command") {
    operation = args.contains("command") && args.at("command").is_string() ? args.at("command").get<std::string>()
                                                                             : std::string();
  }
  // The window a call acts on or sends to, when it names one; a new window's
  // label names no window yet, and commands name none.
  std::string named_window;
  if (op != "command" && op != "window.create" && args.contains("label") && args.at("label").is_string()) {
    named_window = args.at("label").get<std::string>();
  }
  const grant::Verdict verdict = grant::check_access(sender.label(), sender.document_uri(), operation, named_window);
  if (verdict != grant::Verdict::Allowed) {
    reply(false, grant::refusal_text(verdict, operation.empty() ? op : operation));
    return;
  }

  if (op == "command") {
    run_command(sender, args, reply);
  } else if (op == "event.emit" || op == "event.emit_to") {
    emit_event(op, args, reply);
  } else if (op == "dialog.message") {
    const json& text = args.contains("message") ? args.at("message") : json();
    backend_.message_box(&sender, text.is_string() ? text.get<std::string>() : text.dump());
    reply(true, "null");
  } else if (op == "dialog.confirm") {
    const json& text = args.contains("message") ? args.at("message") : json();
    backend_.confirm_box(&sender, text.is_string() ? text.get<std::string>() : text.dump(),
                         [reply](bool yes) { reply(true, yes ? "true" : "false"); });
  } else {
    run_window_operation(sender, op, args, reply);
  }
}

void Application::run_command(backend::Window&, const json& args, const backend::Reply& reply) {
  const std::string name = args.at("command").get<std::string>();
  static const json no_args = json::object();
  const json& command_args = args.contains("args") ? args.at("args") : no_args;
  auto parsed = commands::parse_command_call(name, command_args);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    reply(false, *error);
    return;
  }
  commands::CommandCall& call = std::get<commands::CommandCall>(parsed);
  switch (call.command) {
    case commands::Command::SettingsLoad:
    case commands::Command::SettingsSave:
    case commands::Command::SettingsSetAside:
      settings_.submit(std::move(call), reply);
      return;
    case commands::Command::BackupSave:
      export_backup(std::move(call.content), std::move(call.default_name), reply);
      return;
  }
}

void Application::export_backup(std::string content, std::string proposed_name, backend::Reply reply) {
  backend::SaveDialogSpec dialog{"백업파일 저장", std::move(proposed_name), "JSON 백업 파일", "*.json"};
  backend_.save_dialog(dialog, [this, content = std::move(content),
                                reply = std::move(reply)](std::optional<std::filesystem::path> chosen) mutable {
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

void Application::emit_event(std::string_view op, const json& args, const backend::Reply& reply) {
  if (!args.contains("event") || !args.at("event").is_string() || args.at("event").get<std::string>().empty()) {
    reply(false, "an event needs a name");
    return;
  }
  const std::string event = args.at("event").get<std::string>();
  const std::string payload = (args.contains("payload") ? args.at("payload") : json()).dump();

  if (op == "event.emit_to") {
    if (!args.contains("label") || !args.at("label").is_string()) {
      reply(false, "an event to one window needs its label");
      return;
    }
    backend::Window* target = backend_.find_window(args.at("label").get<std::string>());
    if (target != nullptr && grant::is_granted_window(target->label())) target->push_event(event, payload);
  } else {
    for (backend::Window* window : backend_.windows()) {
      if (grant::is_granted_window(window->label())) window->push_event(event, payload);
    }
  }
  reply(true, "null");
}

void Application::run_window_operation(backend::Window& sender, std::string_view op, const json& args,
                                       const backend::Reply& reply) {
  if (op == "window.create") {
    auto request = window_spec_from_request(sender.document_uri(), args, backend_.work_areas());
    if (auto* error = std::get_if<std::string>(&request)) {
      reply(false, *error);
      return;
    }
    const backend::WindowSpec& spec = std::get<backend::WindowSpec>(request);
    if (backend_.find_window(spec.label) != nullptr) {
      reply(false, "a window labelled " + spec.label + " is already open");
      return;
    }
    if (backend_.create_window(spec) == nullptr) reply(false, "the window could not be created");
    else reply(true, "null");
    return;
  }

  // Operations act on the calling window unless they name another one.
  backend::Window* target = &sender;
  if (args.contains("label") && args.at("label").is_string()) {
    target = backend_.find_window(args.at("label").get<std::string>());
  }
  if (op == "window.lookup") {
    reply(true, target != nullptr ? "true" : "false");
    return;
  }
  if (target == nullptr) {
    reply(false, "window not found");
    return;
  }

  backend::Window& window = *target;
  json result = nullptr;
  if (op == "window.minimize") window.minimize();
  else if (op == "window.toggle_maximize") window.toggle_maximize();
  else if (op == "window.close") window.close();
  else if (op == "window.show") window.show();
  else if (op == "window.set_focus") window.focus();
  else if (op == "window.start_dragging") window.start_dragging();
  else if (op == "window.is_maximized") result = window.is_maximized();
  else if (op == "window.scale_factor") result = window.scale_factor();
  else if (op == "window.outer_position") result = {{"x", window.outer_position().x}, {"y", window.outer_position().y}};
  else if (op == "window.outer_size") result = {{"width", window.outer_size().width}, {"height", window.outer_size().height}};
  else {
    reply(false, std::string(op) + " not allowed");
    return;
  }
  reply(true, result.dump());
}

}  // namespace dasompan::app
