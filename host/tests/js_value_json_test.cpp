// Values from a document's script become the JSON the application reads:
// texts byte for byte, numbers as JSON would carry them, and anything a call
// can never hold turned away.
#include "backend/gtk/js_value_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dasompan::backend::gtk::json_from_js_value;
using nlohmann::json;

// Each test gets a fresh JavaScriptCore context from SetUp and releases it in TearDown, so globals
// an expression defines never reach the next test.
class JsValueJson : public ::testing::Test {
 protected:
  void SetUp() override { context_ = jsc_context_new(); }
  void TearDown() override { g_object_unref(context_); }

  // Evaluates the expression in the test's context and converts the result. The test's reference
  // to the script value is then dropped, so the returned JSON must not depend on it.
  json convert(const std::string& expression) {
    JSCValue* value = jsc_context_evaluate(context_, expression.c_str(), -1);
    json out = json_from_js_value(value);
    g_object_unref(value);
    return out;
  }

  JSCContext* context_ = nullptr;
};

TEST_F(JsValueJson, CallObjectsArriveWhole) {
  const json call = convert(
      "({ id: 7, op: 'command', args: { command: 'settings_save', args: { content: '{\"학교\":\"다솜초\"}' } } })");
  EXPECT_EQ(call, json::parse(R"({"id": 7, "op": "command",
      "args": {"command": "settings_save", "args": {"content": "{\"학교\":\"다솜초\"}"}}})"));
}

TEST_F(JsValueJson, TextsKeepEveryCharacterIncludingNul) {
  const json text = convert("'앞\\u0000뒤 \\ud83c\\udf71 \"따옴표\"'");
  ASSERT_TRUE(text.is_string());
  EXPECT_EQ(text.get<std::string>(), std::string("앞") + '\0' + "뒤 🍱 \"따옴표\"");
}

TEST_F(JsValueJson, ValuesConvertAsJsonWouldCarryThem) {
  struct Case {
    const char* expression;
    json expected;
  };
  const Case cases[] = {
      {"1600", json(1600)},
      {"-3", json(-3)},
      {"1.5", json(1.5)},
      {"NaN", json(nullptr)},
      {"Infinity", json(nullptr)},
      {"null", json(nullptr)},
      {"undefined", json(nullptr)},
      {"true", json(true)},
      {"[1, 'a', [null]]", json::parse(R"([1, "a", [null]])")},
      {"({ kept: 1, gone: undefined, skipped: () => 1 })", json::parse(R"({"kept": 1})")},
      {"({})", json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(convert(c.expression), c.expected);
  }
}

TEST_F(JsValueJson, WhatNoCallHoldsIsTurnedAway) {
  // Each expression must come back as a discarded value, not as null or an error. The
  // hundred-level chain of nested objects expects a depth limit below that.
  const char* expressions[] = {
      "(function () {})",
      "(() => { let v = {}; for (let i = 0; i < 100; i++) v = { v }; return v; })()",
      "Symbol('x')",
  };
  for (const char* expression : expressions) {
    SCOPED_TRACE(expression);
    EXPECT_TRUE(convert(expression).is_discarded());
  }
}

}  // namespace
