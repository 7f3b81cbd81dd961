# Precompiled headers. Nearly every file of ours includes the framework's
# headers, and every test file the test framework's too: parsed again for
# each file, they were about half of each file's compile time. They are
# parsed once per build into two precompiled headers, one for the static
# libraries (position-independent code) and one for the executables
# (position-independent executables), which every library and test reuses.
# A file compiled with other options (a different optimisation level, say)
# finds the precompiled header unusable and the compiler parses the headers
# as before, so nothing can differ but the time.
option(PL_PRECOMPILE "Precompile the framework's and the test framework's headers" ON)

set(pl_pch_framework
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_utils/juce_audio_utils.h>
    <juce_dsp/juce_dsp.h>
    <juce_gui_extra/juce_gui_extra.h>)

if(PL_PRECOMPILE)
    add_library(pl_pch_library STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/Empty.cpp)
    target_link_libraries(pl_pch_library PRIVATE pl_juce)
    target_precompile_headers(pl_pch_library PRIVATE ${pl_pch_framework})

    # The tests' header, only where the tests are built (PL_WITH_TESTS).
    if(PL_WITH_TESTS)
        add_executable(pl_pch_test ${PROJECT_SOURCE_DIR}/cmake/pch/Main.cpp)
        target_link_libraries(pl_pch_test PRIVATE pl_juce GTest::gtest)
        target_precompile_headers(pl_pch_test PRIVATE ${pl_pch_framework} <gtest/gtest.h>)
    endif()
endif()

# Makes a static library or a test executable use the precompiled header
# of its kind.
function(pl_precompile target)
    if(NOT PL_PRECOMPILE)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT TARGET pl_pch_test)
        return()
    elseif(type STREQUAL "EXECUTABLE")
        target_precompile_headers(${target} REUSE_FROM pl_pch_test)
    else()
        target_precompile_headers(${target} REUSE_FROM pl_pch_library)
    endif()
endfunction()
