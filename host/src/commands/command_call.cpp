/*
 * Checks a host command name and its JSON arguments, and turns them into a CommandCall or an error
 * text. Each known command reads its required texts through text_argument and returns the first
 * failure's text as soon as it appears; a name that matches no branch falls through to a not-found
 * error.
 */
#include "commands/command_call.h"

#include <optional>

namespace dasompan::commands {
namespace {

// For command settings_save and key content this gives "invalid args `content` for command
// `settings_save`: ".
std::string argument_error_prefix(std::string_view command, const char* key) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
}

// Reads a text argument, or sets `error` to why it cannot.
std::optional<std::string> text_argument(std::string_view command, const nlohmann::json& args, const char* key,
                                         std::string& error) {
  const std::string prefix = argument_error_prefix(command, key);
  // Arguments that are not an object, a missing key and a null value all give the same missing-key
  // error.
  if (!args.is_object() || !args.contains(key) || args.at(key).is_null()) {
    error = prefix + "command " + std::string(command) + " missing required key " + key;
    return std::nullopt;
  }
  const nlohmann::json& value = args.at(key);
  if (!value.is_string()) {
    error = prefix + "expected a text, got " + std::string(value.type_name());
    return std::nullopt;
  }
  return value.get<std::string>();
}

}  // namespace

std::variant<CommandCall, std::string> parse_command_call(std::string_view name, const nlohmann::json& args) {
  std::string error;
  // No arguments are read here, so args may hold anything.
  if (name == "settings_load") return CommandCall{Command::SettingsLoad, {}, {}};

  if (name == "settings_save") {
    auto content = text_argument(name, args, "content", error);
    if (!content) return error;
    return CommandCall{Command::SettingsSave, std::move(*content), {}};
  }

  if (name == "settings_set_aside") {
    auto kind = text_argument(name, args, "kind", error);
    if (!kind) return error;
    CommandCall call{Command::SettingsSetAside, {}, {}};
    if (*kind == set_aside_kind_name(SetAsideKind::Unreadable)) call.kind = SetAsideKind::Unreadable;
    else if (*kind == set_aside_kind_name(SetAsideKind::Replaced)) call.kind = SetAsideKind::Replaced;
    else return argument_error_prefix(name, "kind") + "expected \"unreadable\" or \"replaced\", got " +
                nlohmann::json(*kind).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return call;
  }

  if (name == "settings_load_copy") {
    auto copy = text_argument(name, args, "name", error);
    if (!copy) return error;
    CommandCall call{Command::SettingsLoadCopy, {}, {}};
    call.name = std::move(*copy);
    return call;
  }

  if (name == "backup_save") {
    auto content = text_argument(name, args, "content", error);
    if (!content) return error;
    // content is checked first, so when both are absent only content is named in the error.
    auto default_name = text_argument(name, args, "defaultName", error);
    if (!default_name) return error;
    return CommandCall{Command::BackupSave, std::move(*content), std::move(*default_name)};
  }

  return "command " + std::string(name) + " not found";
}

}  // namespace dasompan::commands
