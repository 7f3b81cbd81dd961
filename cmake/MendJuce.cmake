# Mending a fault of Debian's JUCE 7.0.5 in a copy: the framework's sources
# stay where Debian installs them, the copy in the build folder has the
# smallest change that removes the fault, and a target compiles the copy.
# Configuration stops if the code to mend is not exactly as expected, so a
# newer JUCE is looked at rather than patched blindly.
include_guard(GLOBAL)

# Copies `from`/`file` to `to`/`file` with `old` replaced by `new`, touching
# the copy only when its text changes.
function(pl_mend from to file old new)
    file(READ ${from}/${file} text)
    string(FIND "${text}" "${old}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "JUCE's ${file} is not the one mended here; look at the fault again")
    endif()
    string(REPLACE "${old}" "${new}" text "${text}")
    file(WRITE ${to}/${file}.new "${text}")
    file(COPY_FILE ${to}/${file}.new ${to}/${file} ONLY_IF_DIFFERENT)
    file(REMOVE ${to}/${file}.new)
endfunction()
