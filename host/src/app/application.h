#pragma once

#include "app/crash_watch.h"
#include "assets/asset_table.h"
#include "backend/backend.h"
#include "commands/outcome.h"
#include "commands/settings_queue.h"
#include "grant/window_kind.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace dasompan::app {

inline constexpr std::string_view kApplicationId = "kr.varnelo.board";

// The fixed configuration of the board window.
backend::WindowSpec main_window_spec();

// The names the page API gives the host's operations, from the table of page
// operations: {"window": {method: operation}, "page": {method: operation}}.
// The build writes it into the page API script.
nlohmann::json page_api_operations();

// The host's own decisions, above the platform: which window opens at start,
// what a second start does, how the private origin is served, and what a
// document's call may do.
class Application : public backend::Delegate {
 public:
  Application(backend::Backend& backend, const assets::AssetTable& assets, std::filesystem::path settings_folder);

  void on_first_start() override;
  void on_second_start() override;
  std::string_view private_scheme() const override;
  std::optional<backend::Resource> serve(const backend::Window* requester, std::string_view address) override;
  bool may_show(const backend::Window& window, std::string_view address) override;
  void on_download(const backend::Window* from, std::string suggested_name,
                   backend::Destination destination) override;
  void on_download_failed(std::string file_name) override;
  bool reload_after_crash(backend::Window& window) override;
  std::optional<std::string> page_for_failed_load(const backend::Window& window, std::string_view address,
                                                  backend::LoadFailure failure) override;
  void on_call(backend::Window& sender, const nlohmann::json& call, backend::Reply reply) override;

 private:
  // One call of a page: the calling window, the operation's name (a
  // command's own name for host commands) and its arguments.
  struct Call {
    backend::Window& sender;
    std::string_view name;
    const nlohmann::json& args;
    backend::Reply reply;
  };
  // How the page API reaches an operation: a method of a window handle, a
  // call of its own, or a host command through `invoke`.
  enum class Member { WindowHandle, Page, Command };
  // The one table of page operations: its name, the page API's name for it,
  // which kinds of window may call it, and what the host does.
  struct Operation {
    std::string_view name;
    std::string_view page_member;
    Member member;
    grant::Kinds callers;
    void (*handle)(Application&, Call&);
  };
  static const Operation kOperations[];
  static const Operation* find_operation(std::string_view name, bool command);
  friend nlohmann::json page_api_operations();

  // Acts on the calling window, or on the window the call names.
  void on_window(Call& call, nlohmann::json (*act)(backend::Window&));
  void run_settings_command(Call& call);
  void export_backup(Call& call);
  void create_window(Call& call);
  void emit_event(Call& call, bool to_one);

  backend::Backend& backend_;
  const assets::AssetTable& assets_;
  CrashWatch crashes_;
  // Last member: its worker is stopped first, while everything it answers
  // through still exists.
  commands::SettingsQueue settings_;
};

// Sends an outcome through a reply: JSON text on success, the error text otherwise.
void answer(const backend::Reply& reply, const commands::Outcome& outcome);

}  // namespace dasompan::app
