# Writes OUT, a C++ fragment holding the bytes of the image files COLOURS and MASK (a masked
# pair of the sample game's art), for the window's icon. Run as cmake -P with -D for each.
file(READ "${COLOURS}" colours HEX)
file(READ "${MASK}" mask HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," colours "${colours}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," mask "${mask}")
file(WRITE "${OUT}" "// Made by dist/icons/make-icons (cmake/embed-icon.cmake) from the sample game's hero.\n"
     "constexpr unsigned char kIconColours[] = {${colours}};\n"
     "constexpr unsigned char kIconMask[] = {${mask}};\n")
# With -DCOMPARE=FILE: fails unless OUT is that file to the byte (the committed icon is current).
if(COMPARE)
  file(READ "${OUT}" made)
  file(READ "${COMPARE}" committed)
  if(NOT made STREQUAL committed)
    message(FATAL_ERROR "${COMPARE} is not the sample game's hero: run dist/icons/make-icons build/zodotool build/game")
  endif()
endif()
