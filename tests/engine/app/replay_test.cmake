# cmake -DGAME=... -DWORK_DIR=... -P replay_test.cmake
# A windowed match on the wall clock, recorded, then played back in a window and headless: the
# three runs must end in the same report.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/drive.txt "at 0.3s key down Escape
at 0.4s key up Escape
at 0.6s key down W
at 0.8s mouse move 40 -5
at 1.2s key down D
at 1.5s mouse down left
at 1.9s mouse up left
at 2.2s key up D
at 2.5s key down Space
at 2.6s key up Space
at 3.0s key up W
")

macro(check message)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${message}")
  endif()
endmacro()

# Each run starts from a fresh saved game, as the recorded one did.
function(run_game name)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CACHE_HOME=${WORK_DIR}/cache
                          ${GAME} --scene 运输船 --data-dir ${WORK_DIR}/${name}-data --report ${WORK_DIR}/${name}.json
                          --log-level warning ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check("the ${name} run failed:\n${out}" code EQUAL 0)
  file(READ ${WORK_DIR}/${name}.json report)
  set(${name}_report "${report}" PARENT_SCOPE)
endfunction()

run_game(recorded --seconds 3.5 --input ${WORK_DIR}/drive.txt --record ${WORK_DIR}/run.txt)
file(STRINGS ${WORK_DIR}/run.txt lengths REGEX " lasts ")
list(REMOVE_DUPLICATES lengths)
list(LENGTH lengths distinct)
check("the window did not follow the wall clock (one frame length only)" distinct GREATER 1)
string(JSON ok GET "${recorded_report}" ok)
check("the recorded run's report says it failed:\n${recorded_report}" ok)

run_game(windowed --input ${WORK_DIR}/run.txt)
check("the windowed replay ended elsewhere:\n${recorded_report}\n---\n${windowed_report}"
      recorded_report STREQUAL windowed_report)
run_game(headless --headless --input ${WORK_DIR}/run.txt)
check("the headless replay ended elsewhere:\n${recorded_report}\n---\n${headless_report}"
      recorded_report STREQUAL headless_report)
file(REMOVE_RECURSE ${WORK_DIR})
