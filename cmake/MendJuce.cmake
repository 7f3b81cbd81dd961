# Mending a fault of Debian's JUCE 7.0.5 in a copy: the framework's sources
# stay where Debian installs them, the copy in the build folder has the
# smallest change that removes the fault, and a target compiles the copy.
# Configuration stops if the code to mend is not exactly as expected, so a
# newer JUCE is looked at rather than patched blindly.
include_guard(GLOBAL)

# pl_mend(from to file old new) mends the copy `to`/`file` of `from`/`file`:
# `old` replaced by `new`. A file may be mended several times; each mend
# works on the text the ones before left, in a working copy made anew at
# every configuration, and pl_mend_done(to file) puts it in place, touching
# the copy only when its text changes (so nothing rebuilds for nothing).
function(pl_mend from to file old new)
    set(work ${to}/${file}.work)
    get_property(started GLOBAL PROPERTY pl_mend_started_${to}/${file})
    if(started)
        file(READ ${work} text)
    else()
        file(READ ${from}/${file} text)
        set_property(GLOBAL PROPERTY pl_mend_started_${to}/${file} TRUE)
    endif()
    string(FIND "${text}" "${old}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "JUCE's ${file} is not the one mended here; look at the fault again")
    endif()
    string(REPLACE "${old}" "${new}" text "${text}")
    file(WRITE ${work} "${text}")
endfunction()

function(pl_mend_done to file)
    file(COPY_FILE ${to}/${file}.work ${to}/${file} ONLY_IF_DIFFERENT)
    file(REMOVE ${to}/${file}.work)
    set_property(GLOBAL PROPERTY pl_mend_started_${to}/${file} FALSE)
endfunction()
