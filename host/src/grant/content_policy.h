#pragma once

#include <string_view>

namespace dasompan::grant {

// The Content-Security-Policy sent with every response of the private origin.
// The board builds much of its markup from strings; should anything slip
// into that markup, it can run no script of its own, load nothing from
// elsewhere and send nothing anywhere but to the two outside services the
// board uses.
inline constexpr std::string_view kBoardContentPolicy =
    "default-src 'self'; "
    // Only the board's own script files: no inline script, no event-handler
    // attributes, no eval.
    "script-src 'self'; "
    // The board sets inline style attributes everywhere.
    "style-src 'self' 'unsafe-inline'; "
    // Pictures pasted into memos and lunch photos are kept as data: addresses;
    // the lunch tray shows picture symbols from the KAAC symbol server.
    "img-src 'self' data: http://220.69.171.28:8080; "
    // The school search and the lunch menu come from the NEIS open data service.
    "connect-src 'self' https://open.neis.go.kr; "
    "font-src 'self'; "
    "media-src 'self'; "
    "frame-src 'self'; "
    "worker-src 'self'; "
    "object-src 'none'; "
    "base-uri 'none'; "
    "form-action 'none'";

}  // namespace dasompan::grant
