# Writes a header holding the shell's injected scripts as raw string literals.
file(READ ${PAGE_API} page_api)
file(READ ${RELAY} relay)
set(text "// Generated from page_api.js and relay.js. Do not edit.\n#pragma once\n\n")
string(APPEND text "inline constexpr const char* kPageApiScript = R\"DASOMPAN_JS(${page_api})DASOMPAN_JS\";\n\n")
string(APPEND text "inline constexpr const char* kRelayScript = R\"DASOMPAN_JS(${relay})DASOMPAN_JS\";\n")
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
