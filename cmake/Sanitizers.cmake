# Sanitizer builds, each in a build folder of its own (the Makefile's
# test-sanitize, test-tsan and fuzz targets choose them). The flags reach
# every target, the JUCE modules included: buffers and objects cross between
# the framework and our code all the time, and a check on one side only would
# miss half of every mistake.
#
#   OFF       the everyday build
#   ON        same as address
#   address   AddressSanitizer with UndefinedBehaviorSanitizer
#   thread    ThreadSanitizer
#   fuzzer    address plus libFuzzer's coverage (clang only); adds fuzz/
set(PL_SANITIZE OFF CACHE STRING "Sanitizer build: OFF, ON (= address), address, thread or fuzzer")
set_property(CACHE PL_SANITIZE PROPERTY STRINGS OFF ON address thread fuzzer)

set(pl_sanitize "${PL_SANITIZE}")
if(pl_sanitize STREQUAL "ON")
    set(pl_sanitize address)
endif()

# Undefined behaviour stops the program at the first report, so a test run
# or a fuzzer fails instead of printing a line nobody reads. GCC leaves
# float-to-integer overflow out of "undefined"; every conversion of a value
# that came from a file or a host goes through one, so it is asked for.
set(pl_ubsan -fsanitize=undefined -fno-sanitize-recover=undefined)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND pl_ubsan -fsanitize=float-cast-overflow)
endif()

# A sanitizer's report needs file and line, not variables: line tables only
# (-g1, after the build type's -g) make these builds a good deal quicker.
if(NOT pl_sanitize STREQUAL "OFF" AND NOT pl_sanitize STREQUAL "")
    add_compile_options(-g1)
endif()

if(pl_sanitize STREQUAL "OFF" OR pl_sanitize STREQUAL "")
    set(PL_SANITIZER "")
elseif(pl_sanitize STREQUAL "address")
    set(PL_SANITIZER address)
    add_compile_options(-fsanitize=address ${pl_ubsan} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address ${pl_ubsan})
elseif(pl_sanitize STREQUAL "thread")
    set(PL_SANITIZER thread)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(pl_sanitize STREQUAL "fuzzer")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "PL_SANITIZE=fuzzer needs clang: configure with CC=clang CXX=clang++")
    endif()
    set(PL_SANITIZER fuzzer)
    # Everything gets coverage but the standard library's templates (the
    # ignore list says why); only the fuzz targets link libFuzzer's main.
    # The compiler reads the list by its name, and the compiler cache knows
    # nothing of its contents: the copy it reads is named by its hash.
    file(MD5 ${CMAKE_CURRENT_LIST_DIR}/fuzz-coverage-ignorelist.txt pl_ignore_hash)
    set(pl_ignore_list ${CMAKE_BINARY_DIR}/fuzz-coverage-ignorelist-${pl_ignore_hash}.txt)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/fuzz-coverage-ignorelist.txt ${pl_ignore_list} COPYONLY)
    add_compile_options(-fsanitize=fuzzer-no-link,address ${pl_ubsan} -fno-omit-frame-pointer
                        -fsanitize-coverage-ignorelist=${pl_ignore_list})
    add_link_options(-fsanitize=address ${pl_ubsan})
else()
    message(FATAL_ERROR "PL_SANITIZE must be OFF, ON, address, thread or fuzzer, not '${PL_SANITIZE}'")
endif()
