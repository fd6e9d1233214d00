# Compiling less: every target of the suite compiles its C and C++ sources
# in batches (a unity build). CMake writes one file per batch that includes
# the batch's sources and compiles that one file, so the headers they share
# are read, and their templates and inline functions compiled, once per batch
# instead of once per source. A batch holds sources of one folder of one
# target only (a test program shared by the tests of several folders holds
# them all in one batch): all of them, or at most PELRITH_UNITY_BATCH in the
# order the target lists them (a developer who edits one file of a large folder may set
# 8; one batch per folder costs the least CPU time in all: the platform's forms,
# kernel and the edit control's folders take half of what they take in
# batches of 8). Adding a source changes the batch of its own folder and no
# other. Targets and sources added later join without any further step.
#
# What a source file must do to live in a batch with its neighbours:
# - Names it keeps to itself (anonymous namespace, static) are not also used
#   by another source of the same folder and target: name them for what they
#   are ("kRankValues", not "kValues"), or put a constant two sources share
#   into a header of the folder. A test file may instead keep its helpers and
#   cases in a namespace named for the file (<file>_cases): no neighbour's
#   call reaches them, though its own calls of names it does not define still
#   meet those its neighbours keep.
# - A macro it defines is #undef'd at its end; it includes what it uses
#   rather than counting on a source before it.
# - `using namespace` only inside a namespace or a function, never at file
#   scope, where it would reach the sources after it.
# - In a test program shared by several tests, its test suites are named
#   apart from the other files' (GoogleTest refuses one suite name on two
#   fixtures, even in two namespaces).
# - In a static library a batch is one object, linked whole into every
#   program that needs any of its sources: a source that changes a program by
#   being linked in (sanitizer options, an object built at start-up, a
#   replaced allocator) compiles alone.
# A source that cannot yet is named in pelrith_compile_alone() beside its
# target, with what it shares.
option(PELRITH_UNITY "Compile each target's sources in batches (unity build)" ON)
set(PELRITH_UNITY_BATCH 0 CACHE STRING "Most sources of one folder in one unity batch (0: the whole folder)")
set(CMAKE_UNITY_BUILD ${PELRITH_UNITY})
if(PELRITH_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every source is an included file, and g++ warns of a class in
  # an included file that holds a type of an anonymous namespace, as it would
  # of one in a header.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# pelrith_compile_alone(<target> <files...>): these sources of the target,
# relative to the current folder, are compiled on their own, outside any batch.
function(pelrith_compile_alone target)
  if(NOT TARGET ${target})
    return()
  endif()
  foreach(_file IN LISTS ARGN)
    get_filename_component(_path "${_file}" ABSOLUTE)
    set_source_files_properties("${_path}" TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# Puts every source of a unity-built target into the batch of its folder.
function(_pelrith_unity_batches target)
  get_target_property(_type ${target} TYPE)
  get_target_property(_unity ${target} UNITY_BUILD)
  if(NOT _unity OR _type STREQUAL "INTERFACE_LIBRARY" OR _type STREQUAL "UTILITY")
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  # A test program shared by the tests of several folders (pelrith_add_test
  # PROGRAM) compiles all of them in one batch.
  get_target_property(_shared_program ${target} PELRITH_TEST_CODE_KIND)
  set(_folders "")
  foreach(_source IN LISTS _sources)
    if(_source MATCHES "^\\$<" OR NOT _source MATCHES "\\.(c|cc|cpp|cxx)$")
      continue()
    endif()
    get_filename_component(_path "${_source}" ABSOLUTE BASE_DIR "${_source_dir}")
    get_source_file_property(_alone "${_path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(_alone)
      continue()
    endif()
    if(_shared_program)
      set(_folder tests)
    else()
      get_filename_component(_folder "${_path}" DIRECTORY)
      file(RELATIVE_PATH _folder "${PROJECT_SOURCE_DIR}" "${_folder}")
      string(MAKE_C_IDENTIFIER "${_folder}" _folder)
    endif()
    if(NOT DEFINED _count_${_folder})
      set(_count_${_folder} 0)
    endif()
    if(PELRITH_UNITY_BATCH GREATER 0)
      math(EXPR _chunk "${_count_${_folder}} / ${PELRITH_UNITY_BATCH}")
    else()
      set(_chunk 0)
    endif()
    math(EXPR _count_${_folder} "${_count_${_folder}} + 1")
    set_source_files_properties("${_path}" TARGET_DIRECTORY ${target}
      PROPERTIES UNITY_GROUP "${_folder}_${_chunk}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

function(_pelrith_unity_folder dir)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    _pelrith_unity_batches(${_target})
  endforeach()
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    _pelrith_unity_folder("${_subdir}")
  endforeach()
endfunction()

# Once every folder has added its targets and sources.
if(PELRITH_UNITY)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _pelrith_unity_folder "${PROJECT_SOURCE_DIR}")
endif()
