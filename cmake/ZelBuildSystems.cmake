# Files for projects that do not use CMake: a pkg-config file
# (zelcompletion6.pc) and a qmake module (QT += zelcompletion). Both find the
# installation from their own location, so that they stay right for any
# prefix given at install time (cmake --install --prefix) and for a moved
# installation.

set(ZELCOMPLETION_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig" CACHE STRING
    "Where zelcompletion6.pc is installed, relative to the prefix")
set(ZELCOMPLETION_QMAKE_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/qt6/mkspecs/modules" CACHE STRING
    "Where the qmake module file qt_lib_zelcompletion.pri is installed, relative to the prefix")

# zel_path_from(<out> <from> <to> <self>): how a file installed in the folder
# <from> names the folder <to>. Both relative: a path from <self> (the
# file's own folder in the format's syntax); otherwise the absolute <to>.
function(zel_path_from out from to self)
    if(IS_ABSOLUTE "${from}" OR IS_ABSOLUTE "${to}")
        if(IS_ABSOLUTE "${to}")
            set(${out} "${to}" PARENT_SCOPE)
        else()
            set(${out} "${CMAKE_INSTALL_PREFIX}/${to}" PARENT_SCOPE)
        endif()
        return()
    endif()
    file(RELATIVE_PATH rel "/prefix/${from}" "/prefix/${to}")
    string(REGEX REPLACE "/$" "" rel "${rel}")
    if(rel STREQUAL "")
        set(${out} "${self}" PARENT_SCOPE)
    else()
        set(${out} "${self}/${rel}" PARENT_SCOPE)
    endif()
endfunction()

zel_path_from(ZEL_PC_PREFIX "${ZELCOMPLETION_PKGCONFIG_DIR}" "" "\${pcfiledir}")
if(IS_ABSOLUTE "${ZELCOMPLETION_PKGCONFIG_DIR}")
    set(ZEL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
        set(ZEL_PC_${kind} "${CMAKE_INSTALL_${kind}}")
    else()
        set(ZEL_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
    endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/zelcompletion6.pc.in
    ${PROJECT_BINARY_DIR}/zelcompletion6.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zelcompletion6.pc DESTINATION ${ZELCOMPLETION_PKGCONFIG_DIR})

zel_path_from(ZEL_PRI_LIBDIR "${ZELCOMPLETION_QMAKE_MODULE_DIR}" "${CMAKE_INSTALL_LIBDIR}" "$$PWD")
zel_path_from(ZEL_PRI_INCLUDEDIR "${ZELCOMPLETION_QMAKE_MODULE_DIR}"
    "${CMAKE_INSTALL_INCLUDEDIR}/${ZEL_NAME}" "$$PWD")
configure_file(${PROJECT_SOURCE_DIR}/cmake/qt_lib_zelcompletion.pri.in
    ${PROJECT_BINARY_DIR}/qt_lib_zelcompletion.pri @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qt_lib_zelcompletion.pri DESTINATION ${ZELCOMPLETION_QMAKE_MODULE_DIR})
