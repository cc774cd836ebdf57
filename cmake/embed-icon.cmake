# Writes OUT, a C++ fragment holding the bytes of the image files COLOURS and MASK (a masked
# pair of the sample game's art), for the window's icon. Run as cmake -P with -D for each.
file(READ "${COLOURS}" colours HEX)
file(READ "${MASK}" mask HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," colours "${colours}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," mask "${mask}")
file(WRITE "${OUT}" "// Made by cmake/embed-icon.cmake from the sample game's hero.\n"
     "constexpr unsigned char kIconColours[] = {${colours}};\n"
     "constexpr unsigned char kIconMask[] = {${mask}};\n")
