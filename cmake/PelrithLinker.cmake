# The linker: mold for g++ where it is installed (scripts/setup.sh installs
# it). It links the suite's libraries and its hundred test programs, debug
# line tables included, in a fraction of the time the system's ld takes.
# The clang trees (sanitize, fuzz) keep ld: there the resolvers of the
# library's target_clones functions carry coverage calls through the PLT, and
# mold and lld place their IRELATIVE relocations where the loader runs them
# before the PLT is relocated (a crash while libPelrith.so loads).
# PELRITH_LINKER names another linker for -fuse-ld, or is empty for the
# compiler's own choice.
# What is shipped (the release and bench trees, built without tests) keeps the
# system's ld.
find_program(PELRITH_MOLD ld.mold)
if(PELRITH_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND PELRITH_TESTS)
  set(_pelrith_default_linker mold)
else()
  set(_pelrith_default_linker "")
endif()
set(PELRITH_LINKER "${_pelrith_default_linker}" CACHE STRING "Linker for -fuse-ld (empty: the compiler's default)")
if(PELRITH_LINKER)
  add_link_options(-fuse-ld=${PELRITH_LINKER})
endif()
# Debian 12's mold (1.10) can end the read-only-after-relocation range inside
# the thread-local data's page, and the loader then refuses to start the
# program ("cannot apply additional memory protection after relocation"),
# depending only on where the sections happen to fall. The test trees do
# without that protection rather than fail at random.
if(PELRITH_LINKER STREQUAL "mold")
  add_link_options(LINKER:-z,norelro)
endif()
