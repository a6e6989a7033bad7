/*
 * Turns a script value into nlohmann::json by walking it recursively, one JSC property read per
 * element or member, with the depth passed down at each level. Any value that cannot become JSON
 * throws Discarded from wherever it is met; json_from_js_value catches it and returns a discarded
 * json, so a single bad member anywhere discards the whole call.
 */
#include "backend/gtk/js_value_json.h"

#include "backend/gtk/gobject_ptr.h"

#include <glib.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace dasompan::backend::gtk {
namespace {

using nlohmann::json;

// The host's calls are a few levels deep; a deeper value is not a call.
constexpr int kMaxDepth = 32;

// Thrown only to abandon the whole conversion; nothing in between catches it except the member
// loop, which frees its name list and rethrows.
struct Discarded {};

json string_of(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data != nullptr ? data : "", size);
  g_bytes_unref(bytes);
  return json(std::move(text));
}

json number_of(JSCValue* value) {
  const double number = jsc_value_to_double(value);
  if (!std::isfinite(number)) return json(nullptr);  // as JSON.stringify writes it
  // Whole numbers under 2^53 in magnitude, where every integer is exact, become integers so 3.0
  // dumps as 3; 2.5 or 1e20 stays a double.
  if (std::trunc(number) == number && std::fabs(number) < 9007199254740992.0) {
    return json(static_cast<std::int64_t>(number));
  }
  return json(number);
}

json convert(JSCValue* value, int depth) {
  if (depth > kMaxDepth) throw Discarded{};
  if (jsc_value_is_null(value) || jsc_value_is_undefined(value)) return json(nullptr);
  if (jsc_value_is_boolean(value)) return json(static_cast<bool>(jsc_value_to_boolean(value)));
  if (jsc_value_is_number(value)) return number_of(value);
  if (jsc_value_is_string(value)) return string_of(value);
  if (jsc_value_is_function(value)) throw Discarded{};
  if (jsc_value_is_array(value)) {
    GObjectPtr<JSCValue> length = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(value, "length"));
    const double count = jsc_value_to_double(length.get());
    // Written negated so a NaN length is rejected too; a length above a million also discards the
    // value.
    if (!(count >= 0 && count <= 1e6)) throw Discarded{};
    json out = json::array();
    for (guint i = 0; i < static_cast<guint>(count); ++i) {
      GObjectPtr<JSCValue> item = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(value, i));
      out.push_back(convert(item.get(), depth + 1));
    }
    return out;
  }
  if (jsc_value_is_object(value)) {
    json out = json::object();
    gchar** names = jsc_value_object_enumerate_properties(value);
    if (names == nullptr) return out;
    try {
      for (gchar** name = names; *name != nullptr; ++name) {
        GObjectPtr<JSCValue> member = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(value, *name));
        // Skipped as JSON.stringify skips them, instead of discarding the whole object.
        if (jsc_value_is_undefined(member.get()) || jsc_value_is_function(member.get())) continue;
        out[*name] = convert(member.get(), depth + 1);
      }
    } catch (...) {
      g_strfreev(names);
      throw;
    }
    g_strfreev(names);
    return out;
  }
  // Reached by values of no handled kind, such as symbols.
  throw Discarded{};
}

}  // namespace

nlohmann::json json_from_js_value(JSCValue* value) {
  try {
    return convert(value, 0);
  } catch (const Discarded&) {
    return json(json::value_t::discarded);
  }
}

}  // namespace dasompan::backend::gtk
