#pragma once

#include <jsc/jsc.h>
#include <nlohmann/json.hpp>

namespace dasompan::backend::gtk {

// Copies a value that arrived from a document's script into JSON. Strings are
// copied byte for byte (embedded NULs included), so a large command argument
// costs one copy instead of a serialise-and-parse round trip. Anything that
// JSON cannot hold (functions, symbols, nesting deeper than the host's calls
// ever go) answers a discarded value.
nlohmann::json json_from_js_value(JSCValue* value);

}  // namespace dasompan::backend::gtk
