# The linker: gold for g++ trees with tests. It links the suite's libraries
# and its hundred test programs, debug line tables included, in about three
# fifths of the time the system's ld takes, and it comes with binutils.
# mold was faster still, but Debian 12's (1.10) can end the read-only-after-
# relocation range inside the thread-local data's page (the loader then
# refuses to start the program), and with that range turned off it looped
# without end on some test programs: a test command that never ends.
# The clang trees (sanitize, fuzz) keep ld: there the resolvers of the
# library's target_clones functions carry coverage calls through the PLT, and
# mold and lld place their IRELATIVE relocations where the loader runs them
# before the PLT is relocated (a crash while libPelrith.so loads).
# PELRITH_LINKER names another linker for -fuse-ld, or is empty for the
# compiler's own choice.
# What is shipped (the release and bench trees, built without tests) keeps the
# system's ld.
find_program(PELRITH_GOLD ld.gold)
if(PELRITH_GOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND PELRITH_TESTS)
  set(_pelrith_default_linker gold)
else()
  set(_pelrith_default_linker "")
endif()
set(PELRITH_LINKER "${_pelrith_default_linker}" CACHE STRING "Linker for -fuse-ld (empty: the compiler's default)")
if(PELRITH_LINKER)
  add_link_options(-fuse-ld=${PELRITH_LINKER})
endif()
