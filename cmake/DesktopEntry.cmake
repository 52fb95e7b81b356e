# Run at install time, when the prefix is known (cmake --install --prefix may name another than
# the one configured): writes the desktop entry, whose Exec line names the installed player and
# the installed sample game. Given: QM_TEMPLATE, QM_BINDIR, QM_GAMEDIR, QM_APPLICATIONSDIR, the
# last three relative to the prefix unless absolute.
foreach(dir QM_BINDIR QM_GAMEDIR QM_APPLICATIONSDIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()

# A path as one quoted word of an Exec line: the quoting rules of the line, then the escapes of
# a desktop entry's string value.
function(qm_exec_word path out)
  string(REPLACE "\\" "\\\\\\\\" word "${path}")
  foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\\\${special}" word "${word}")
  endforeach()
  string(REPLACE "%" "%%" word "${word}")
  set(${out} "\"${word}\"" PARENT_SCOPE)
endfunction()

qm_exec_word("${QM_BINDIR}/quillmark" player)
qm_exec_word("${QM_GAMEDIR}" game)
# A normal start in a window: the logos, then the title.
set(QM_EXEC "${player} --game ${game} \"\" \"\" Window")
set(entry "$ENV{DESTDIR}${QM_APPLICATIONSDIR}/quillmark.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${QM_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
