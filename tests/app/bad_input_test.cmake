# cmake -DGAME=... -DCONTENT=... -DWORK_DIR=... -P bad_input_test.cmake
# The game given what once made a run crash, never end, or end as if nothing were wrong: each run
# must end by itself with the right exit code, say what was wrong, and leave the saved game as it was.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/folder)
set(data ${WORK_DIR}/data)

macro(check message)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${message}")
  endif()
endmacro()

# run(EXIT_CODE TEXT_IN_OUTPUT args...): the game must end within a minute with that code, saying TEXT.
function(run expected text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CACHE_HOME=${WORK_DIR}/cache ${GAME} --data-dir ${data}
                          --log-level warning ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
  check("skirmish ${ARGN}: ended with '${code}', not ${expected}:\n${out}" code STREQUAL expected)
  string(FIND "${out}" "${text}" at)
  check("skirmish ${ARGN}: does not say '${text}':\n${out}" NOT at EQUAL -1)
endfunction()

# Numbers past what the game can count would have been a run without end.
run(2 "--seconds: from" --headless --seconds 2e17)
run(2 "--dt: from" --headless --dt 1e-50)

# Inputs that are not files: a folder, and a device that reads for ever.
run(2 "is a folder, not a file" --headless --frames 1 --input ${WORK_DIR}/folder)
run(2 "is a folder, not a file" --headless --frames 1 --config ${WORK_DIR}/folder)
run(1 "/dev/zero: cannot open the input script (is not a regular file)" --headless --frames 1 --input /dev/zero)

# Outputs: a folder, the saved game and its companions, a disk that is full.
execute_process(COMMAND ${GAME} prefs set UserGP 34994 --int --data-dir ${data} RESULT_VARIABLE code)
check("prefs set failed" code EQUAL 0)
file(SHA256 ${data}/prefs.db saved)
run(2 "--report ${WORK_DIR}/folder: is a folder, not a file" --headless --frames 1 --report ${WORK_DIR}/folder)
foreach(option --report --record --screenshot)
  foreach(file prefs.db prefs.db-wal prefs.db-shm prefs.db-journal game.lock)
    run(2 "would overwrite the saved game" --headless --frames 1 ${option} ${data}/${file})
  endforeach()
endforeach()
file(SHA256 ${data}/prefs.db after)
check("a refused run changed the saved game" saved STREQUAL after)
foreach(file prefs.db-wal prefs.db-shm prefs.db-journal)
  check("a refused run wrote ${file}" NOT EXISTS ${data}/${file})
endforeach()
run(1 "cannot write the report to /dev/full" --headless --scene 运输船 --frames 1 --report /dev/full)

# A store asking for a thousand bots a side gets the lobby's most, seven, and the run goes on.
foreach(record GRNumber BLNumber)
  execute_process(COMMAND ${GAME} prefs set ${record} 1000 --int --data-dir ${data} RESULT_VARIABLE code)
  check("prefs set ${record} failed" code EQUAL 0)
endforeach()
run(0 "GRNumber 1000 is not a number of bots the lobby offers" --headless --scene 运输船 --seconds 2
    --report ${WORK_DIR}/bots.json)
file(READ ${WORK_DIR}/bots.json report)
string(JSON soldiers LENGTH "${report}" match soldiers)
check("a match of 7 bots a side and the user has 15 soldiers, not ${soldiers}" soldiers EQUAL 15)

# A map that cannot be read ends the run with its file named, never "ok" with an empty scene.
file(COPY ${CONTENT}/ DESTINATION ${WORK_DIR}/content)
file(WRITE ${WORK_DIR}/content/maps/运输船.json "{ \"format\": 1, \"geometry\": [")
execute_process(COMMAND ${CMAKE_COMMAND} -E env SKIRMISH_CONTENT_DIR=${WORK_DIR}/content XDG_CACHE_HOME=${WORK_DIR}/cache
                        ${GAME} --data-dir ${data} --headless --scene 运输船 --seconds 1 --report ${WORK_DIR}/map.json
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
check("a broken map ended the run with '${code}', not 1:\n${out}" code EQUAL 1)
file(READ ${WORK_DIR}/map.json report)
string(JSON ok GET "${report}" ok)
string(JSON error GET "${report}" error)
check("a broken map's report says ok:\n${report}" NOT ok)
string(FIND "${error}" "maps/运输船.json" at)
check("the report does not name the map file:\n${report}" NOT at EQUAL -1)

file(REMOVE_RECURSE ${WORK_DIR})
