# Build speed: unity batches, fewer garbage collections in the compiler and
# a fast linker. A clean sanitizer build of everything has to fit
# comfortably on a 2-core machine: test.sh compiles it with Clang, which
# takes about 25 CPU minutes where GCC takes 54, most of which goes into
# generating the unoptimised, instrumented code of the headers' inline
# functions that every batch uses.

# Batches of translation units. Most of a file's compile time goes into the
# headers it shares with its neighbours (Qt, the JSON library, GoogleTest)
# and into the inline functions they instantiate; a batch pays for them once.
# Files in one batch share a namespace scope: file-local helpers live in an
# anonymous namespace under names of their own. Even with the precompiled
# header every batch pays a few seconds to load it, so batches of 24 build
# the sanitizer configuration in about a sixth less CPU time than batches
# of 12 (a batch peaks near 2 GB).
if(ZELTO_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 24)
endif()

# GCC's own memory: a compile collects its garbage each time its heap has
# grown past a threshold, by default 128 MB. A batch allocates one to two
# gigabytes, so it was collected again and again, and every collection walks
# the whole heap: about a fifth of a batch's CPU time on a busy machine.
# With the threshold at 1 GB most batches are never collected; the largest
# peaks at 2.3 GB instead of 1.8 GB, and the output is the same.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-heapsize=1048576)
endif()

# Link with mold, or lld, where the machine has one: the sanitizer builds'
# test programs are large, and GNU ld spends most of their link time.
include(CheckCXXSourceCompiles)
foreach(linker mold lld)
  find_program(ZELTO_LINKER_${linker} ld.${linker})
  if(ZELTO_LINKER_${linker})
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fuse-ld=${linker}")
    check_cxx_source_compiles("int main() { return 0; }" ZELTO_HAS_LD_${linker})
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(ZELTO_HAS_LD_${linker})
      add_link_options("-fuse-ld=${linker}")
      break()
    endif()
  endif()
endforeach()

# A sanitizer build's test program carries over a million relative
# relocations, which the loader applies at every start of a position-
# independent executable, and every test starts its own process. The test
# builds are therefore not position-independent; the release program stays so.
if(ZELTO_SANITIZE)
  set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
  add_compile_options(-fno-pie)
  # Programs only: Clang warns of the option on a shared module's link.
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
endif()
