# What `cmake --install` adds for a host of the two controls: the control
# modules with the libraries they load (control framework, scanner and
# photo-disc sources, the Qt display backend where it is built) beside
# libPelrith.so, plat-regsvr to register them, and the headers a host
# includes: Mirrask.h, Ondavel.h and the automation headers under them.
# Every library finds its neighbours through $ORIGIN; plat-regsvr finds them
# in ../lib.
set(_control_libraries Mirrask Ondavel plat_ctl Hobrint Seftrel)
if(TARGET plat_qt)
  list(APPEND _control_libraries plat_qt)
endif()
set_target_properties(${_control_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(plat-regsvr PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
install(TARGETS ${_control_libraries} LIBRARY DESTINATION lib)
install(TARGETS plat-regsvr RUNTIME DESTINATION bin)

install(FILES
  ${PROJECT_SOURCE_DIR}/controls/acquire/include/Mirrask.h
  ${PROJECT_SOURCE_DIR}/controls/edit/include/Ondavel.h
  DESTINATION include)
install(FILES
  ${PROJECT_SOURCE_DIR}/platform/include/plat/types.h
  ${PROJECT_SOURCE_DIR}/platform/include/plat/modules.h
  DESTINATION include/plat)
install(FILES ${PROJECT_SOURCE_DIR}/platform/include/plat/acquire/acquire_constants.h
  DESTINATION include/plat/acquire)
foreach(_header com connection dispatch errors guid registration typelib unknown variant)
  install(FILES ${PROJECT_SOURCE_DIR}/platform/include/plat/oleaut/${_header}.h DESTINATION include/plat/oleaut)
endforeach()
