#pragma once

#include "commands/settings_store.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <variant>

namespace dasompan::commands {

enum class Command { SettingsLoad, SettingsSave, SettingsSetAside, SettingsLoadCopy, BackupSave };

// A host command with its arguments checked: every argument the command needs
// is present and is a text (of the allowed ones, for a kind). Unknown
// argument names are ignored.
struct CommandCall {
  Command command;
  std::string content;       // settings_save, backup_save
  std::string default_name;  // backup_save
  SetAsideKind kind = SetAsideKind::Replaced;  // settings_set_aside
  std::string name = {};  // settings_load_copy: the copy's file name
};

// Checks a call before anything runs. Answers the call, or the error text of
// an unknown command or a missing or mistyped argument.
std::variant<CommandCall, std::string> parse_command_call(std::string_view name, const nlohmann::json& args);

}  // namespace dasompan::commands
