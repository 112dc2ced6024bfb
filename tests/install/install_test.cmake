# cmake -DBUILD_DIR=... -DWORK_DIR=... -P install_test.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(staged ${WORK_DIR}/staged)
set(prefix ${WORK_DIR}/moved)

# check(MESSAGE CONDITION...): stops with MESSAGE unless the condition holds.
macro(check message)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${message}")
  endif()
endmacro()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${staged}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
check("cmake --install failed:\n${out}" code EQUAL 0)
# Installed somewhere, then moved: nothing may point back at the build or the first prefix.
file(RENAME ${staged} ${prefix})

foreach(file bin/skirmish bin/skirmish-server share/skirmish/content/settings.toml
             share/skirmish/content/maps/运输船.json share/skirmish/content/maps/Transportship_ren.rz
             share/applications/skirmish.desktop share/icons/hicolor/scalable/apps/skirmish.svg)
  check("not installed: ${file}" EXISTS ${prefix}/${file})
endforeach()
file(READ ${prefix}/share/applications/skirmish.desktop desktop)
check("desktop entry:\n${desktop}" desktop MATCHES "Exec=skirmish " AND desktop MATCHES "Icon=skirmish")

# A match from the installed files alone: no content folder from the environment, data and cache
# in the work folder.
function(run_game name)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SKIRMISH_CONTENT_DIR XDG_CACHE_HOME=${WORK_DIR}/cache
                          ${prefix}/bin/skirmish --headless --data-dir ${WORK_DIR}/data --log-level debug
                          --report ${WORK_DIR}/${name}.json ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check("the installed game failed (${ARGN}):\n${out}" code EQUAL 0)
  string(FIND "${out}" "content: ${prefix}/share/skirmish/content" at)
  check("the installed game did not use its own content:\n${out}" NOT at EQUAL -1)
  file(READ ${WORK_DIR}/${name}.json report)
  string(JSON ok GET "${report}" ok)
  check("the run's report says it failed:\n${report}" ok)
  set(log "${out}" PARENT_SCOPE)
endfunction()

run_game(match --scene 运输船 --seconds 3 --seed 5)
check("no navigation cache in the cache folder" EXISTS ${WORK_DIR}/cache/skirmish/navmesh)
run_game(bundle --scene BundleTest --seconds 6)
string(FIND "${log}" "bundle: opened ${prefix}/share/skirmish/content/maps/Transportship_ren.rz" at)
check("the packed map did not come from the prefix:\n${log}" NOT at EQUAL -1)

execute_process(COMMAND ${prefix}/bin/skirmish-server --help RESULT_VARIABLE code OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
check("the installed server does not start:\n${out}" code EQUAL 0)
file(REMOVE_RECURSE ${WORK_DIR})
