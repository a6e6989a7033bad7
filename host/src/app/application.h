#pragma once

#include "app/crash_watch.h"
#include "assets/asset_table.h"
#include "backend/backend.h"
#include "commands/outcome.h"
#include "commands/settings_queue.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace dasompan::app {

inline constexpr std::string_view kApplicationId = "kr.varnelo.board";

// The fixed configuration of the board window.
backend::WindowSpec main_window_spec();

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
  void on_call(backend::Window& sender, const nlohmann::json& call, backend::Reply reply) override;

 private:
  void run_command(backend::Window& sender, const nlohmann::json& args, const backend::Reply& reply);
  void export_backup(std::string content, std::string proposed_name, backend::Reply reply);
  void run_window_operation(backend::Window& sender, std::string_view op, const nlohmann::json& args,
                            const backend::Reply& reply);
  void emit_event(std::string_view op, const nlohmann::json& args, const backend::Reply& reply);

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
