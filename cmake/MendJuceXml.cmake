# A fault of the XML parser in Debian's JUCE 7.0.5 lets a damaged or hostile
# document make it read outside the text: after a hexadecimal character
# reference ("&#x41;") it steps over the character that ends the digits
# without looking at it, and when that is the text's terminating NUL (a
# document that ends inside the reference, as the six bytes `<x>&#x` do) it
# goes on reading past the end. Every document from outside reaches this
# parser (patch files, the library's rescan, host states, the settings
# file), so the mend is in the parser itself: it steps over the character
# unless it is the end. Every other document parses exactly as before.
#
# The parser is compiled inside juce_core.cpp, which includes it by relative
# path. At configure time juce_core.cpp and the parser are copied into the
# build folder, the parser is mended in the copy (cmake/MendJuce.cmake), and
# every target that compiles the module compiles the copy, which finds its
# other files in the module's own folder. tests/patches and the fuzz
# targets' replays read documents cut off in each such place.
include(${CMAKE_CURRENT_LIST_DIR}/MendJuce.cmake)

get_target_property(pl_juce_core juce::juce_core INTERFACE_JUCE_MODULE_PATH)
set(pl_juce_core ${pl_juce_core}/juce_core)
set(pl_mended_core ${CMAKE_BINARY_DIR}/juce-mended/juce_core)

file(COPY ${pl_juce_core}/juce_core.cpp DESTINATION ${pl_mended_core})
pl_mend(${pl_juce_core} ${pl_mended_core} xml/juce_XmlDocument.cpp
"                charCode = (charCode << 4) | hexValue;
                ++input;
            }

            ++input;"
"                charCode = (charCode << 4) | hexValue;
                ++input;
            }

            // Mended for Pumicelight: the character after the digits is the
            // end of the text when the document ends inside the reference.
            if (! input.isEmpty())
                ++input;")
pl_mend_done(${pl_mended_core} xml/juce_XmlDocument.cpp)

get_target_property(sources juce::juce_core INTERFACE_SOURCES)
list(TRANSFORM sources REPLACE "^.*/juce_core/juce_core\\.cpp$" "${pl_mended_core}/juce_core.cpp")
set_target_properties(juce_core PROPERTIES INTERFACE_SOURCES "${sources}")
set_source_files_properties(${pl_mended_core}/juce_core.cpp PROPERTIES INCLUDE_DIRECTORIES ${pl_juce_core})
