# The linker: the system's ld for every tree, as for what is shipped.
# Faster linkers were tried on the test trees and each made them differ from
# the shipped library or fail:
# - Debian 12's mold (1.10) can end the read-only-after-relocation range
#   inside the thread-local data's page (the loader then refuses to start the
#   program), and with that range turned off it looped without end on some
#   test programs;
# - gold leaves a unique symbol (an inline thread-local variable) exported
#   that the version script makes local, so the library's export checks fail;
# - in the clang trees the resolvers of the library's target_clones functions
#   carry coverage calls through the PLT, and mold and lld place their
#   IRELATIVE relocations where the loader runs them before the PLT is
#   relocated (a crash while libPelrith.so loads).
# PELRITH_LINKER names another linker for -fuse-ld for a developer's tree.
set(PELRITH_LINKER "" CACHE STRING "Linker for -fuse-ld (empty: the compiler's default)")
if(PELRITH_LINKER)
  add_link_options(-fuse-ld=${PELRITH_LINKER})
endif()

# The test programs and fuzz targets are not shipped: the test presets link
# them with PELRITH_TEST_LINKER (lld), in about half the time of ld; the
# libraries and programs they test keep the system's ld.
set(PELRITH_TEST_LINKER "" CACHE STRING "Linker for -fuse-ld of the test programs and fuzz targets (empty: as the rest)")

# pelrith_test_linker(<target>): the target is a test program or fuzz target.
function(pelrith_test_linker target)
  if(PELRITH_TEST_LINKER)
    target_link_options(${target} PRIVATE -fuse-ld=${PELRITH_TEST_LINKER})
  endif()
endfunction()
