# One end-to-end run of the real program:
#   SETUP   fixture commands before the run, separated by "+" (each a list of
#           arguments of FIXTURE separated by ",")
#   PROGRAM saifuna2 --script SCRIPT, with a fresh data root, today TODAY
#   EXPECTED the transcript, compared byte for byte (the data root written as HOME)
#   NAME.2.script, NAME.3.script beside SCRIPT, when present: later starts of the
#           program on the same data root, each compared with its NAME.K.expected
#   NAME.opened beside SCRIPT, when present: the runs find a stand-in for the
#           desktop's opener (xdg-open) first on PATH, which notes each file it is
#           asked to open ("file PATH" or "folder PATH"); the notes, with the
#           data root written as HOME, must
#           equal NAME.opened
#   NAME.data beside SCRIPT, when present: what the cash book 家計 holds after
#           the last run (saifuna2_fixture dump), compared byte for byte
#   NAME.catalogue beside SCRIPT, when present: the items and groups of 家計
#           after the last run (saifuna2_fixture catalogue), compared byte for byte
#   CHECK   fixture commands after the run, as SETUP
#   SERVER  http: online/tests/servers.py (SERVERS_PY, run by PYTHON) serves
#           WORK/home/site on 127.0.0.1 during the setup, the runs and the check,
#           its port in WORK/home/site.port; smtp: its mail server writes what it
#           receives into WORK/home/mail, its port in WORK/home/smtp.port. The
#           server ends with the run (or after 300 s at most).
#   UNTOUCHED when ON, every file under the data root's dat folder and Haset.ini
#           must be byte for byte what they were before the run
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{SAIFUNA2_HOME} ${WORK}/home)
set(ENV{SAIFUNA2_TODAY} ${TODAY})
# Backups made by the run (also the automatic one at closing) are stamped 10:00 of that day.
set(ENV{SAIFUNA2_NOW} ${TODAY}1000)
# The documents folder (where earlier-generation exports are looked for) is the run's own.
file(MAKE_DIRECTORY ${WORK}/documents)
set(ENV{XDG_DOCUMENTS_DIR} ${WORK}/documents)
set(ENV{LANG} C.UTF-8)
unset(ENV{SAIFUNA2_SPEECH})

function(run_fixture commands)
  string(REPLACE "+" ";" list "${commands}")
  foreach(command IN LISTS list)
    string(REPLACE "," ";" args "${command}")
    execute_process(COMMAND ${FIXTURE} ${args} RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "fixture command '${command}' failed (${rc}): ${err}")
    endif()
  endforeach()
endfunction()

function(data_digest out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${WORK}/home/dat/* ${WORK}/home/Haset.ini)
  list(SORT files)
  set(digest "")
  foreach(f IN LISTS files)
    file(SHA256 ${f} h)
    string(APPEND digest "${f} ${h}\n")
  endforeach()
  set(${out} "${digest}" PARENT_SCOPE)
endfunction()

function(stop_server)
  if(SERVER)
    # The server's command line names this run's folder: nothing else matches.
    execute_process(COMMAND pkill -f "servers.py ${SERVER} ${WORK}/home/" OUTPUT_QUIET ERROR_QUIET)
  endif()
endfunction()
if(SERVER)
  stop_server()  # one a failed earlier run of this script left
  if(SERVER STREQUAL "http")
    set(served ${WORK}/home/site)
    set(portfile ${WORK}/home/site.port)
  else()
    set(served ${WORK}/home/mail)
    set(portfile ${WORK}/home/smtp.port)
  endif()
  file(MAKE_DIRECTORY ${served})
  # In the background, bounded in time: a failed run cannot leave it behind for long.
  execute_process(COMMAND sh -c "timeout 300 '${PYTHON}' '${SERVERS_PY}' ${SERVER} '${served}' '${portfile}' >/dev/null 2>&1 &")
  foreach(i RANGE 100)
    if(EXISTS ${portfile})
      break()
    endif()
    execute_process(COMMAND sleep 0.1)
  endforeach()
  if(NOT EXISTS ${portfile})
    message(FATAL_ERROR "the local ${SERVER} server did not start")
  endif()
endif()

if(SETUP)
  run_fixture("${SETUP}")
endif()
data_digest(before)
function(play script expected transcript)
  execute_process(COMMAND ${PROGRAM} --script ${script} --transcript ${transcript}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "scripted run of ${script} failed (${rc}): ${err}")
  endif()
  file(READ ${transcript} got)
  # A chooser says the folder it shows: the data root is written as HOME.
  string(REPLACE "${WORK}/home" "HOME" got "${got}")
  # The local mail server's port changes from run to run: written as PORT.
  if(EXISTS ${WORK}/home/smtp.port)
    file(READ ${WORK}/home/smtp.port port)
    string(REPLACE "${port}" "PORT" got "${got}")
  endif()
  file(READ ${expected} want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "the transcript differs from ${expected}:\n--- got\n${got}--- want\n${want}")
  endif()
endfunction()

string(REGEX REPLACE "\\.script$" "" base ${SCRIPT})
if(EXISTS ${base}.opened)
  file(MAKE_DIRECTORY ${WORK}/bin)
  file(WRITE ${WORK}/bin/xdg-open "#!/bin/sh\nfor f in \"$@\"; do [ -f \"$f\" ] && printf 'file %s\\n' \"$f\" >> '${WORK}/opened.txt'; [ -d \"$f\" ] && printf 'folder %s\\n' \"$f\" >> '${WORK}/opened.txt'; done; exit 0\n")
  file(CHMOD ${WORK}/bin/xdg-open PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{PATH} "${WORK}/bin:$ENV{PATH}")
endif()
play(${SCRIPT} ${EXPECTED} ${WORK}/transcript.txt)
foreach(k 2 3)
  if(EXISTS ${base}.${k}.script)
    play(${base}.${k}.script ${base}.${k}.expected ${WORK}/transcript.${k}.txt)
  endif()
endforeach()
if(EXISTS ${base}.opened)
  set(got "")
  if(EXISTS ${WORK}/opened.txt)
    file(READ ${WORK}/opened.txt got)
    string(REPLACE "${WORK}/home" "HOME" got "${got}")
  # The local mail server's port changes from run to run: written as PORT.
  if(EXISTS ${WORK}/home/smtp.port)
    file(READ ${WORK}/home/smtp.port port)
    string(REPLACE "${port}" "PORT" got "${got}")
  endif()
  endif()
  file(READ ${base}.opened want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "the opened files differ from ${base}.opened:\n--- got\n${got}--- want\n${want}")
  endif()
endif()
# What a fixture command writes about the cash book 家計 after the runs, compared
# with the file beside the script: compare_fixture(COMMAND EXTENSION WHAT).
function(compare_fixture command extension what)
  if(NOT EXISTS ${base}.${extension})
    return()
  endif()
  execute_process(COMMAND ${FIXTURE} ${command} 家計 ${WORK}/${extension}.txt RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "reading ${what} failed (${rc}): ${err}")
  endif()
  file(READ ${WORK}/${extension}.txt got)
  file(READ ${base}.${extension} want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${what} differ from ${base}.${extension}:\n--- got\n${got}--- want\n${want}")
  endif()
endfunction()
compare_fixture(dump data "the cash book's entries, memos and password")
compare_fixture(catalogue catalogue "the items and groups")
if(UNTOUCHED)
  data_digest(after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "the data changed:\n--- before\n${before}--- after\n${after}")
  endif()
endif()
if(CHECK)
  run_fixture("${CHECK}")
endif()
stop_server()
