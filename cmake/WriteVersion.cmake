# Writes the program's version and the commit it was built from into OUT, at every build, touching the
# file only when either changed (so a build with nothing new recompiles nothing).
#   cmake -DOUT=<header> -DVERSION=<x.y.z> -DSOURCE=<checkout> -P WriteVersion.cmake
execute_process(COMMAND git -C "${SOURCE}" rev-parse --short=12 HEAD
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR commit STREQUAL "")
    set(commit "desconhecido")
else()
    execute_process(COMMAND git -C "${SOURCE}" status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT changes STREQUAL "")
        set(commit "${commit}+alterado")
    endif()
endif()
set(text "#pragma once\n// Written by cmake/WriteVersion.cmake at every build.\n#define SCPC_VERSION \"${VERSION}\"\n#define SCPC_COMMIT \"${commit}\"\n")
if(EXISTS "${OUT}")
    file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${OUT}" "${text}")
endif()
