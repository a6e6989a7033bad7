#pragma once

#include "backend/backend.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace dasompan::app {

// Resolves `address` against the address of the calling document, the way a
// link in that document would be resolved.
std::string resolve_address(std::string_view base, std::string_view address);

// Turns a document's request for a new window ({label, options}) into a
// window the backend can create, or the reason it is refused. Only timer
// windows ("timer…", showing the timer document) and web-page windows
// ("web_…", showing http or https pages) can be created this way. A web-page
// window is always an ordinary window on screen, whatever was asked:
// visible, framed, resizable, never above other windows, sized and placed
// within the work area of a monitor (`work_areas`, the primary one first).
std::variant<backend::WindowSpec, std::string> window_spec_from_request(std::string_view caller_uri,
                                                                        const nlohmann::json& args,
                                                                        std::span<const backend::Rect> work_areas);

}  // namespace dasompan::app
