# Runs PROGRAM --script SCRIPT with a fresh data root (the program makes its
# fixture cash book), today 20110405, and compares the transcript with EXPECTED.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/share)
set(ENV{SAIFUNA2_HOME} ${WORK}/home)
set(ENV{SAIFUNA2_SHARE} ${WORK}/share)
set(ENV{SAIFUNA2_TODAY} 20110405)
set(ENV{LANG} C.UTF-8)
unset(ENV{SAIFUNA2_SPEECH})
execute_process(COMMAND ${PROGRAM} --script ${SCRIPT} --transcript ${WORK}/transcript.txt
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scripted run failed (${rc}): ${err}")
endif()
file(READ ${WORK}/transcript.txt got)
file(READ ${EXPECTED} want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "the transcript differs from ${EXPECTED}:\n--- got\n${got}--- want\n${want}")
endif()
