# Writes the installation medium for tobiraki2 (cmake -P):
#   MEDIUM/tobiraki2                     the setup program, when built
#   MEDIUM/Saifuna2/Shortcut.ini         CP932, CR LF, the licence after [lisence]
#   MEDIUM/Saifuna2/Program/bin/saifuna2
#   MEDIUM/Saifuna2/Program/share/saifuna2/...   the shipped resources
#   MEDIUM/Saifuna2/Program/licence.txt
# The program finds its resources at ../share/saifuna2 beside itself, so the
# installed folder works as it is. Variables: MEDIUM PROGRAM SHARE SETUP_PROGRAM
# SHORTCUT_IN LICENCE ICONV, and STRIP (optional).
foreach(var MEDIUM PROGRAM SHARE SHORTCUT_IN LICENCE ICONV)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "make_medium: ${var} is not given")
  endif()
endforeach()

set(product ${MEDIUM}/Saifuna2)
# A medium is written whole each time: nothing of an older build stays on it.
file(REMOVE_RECURSE ${MEDIUM})
file(MAKE_DIRECTORY ${product}/Program/bin ${product}/Program/share)
file(COPY ${PROGRAM} DESTINATION ${product}/Program/bin)
file(COPY ${SHARE} DESTINATION ${product}/Program/share)
file(COPY ${LICENCE} DESTINATION ${product}/Program)
set(programs ${product}/Program/bin/saifuna2)
if(SETUP_PROGRAM)
  file(COPY ${SETUP_PROGRAM} DESTINATION ${MEDIUM})
  list(APPEND programs ${MEDIUM}/tobiraki2)
endif()
# The build keeps debugging symbols; a medium is carried on a stick.
if(STRIP)
  foreach(program IN LISTS programs)
    execute_process(COMMAND ${STRIP} ${program} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "make_medium: ${program} cannot be stripped")
    endif()
  endforeach()
endif()

# The agreement is read from after [lisence] to the end of the file.
file(READ ${SHORTCUT_IN} ini)
file(READ ${LICENCE} licence)
string(APPEND ini "[lisence]\n${licence}[END]\n")
string(REPLACE "\r\n" "\n" ini "${ini}")
string(REPLACE "\n" "\r\n" ini "${ini}")
file(WRITE ${MEDIUM}/Shortcut.utf8 "${ini}")
execute_process(COMMAND ${ICONV} -f UTF-8 -t CP932 ${MEDIUM}/Shortcut.utf8 -o ${product}/Shortcut.ini
                RESULT_VARIABLE status)
file(REMOVE ${MEDIUM}/Shortcut.utf8)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_medium: Shortcut.ini cannot be written in CP932")
endif()
