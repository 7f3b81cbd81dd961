# Takes away what an install put, as its manifest lists it:
#
#     cmake -DMANIFEST=build/install_manifest.txt -P cmake/Uninstall.cmake
#
# Files go first; then the folders the install created, deepest first, each
# only when nothing else is left in it, so that whatever someone put beside
# ours stays. The manifest goes last, so that a second uninstall says there
# is nothing to do rather than pretending to.
if(NOT MANIFEST)
    message(FATAL_ERROR "usage: cmake -DMANIFEST=<build>/install_manifest.txt -P Uninstall.cmake")
endif()
if(NOT EXISTS "${MANIFEST}")
    message(STATUS "Nothing to uninstall: ${MANIFEST} is not there (an install writes it)")
    return()
endif()

file(STRINGS "${MANIFEST}" entries)
set(folders)
set(removed 0)
foreach(entry IN LISTS entries)
    # The manifest names installed paths; DESTDIR, as for the install, says
    # where they were staged.
    set(entry "$ENV{DESTDIR}${entry}")
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
        list(APPEND folders "${entry}")
    elseif(EXISTS "${entry}" OR IS_SYMLINK "${entry}")
        file(REMOVE "${entry}")
        if(EXISTS "${entry}" OR IS_SYMLINK "${entry}")
            message(FATAL_ERROR "Could not remove ${entry}: is it yours to remove? (sudo make uninstall)")
        endif()
        math(EXPR removed "${removed} + 1")
    endif()
endforeach()

# Longest path first puts every folder before its parent.
set(keyed)
foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" length)
    math(EXPR key "100000 + ${length}")
    list(APPEND keyed "${key}|${folder}")
endforeach()
list(SORT keyed ORDER DESCENDING)
set(kept 0)
foreach(item IN LISTS keyed)
    string(REGEX REPLACE "^[0-9]+\\|" "" folder "${item}")
    file(GLOB children LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(children)
        math(EXPR kept "${kept} + 1")
    else()
        file(REMOVE_RECURSE "${folder}")
    endif()
endforeach()

file(REMOVE "${MANIFEST}")
message(STATUS "Uninstalled ${removed} files; ${kept} folders kept because they hold other files")
