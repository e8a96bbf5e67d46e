# Flags shared by every target of the project.
#
# Determinism: rollback, rewind and state checksums compare whole game states
# between machines, so floating point must round the same way everywhere. We
# forbid contraction into fused multiply-adds, never enable fast-math and never
# tune for the build machine's CPU.

# ccache caches files built over a precompiled header only when told to
# overlook the header's time stamps and predefined macros.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(ORRIN_CCACHE "${CMAKE_COMMAND}" -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${ORRIN_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORRIN_CCACHE})
endif()

add_compile_options(
  -Wall -Wextra
  -ffp-contract=off
  -fno-fast-math
)

# gcc's "undefined" leaves out float-to-integer conversions that do not fit:
# positions, scales and health that become whole numbers are checked by name.
if(ORRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(ORRIN_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang with libFuzzer (use the 'fuzz' preset)")
  endif()
  # Everything is instrumented for coverage; only the fuzz targets link the
  # libFuzzer driver. A float converted to an integer it does not fit is
  # checked by name: states and files set positions that become whole pixels.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
