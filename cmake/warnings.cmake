# Warning and hardening flags for our own targets (system headers stay quiet), chosen per
# compiler.
# GAME_WERROR turns them into errors; CI sets it, a user building the game never needs to.
add_library(game_warnings INTERFACE)
target_compile_options(game_warnings INTERFACE -Wall -Wextra -Wpedantic
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Wno-missing-field-initializers)  # designated initializers leave fields to their defaults on purpose
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Only a local hiding another local is a fault worth a warning; members and globals are not.
    target_compile_options(game_warnings INTERFACE -Wshadow=local)
    if(CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        # GCC 12 at -O3 reports overlapping copies inside std::string's own concatenation
        # (rig_reader.cpp, file_ops.cpp, blacksmith.cpp): a known false -Wrestrict of that release.
        target_compile_options(game_warnings INTERFACE $<$<CONFIG:Release>:-Wno-restrict>)
    endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(game_warnings INTERFACE -Wshadow-uncaptured-local)
endif()
# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all): a canary on
# every function with a local array or address taken, checked string and memory calls where the
# optimiser can see the sizes, position-independent executables, and a read-only relocation table
# bound at start-up. The package test checks the packaged executables with hardening-check.
if(NOT EMSCRIPTEN)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    target_compile_options(game_warnings INTERFACE -fstack-protector-strong -fstack-clash-protection
        -Wformat -Werror=format-security
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
        target_compile_options(game_warnings INTERFACE -fcf-protection)
    endif()
    target_link_options(game_warnings INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()

if(GAME_WERROR)
    target_compile_options(game_warnings INTERFACE -Werror)
endif()
