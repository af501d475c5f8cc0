# What `cmake --install` puts under the prefix. Everything but the programs is written into
# ${CMAKE_BINARY_DIR}/share first, so that a test can compare the installed tree with it.
include(GNUInstallDirs)

set(VARNEL_SHARE ${CMAKE_BINARY_DIR}/share)
set(VARNEL_VERSION_TEXT "${PROJECT_VERSION} ${VARNEL_VERSION_STAGE}")

install(TARGETS varnel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The tool's manual page and shell completions come from its own option tables.
set(VARNEL_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/site-functions
    CACHE STRING "Where the zsh completion function _varnel is installed (Debian: share/zsh/vendor-completions)")
set(VARNEL_FISH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
    CACHE STRING "Where the fish completions varnel.fish are installed")
add_custom_command(
  OUTPUT ${VARNEL_SHARE}/varnel.1 ${VARNEL_SHARE}/varnel.bash ${VARNEL_SHARE}/_varnel ${VARNEL_SHARE}/varnel.fish
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VARNEL_SHARE}
  COMMAND $<TARGET_FILE:varnel> --man-page > ${VARNEL_SHARE}/varnel.1
  COMMAND $<TARGET_FILE:varnel> --bash-completion > ${VARNEL_SHARE}/varnel.bash
  COMMAND $<TARGET_FILE:varnel> --zsh-completion > ${VARNEL_SHARE}/_varnel
  COMMAND $<TARGET_FILE:varnel> --fish-completion > ${VARNEL_SHARE}/varnel.fish
  DEPENDS varnel
  COMMENT "Writing the manual page and shell completions of varnel")
add_custom_target(varnel_docs ALL DEPENDS ${VARNEL_SHARE}/varnel.1 ${VARNEL_SHARE}/varnel.bash ${VARNEL_SHARE}/_varnel
                                          ${VARNEL_SHARE}/varnel.fish)
install(FILES ${VARNEL_SHARE}/varnel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VARNEL_SHARE}/varnel.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME varnel)
install(FILES ${VARNEL_SHARE}/_varnel DESTINATION ${VARNEL_ZSH_COMPLETION_DIR})
install(FILES ${VARNEL_SHARE}/varnel.fish DESTINATION ${VARNEL_FISH_COMPLETION_DIR})

# The licence, the README and docs/ (the objects format and the schema of every JSON document)
# in share/doc/varnel.
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md" PATTERN "*.json")

if(VARNEL_GUI)
  install(TARGETS varnel-editor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(resources/varnel-editor.1.in ${VARNEL_SHARE}/varnel-editor.1 @ONLY)
  configure_file(resources/editor.desktop.in ${VARNEL_SHARE}/${VARNEL_APP_ID}.desktop @ONLY)
  configure_file(resources/editor.metainfo.xml.in ${VARNEL_SHARE}/${VARNEL_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${VARNEL_SHARE}/varnel-editor.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${VARNEL_SHARE}/${VARNEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${VARNEL_SHARE}/${VARNEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES resources/varnel-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME ${VARNEL_APP_ID}.xml)

  # Icons: the SVG as it is, and PNG sizes rendered from it by the build (no binaries in the tree).
  set(VARNEL_ICON_SIZES 16 24 32 48 64 128 256)
  add_executable(render_icon src/app/render_icon.cpp)
  target_link_libraries(render_icon PRIVATE varnel_ui)
  set(icon_pngs "")
  foreach(size ${VARNEL_ICON_SIZES})
    list(APPEND icon_pngs ${VARNEL_SHARE}/icons/${size}x${size}/apps/${VARNEL_APP_ID}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${icon_pngs}
    # Leaks of the graphics stack at exit are no concern of a build step.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:render_icon> ${VARNEL_SHARE}/icons ${VARNEL_APP_ID} ${VARNEL_ICON_SIZES}
    DEPENDS render_icon ${CMAKE_SOURCE_DIR}/resources/icon.svg
    COMMENT "Rendering the icon's PNG sizes")
  add_custom_target(varnel_icons ALL DEPENDS ${icon_pngs})
  install(DIRECTORY ${VARNEL_SHARE}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES resources/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${VARNEL_APP_ID}.svg)
endif()

if(BUILD_TESTING)
  add_test(NAME install.tree
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
                   ${VARNEL_APP_ID} "${VARNEL_VERSION_TEXT}" $<BOOL:${VARNEL_GUI}>)
endif()
