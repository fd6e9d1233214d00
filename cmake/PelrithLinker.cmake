# The linker: mold where it is installed (scripts/setup.sh installs it). It
# links the suite's libraries and its hundred test programs, debug line tables
# and sanitizer runtimes included, in a fraction of the time the system's ld
# takes. PELRITH_LINKER names another one for -fuse-ld (lld, gold), or is
# empty for the compiler's own choice.
find_program(PELRITH_MOLD ld.mold)
if(PELRITH_MOLD)
  set(_pelrith_default_linker mold)
else()
  set(_pelrith_default_linker "")
endif()
set(PELRITH_LINKER "${_pelrith_default_linker}" CACHE STRING "Linker for -fuse-ld (empty: the compiler's default)")
if(PELRITH_LINKER)
  add_link_options(-fuse-ld=${PELRITH_LINKER})
endif()
