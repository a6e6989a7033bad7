#pragma once

#include "backend/backend.h"

#include <string>
#include <string_view>

namespace dasompan::app {

// The page a web-page window shows when its page cannot be loaded: what
// happened and what to try, in plain Korean, in the board's colours, in
// place of the engine's own page in English. `address` is the page that
// failed; it appears on the page as text, and as the target of the "try
// again" link when it is an http or https address. The page runs no script
// and loads nothing.
std::string failed_load_page(std::string_view address, backend::LoadFailure failure);

}  // namespace dasompan::app
