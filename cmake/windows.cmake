# The Windows programs (./build-windows cross-builds them with cmake/windows-toolchain.cmake).
# zododuri is a GUI program: a double-click opens no console, and started from one it still
# writes there (platform/program_start_windows.cpp). Both carry the icon of dist/icons.
target_link_libraries(zodo_platform PRIVATE shell32 ole32)
set_target_properties(zododuri PROPERTIES WIN32_EXECUTABLE ON)
enable_language(RC)
target_sources(zododuri PRIVATE dist/windows/zododuri.rc)
target_sources(zodotool PRIVATE dist/windows/zodotool.rc)

# In the build tree `zododuri` and `zodotool` run the programs under Wine, so that the test
# scripts that start BUILD/zododuri (tests/regression, tests/replays) run the Windows programs.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  foreach(program zododuri zodotool)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${program} @ONLY
         CONTENT "#!/bin/sh\nWINEDEBUG=\${WINEDEBUG:--all} exec @CMAKE_CROSSCOMPILING_EMULATOR@ \"\$(dirname \"\$0\")/@program@.exe\" \"\$@\"\n")
    file(CHMOD ${CMAKE_BINARY_DIR}/${program} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
endif()
