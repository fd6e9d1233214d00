# What `cmake --install` adds for the scanning program: the program in bin/
# beside its user's guide, finding its libraries in ../lib; every library it
# loads in lib/, each finding the others beside it; and SANE's test device
# configuration in share/quorvel_k/sane/ for a machine without a scanner
# (pages of the device's colour pattern). The library and libplat.so come
# from the library's own install rules; the control modules, their framework,
# the scanner sources and the display backend from the controls' rules.
set(_quorvel_libraries plat_forms zlk components)
set_target_properties(${_quorvel_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${_quorvel_libraries} LIBRARY DESTINATION lib)
install(TARGETS quorvel_k RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/app/Readme.txt DESTINATION bin)

set(_sane_source ${PROJECT_SOURCE_DIR}/platform/acquire/tests/sane)
set(_sane_installed ${PROJECT_BINARY_DIR}/quorvel_k_sane)
file(READ ${_sane_source}/test.conf _test_conf)
file(WRITE ${_sane_installed}/test.conf "${_test_conf}test-picture \"Color pattern\"\n")
install(FILES ${_sane_source}/dll.conf ${_sane_installed}/test.conf DESTINATION share/quorvel_k/sane)
