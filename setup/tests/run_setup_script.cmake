# One end-to-end run of the setup program from a hand-made medium:
#   WORK/medium   written by FIXTURE medium, with TOBIRAKI2 copied beside its
#                 products (the program lists the folders beside itself)
#   INSTALLED     when ON, an earlier installation in the standard folder
#                 (FIXTURE installed)
#   the run       WORK/medium/tobiraki2 --script SCRIPT, with the home WORK/home
#                 (desktop, applications menu, standard folder all below it) and
#                 the data root WORK/data
#   EXPECTED      the transcript, compared byte for byte (WORK written as WORK)
#   NAME.files beside SCRIPT: every file the run left outside the medium and the
#                 data root, "path<TAB>content" (line breaks as \n), sorted;
#                 compared again for up to 5 s, as a product's own setup program
#                 is started and left to run
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/data)
set(ENV{HOME} ${WORK}/home)
set(ENV{XDG_DATA_HOME} ${WORK}/home/.local/share)
set(ENV{XDG_CONFIG_HOME} ${WORK}/home/.config)
set(ENV{XDG_DESKTOP_DIR} ${WORK}/home/Desktop)
set(ENV{SAIFUNA2_HOME} ${WORK}/data)
set(ENV{LANG} C.UTF-8)
unset(ENV{SAIFUNA2_SPEECH})

function(fixture)
  execute_process(COMMAND ${FIXTURE} ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fixture ${ARGN} failed (${rc}): ${err}")
  endif()
endfunction()
fixture(medium ${WORK}/medium)
file(COPY ${TOBIRAKI2} DESTINATION ${WORK}/medium)
if(INSTALLED)
  fixture(installed ${WORK}/home/.local/opt/Saifuna2)
endif()

execute_process(COMMAND ${WORK}/medium/tobiraki2 --script ${SCRIPT} --transcript ${WORK}/transcript.txt
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scripted run of ${SCRIPT} failed (${rc}): ${err}")
endif()
file(READ ${WORK}/transcript.txt got)
string(REPLACE "${WORK}" "WORK" got "${got}")
file(READ ${EXPECTED} want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "the transcript differs from ${EXPECTED}:\n--- got\n${got}--- want\n${want}")
endif()

string(REGEX REPLACE "\\.script$" ".files" listed ${SCRIPT})
if(NOT EXISTS ${listed})
  return()
endif()
file(READ ${listed} want)
foreach(attempt RANGE 50)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${WORK} ${WORK}/*)
  list(FILTER files EXCLUDE REGEX "^(medium|data)/|^(transcript|files)\\.txt$")
  list(SORT files)
  set(got "")
  foreach(f IN LISTS files)
    file(READ ${WORK}/${f} content)
    string(REPLACE "${WORK}" "WORK" content "${content}")
    string(REPLACE "\n" "\\n" content "${content}")
    string(APPEND got "${f}\t${content}\n")
  endforeach()
  if(got STREQUAL want)
    return()
  endif()
  execute_process(COMMAND sleep 0.1)
endforeach()
file(WRITE ${WORK}/files.txt "${got}")
message(FATAL_ERROR "the files differ from ${listed}:\n--- got\n${got}--- want\n${want}")
