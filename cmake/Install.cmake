# What `cmake --install` puts under the prefix: the game and the server in bin/, the content in
# share/skirmish/content (the game looks for it there, relative to its executable), a desktop
# entry and its icon. `game` builds only what the installed game needs.
include(GNUInstallDirs)

add_custom_target(game)
add_dependencies(game skirmish skirmish-server skirmish_bundles)

set(SKIRMISH_CONTENT_DESTINATION ${CMAKE_INSTALL_DATADIR}/skirmish/content)

install(TARGETS skirmish skirmish-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${SKIRMISH_CONTENT_DESTINATION}
        PATTERN "CMakeLists.txt" EXCLUDE
        PATTERN "README.md" EXCLUDE
        PATTERN "*.cpp" EXCLUDE
        PATTERN "*.h" EXCLUDE
        PATTERN "art" EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/content/maps/Transportship_ren.rz
        DESTINATION ${SKIRMISH_CONTENT_DESTINATION}/maps)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/desktop/skirmish.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/desktop/skirmish.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
