# Writes a header holding the application icon's PNGs, one byte array a size,
# for the windows' default icon list.
#   cmake -DOUT=header -DICON_THEME=data/icons/hicolor -DSIZES=16,24,… -P embed_window_icons.cmake
string(REPLACE "," ";" SIZES "${SIZES}")
set(text "// Generated from ${ICON_THEME}/<N>x<N>/apps/kr.varnelo.board.png. Do not edit.\n")
string(APPEND text "#pragma once\n\n#include <span>\n\n")
set(names "")
foreach(size IN LISTS SIZES)
  file(READ ${ICON_THEME}/${size}x${size}/apps/kr.varnelo.board.png bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND text "inline constexpr unsigned char kWindowIcon${size}[] = {\n${bytes}};\n\n")
  list(APPEND names "kWindowIcon${size}")
endforeach()
list(JOIN names ", " names)
string(APPEND text "inline constexpr std::span<const unsigned char> kWindowIcons[] = {${names}};\n")
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
