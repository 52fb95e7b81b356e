# cmake --install: the player's own files where a distribution expects them. The sound library
# is the player's alone, so it goes to a private folder that the player finds from its own
# place; the installed tree works wherever it is moved.
set(QM_INSTALL_LIBRARYDIR ${CMAKE_INSTALL_LIBDIR}/quillmark)
set(QM_INSTALL_GAMEDIR ${CMAKE_INSTALL_DATADIR}/quillmark/sample-game)

file(RELATIVE_PATH library_from_player ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/quillmark)
# The built player carries the same path (it finds the library beside itself before it): a
# build path padded for the install's would hold empty entries, which mean the current folder.
set_target_properties(quillmark PROPERTIES INSTALL_RPATH "$ORIGIN/${library_from_player}"
                                           BUILD_WITH_INSTALL_RPATH ON)
# The older tag: the loader reads the program's own RPATH for a library opened at run time from
# any code, also through a sanitizer's dlopen, which RUNPATH leaves to the caller's library.
target_link_options(quillmark PRIVATE "LINKER:--disable-new-dtags")
install(TARGETS quillmark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS sonrel LIBRARY DESTINATION ${QM_INSTALL_LIBRARYDIR})

# The sample game as the build wrote it, without the saves of anyone who played it there.
install(DIRECTORY ${QM_SAMPLE_GAME}/ DESTINATION ${QM_INSTALL_GAMEDIR} PATTERN "Save*" EXCLUDE)

# The icon, drawn by MakeLogos beside the logos.
install(FILES ${PROJECT_SOURCE_DIR}/resources/quillmark.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(CODE "set(QM_TEMPLATE \"${PROJECT_SOURCE_DIR}/app/quillmark.desktop.in\")
  set(QM_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(QM_GAMEDIR \"${QM_INSTALL_GAMEDIR}\")
  set(QM_APPLICATIONSDIR \"${CMAKE_INSTALL_DATADIR}/applications\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake)
