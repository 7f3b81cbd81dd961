# What `cmake --install` (make install) puts where. Everything belongs to one
# component, Pumicelight: an install of that component alone (the tests' one
# into a scratch prefix) keeps its manifest apart from a user's
# install_manifest.txt.
#
# The prefix ~/.local is a per-user install, and there the plug-ins go where
# hosts look in a home folder (~/.vst3, ~/.lv2); under any other prefix they
# go to <prefix>/lib/vst3 and <prefix>/lib/lv2, the system's folders for
# /usr/local and /usr. The choice is made at install time, so that
# `cmake --install --prefix` can change it without configuring again.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Install prefix: ~/.local installs for this user" FORCE)
endif()

set(pl_artefacts "${PROJECT_BINARY_DIR}/source/processor/Pumicelight_artefacts/$<CONFIG>")
set(pl_component COMPONENT Pumicelight)

install(CODE "
    set(pl_binary_dir \"${PROJECT_BINARY_DIR}\")
    set(pl_icon_theme_dir \"${PL_ICON_THEME_DIR}\")
    set(pl_strip \"${CMAKE_STRIP}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstallSteps.cmake\")
    pl_begin_install()" ${pl_component})

install(CODE "pl_install_bundle(\"${pl_artefacts}/VST3/Pumicelight.vst3\" \"\${pl_vst3_dir}\")" ${pl_component})
install(CODE "pl_install_bundle(\"${pl_artefacts}/LV2/Pumicelight.lv2\" \"\${pl_lv2_dir}\")" ${pl_component})

# The stand-alone application under the lower-case name commands have here.
install(PROGRAMS "${pl_artefacts}/Standalone/Pumicelight" DESTINATION bin RENAME pumicelight ${pl_component})
install(CODE "pl_strip_installed(\"\${pl_prefix}/bin/pumicelight\")" ${pl_component})

# The command-line programs a musician uses; the developers' tools stay in
# the build folder.
install(TARGETS pumicelight-render pumicelight-params RUNTIME DESTINATION bin ${pl_component})

install(DIRECTORY "${PL_ICON_THEME_DIR}/" DESTINATION share/icons/hicolor ${pl_component})
install(CODE "pl_install_desktop_entry(\"${PROJECT_SOURCE_DIR}/packaging/pumicelight.desktop.in\")" ${pl_component})
