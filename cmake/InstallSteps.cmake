# The steps of an install that depend on where it goes, run by
# cmake_install.cmake (see Install.cmake). Paths here are the installed
# paths; DESTDIR, when set, is put in front only where the disk is touched,
# as CMake's own install rules do. file(INSTALL) lists what it copies in
# CMAKE_INSTALL_MANIFEST_FILES, so every function that copies hands that list
# back to the install script.

# Decides the layout and notes every folder the install is about to create,
# so that an uninstall can take away exactly those once they are empty. The
# folders go into the install manifest beside the files; the ones an earlier
# install of this build created are carried over from its manifest, so that
# installing twice and uninstalling once still leaves no empty folder behind.
function(pl_begin_install)
    cmake_path(SET prefix NORMALIZE "${CMAKE_INSTALL_PREFIX}/")
    cmake_path(SET userPrefix NORMALIZE "$ENV{HOME}/.local/")
    if(DEFINED ENV{HOME} AND prefix STREQUAL userPrefix)
        set(vst3 "$ENV{HOME}/.vst3")
        set(lv2 "$ENV{HOME}/.lv2")
        set(layout "per-user")
    else()
        set(vst3 "${CMAKE_INSTALL_PREFIX}/lib/vst3")
        set(lv2 "${CMAKE_INSTALL_PREFIX}/lib/lv2")
        set(layout "system")
    endif()
    message(STATUS "Pumicelight: ${layout} install, VST3 into ${vst3}, LV2 into ${lv2}")
    set(pl_vst3_dir "${vst3}" PARENT_SCOPE)
    set(pl_lv2_dir "${lv2}" PARENT_SCOPE)
    set(pl_prefix "${CMAKE_INSTALL_PREFIX}" PARENT_SCOPE)

    set(folders "${vst3}" "${lv2}" "${CMAKE_INSTALL_PREFIX}/bin" "${CMAKE_INSTALL_PREFIX}/share/applications")
    file(GLOB sizes RELATIVE "${pl_icon_theme_dir}" "${pl_icon_theme_dir}/*")
    foreach(size IN LISTS sizes)
        list(APPEND folders "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/${size}/apps")
    endforeach()

    set(created)
    foreach(folder IN LISTS folders)
        while(NOT EXISTS "$ENV{DESTDIR}${folder}" AND NOT folder STREQUAL "/")
            list(APPEND created "${folder}")
            cmake_path(GET folder PARENT_PATH folder)
        endwhile()
    endforeach()

    if(CMAKE_INSTALL_COMPONENT)
        set(previous "${pl_binary_dir}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
    else()
        set(previous "${pl_binary_dir}/install_manifest.txt")
    endif()
    if(EXISTS "${previous}")
        file(STRINGS "${previous}" entries)
        foreach(entry IN LISTS entries)
            if(IS_DIRECTORY "$ENV{DESTDIR}${entry}" AND NOT IS_SYMLINK "$ENV{DESTDIR}${entry}")
                list(APPEND created "${entry}")
            endif()
        endforeach()
    endif()
    list(REMOVE_DUPLICATES created)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${created})
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# Strips debugging information from an installed binary on `--strip` (make
# install passes it), as install(TARGETS) does for the targets it installs.
function(pl_strip_installed file)
    if(CMAKE_INSTALL_DO_STRIP AND pl_strip)
        execute_process(COMMAND "${pl_strip}" --strip-unneeded "$ENV{DESTDIR}${file}" RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "Could not strip ${file}")
        endif()
    endif()
endfunction()

# A plug-in bundle replaces the installed one as a whole: files an older
# build put there must not linger beside the new binary. Every folder inside
# it is the install's own.
function(pl_install_bundle bundle destination)
    if(NOT IS_DIRECTORY "${bundle}")
        message(FATAL_ERROR "${bundle} is missing: build first (make build)")
    endif()
    cmake_path(GET bundle FILENAME name)
    set(installed "${destination}/${name}")
    file(REMOVE_RECURSE "$ENV{DESTDIR}${installed}")
    file(INSTALL "${bundle}" DESTINATION "${destination}" USE_SOURCE_PERMISSIONS)

    set(folders "${installed}")
    file(GLOB_RECURSE inside LIST_DIRECTORIES true RELATIVE "$ENV{DESTDIR}${installed}"
        "$ENV{DESTDIR}${installed}/*")
    foreach(entry IN LISTS inside)
        if(IS_DIRECTORY "$ENV{DESTDIR}${installed}/${entry}")
            list(APPEND folders "${installed}/${entry}")
        elseif(entry MATCHES "\\.so$")
            pl_strip_installed("${installed}/${entry}")
        endif()
    endforeach()
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${folders})
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# The desktop entry starts the installed application by its full path: a
# desktop session's PATH need not hold ~/.local/bin.
function(pl_install_desktop_entry template)
    set(PL_STANDALONE "${CMAKE_INSTALL_PREFIX}/bin/pumicelight")
    if(PL_STANDALONE MATCHES "[\"`$\\\\]")
        message(FATAL_ERROR "The desktop entry cannot name a program under ${CMAKE_INSTALL_PREFIX}: "
                            "choose a prefix without quotes, dollars or backslashes")
    endif()
    set(staging "${pl_binary_dir}/install-staging/${CMAKE_INSTALL_COMPONENT}")
    configure_file("${template}" "${staging}/pumicelight.desktop" @ONLY)
    file(INSTALL "${staging}/pumicelight.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
