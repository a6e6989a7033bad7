/*
 * Checks parse_command_call, which turns a command name and its JSON arguments into either a
 * CommandCall or an error string held in a variant. Known names map to their Command, and required
 * text arguments are copied unchanged, including empty strings and embedded NULs. Unrelated
 * arguments are ignored. The "kind" argument accepts only two exact spellings. A missing or
 * mistyped argument gives an error naming both the argument and the command. Any name that is not
 * an exact match is refused.
 */
#include "commands/command_call.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using dasompan::commands::Command;
using dasompan::commands::CommandCall;
using dasompan::commands::parse_command_call;
using dasompan::commands::SetAsideKind;
using nlohmann::json;

TEST(CommandCall, SettingsLoadNeedsNoArguments) {
  // Null, an empty object, and an object with unrelated or mistyped fields are all accepted, since
  // settings_load reads nothing.
  for (const json& args : {json(nullptr), json::object(), json{{"content", 5}, {"extra", true}}}) {
    SCOPED_TRACE(args.dump());
    const auto parsed = parse_command_call("settings_load", args);
    // The streamed std::get runs only when the assertion fails, and then the variant does hold the
    // error string.
    ASSERT_TRUE(std::holds_alternative<CommandCall>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<CommandCall>(parsed).command, Command::SettingsLoad);
  }
}

TEST(CommandCall, TextArgumentsArriveUnchanged) {
  const struct {
    const char* name;
    json args;
    Command command;
    std::string content;
    std::string default_name;
  } cases[] = {
      {"settings_save", {{"content", "x"}}, Command::SettingsSave, "x", ""},
      {"settings_save", {{"content", ""}}, Command::SettingsSave, "", ""},
      {"settings_save", {{"content", "{\"memo\":\"다솜판 😀\"}"}}, Command::SettingsSave, "{\"memo\":\"다솜판 😀\"}", ""},
      {"settings_save", {{"content", std::string("a\0b", 3)}}, Command::SettingsSave, std::string("a\0b", 3), ""},
      {"settings_save", {{"content", "x"}, {"defaultName", 7}, {"other", {1, 2}}}, Command::SettingsSave, "x", ""},
      {"backup_save",
       {{"content", "{}"}, {"defaultName", "다솜판백업(26.08.24).json"}},
       Command::BackupSave,
       "{}",
       "다솜판백업(26.08.24).json"},
      {"backup_save", {{"content", ""}, {"defaultName", ""}, {"extra", nullptr}}, Command::BackupSave, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args.dump());
    const auto parsed = parse_command_call(c.name, c.args);
    ASSERT_TRUE(std::holds_alternative<CommandCall>(parsed)) << std::get<std::string>(parsed);
    const CommandCall& call = std::get<CommandCall>(parsed);
    EXPECT_EQ(call.command, c.command);
    EXPECT_EQ(call.content, c.content);
    EXPECT_EQ(call.default_name, c.default_name);
  }
}

TEST(CommandCall, SetAsideNamesOneOfTwoKinds) {
  const struct {
    json args;
    SetAsideKind kind;
  } cases[] = {
      {{{"kind", "unreadable"}}, SetAsideKind::Unreadable},
      {{{"kind", "replaced"}}, SetAsideKind::Replaced},
      {{{"kind", "replaced"}, {"content", "x"}}, SetAsideKind::Replaced},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const auto parsed = parse_command_call("settings_set_aside", c.args);
    ASSERT_TRUE(std::holds_alternative<CommandCall>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<CommandCall>(parsed).command, Command::SettingsSetAside);
    EXPECT_EQ(std::get<CommandCall>(parsed).kind, c.kind);
  }
}

TEST(CommandCall, LoadCopyTakesTheCopysNameAsItIs) {
  // Whether the name is one of a copy is the store's to judge.
  for (const char* name : {"settings.replaced-2026-01-02.json", "../settings.json", ""}) {
    SCOPED_TRACE(name);
    const auto parsed = parse_command_call("settings_load_copy", {{"name", name}});
    ASSERT_TRUE(std::holds_alternative<CommandCall>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<CommandCall>(parsed).command, Command::SettingsLoadCopy);
    EXPECT_EQ(std::get<CommandCall>(parsed).name, name);
  }
}

TEST(CommandCall, MissingOrMistypedArgumentIsRefusedNamingIt) {
  const struct {
    const char* name;
    json args;
    const char* named;  // the argument the error must point at
  } cases[] = {
      {"settings_save", json::object(), "content"},
      {"settings_save", {{"content", nullptr}}, "content"},
      {"settings_save", {{"content", 12}}, "content"},
      {"settings_save", {{"content", true}}, "content"},
      {"settings_save", {{"content", {{"a", 1}}}}, "content"},
      {"settings_save", {{"content", json::array({"x"})}}, "content"},
      {"settings_save", {{"Content", "x"}}, "content"},
      {"settings_save", json(nullptr), "content"},
      {"settings_save", json("x"), "content"},
      {"settings_save", json::array({"x"}), "content"},
      {"backup_save", {{"content", "{}"}}, "defaultName"},
      {"backup_save", {{"defaultName", "b.json"}}, "content"},
      {"backup_save", {{"content", "{}"}, {"defaultName", nullptr}}, "defaultName"},
      {"backup_save", {{"content", "{}"}, {"defaultName", 3}}, "defaultName"},
      {"backup_save", {{"content", 3}, {"defaultName", "b.json"}}, "content"},
      {"backup_save", {{"content", "{}"}, {"default_name", "b.json"}}, "defaultName"},
      {"backup_save", json::array({"{}", "b.json"}), "content"},
      {"settings_set_aside", json::object(), "kind"},
      {"settings_set_aside", {{"kind", nullptr}}, "kind"},
      {"settings_set_aside", {{"kind", 1}}, "kind"},
      {"settings_set_aside", {{"kind", ""}}, "kind"},
      {"settings_set_aside", {{"kind", "Unreadable"}}, "kind"},
      {"settings_set_aside", {{"kind", "unreadable "}}, "kind"},
      {"settings_set_aside", {{"kind", "broken"}}, "kind"},
      {"settings_set_aside", {{"Kind", "replaced"}}, "kind"},
      {"settings_load_copy", json::object(), "name"},
      {"settings_load_copy", {{"name", 2}}, "name"},
      {"settings_load_copy", {{"path", "settings.replaced-2026-01-02.json"}}, "name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args.dump());
    const auto parsed = parse_command_call(c.name, c.args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << "accepted";
    const std::string& error = std::get<std::string>(parsed);
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    // The error also names the command, so two commands refusing the same argument can be told
    // apart.
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
  }
}

TEST(CommandCall, UnknownCommandIsRefused) {
  // Names are matched exactly, so a different case, a trailing space or a prefix is refused.
  for (const char* name : {"", "settings_delete", "Settings_Load", "settings_load ", "settings", "backup_load",
                           "window.close"}) {
    SCOPED_TRACE(name);
    // The arguments would satisfy settings_save or backup_save, so each refusal comes from the
    // name alone.
    const auto parsed = parse_command_call(name, json{{"content", "x"}, {"defaultName", "y"}});
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_FALSE(std::get<std::string>(parsed).empty());
  }
}

}  // namespace
