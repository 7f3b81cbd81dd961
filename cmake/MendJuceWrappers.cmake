# Two faults of the plug-in wrappers in Debian's JUCE 7.0.5 let a damaged or
# hostile project take the host down before any of our code runs:
#
#   VST3  setStateInformation trusts the 64-bit size stored before the
#         "JUCEPrivateData" trailer of a state and reads far outside the
#         state when that size lies.
#   LV2   restoring a state trusts the byte count written before the base64
#         text; a negative or huge count throws std::bad_alloc out of the
#         host's C callback.
#
# At configure time the two wrapper sources (and the headers beside them that
# they include by relative path) are copied into the build folder, each fault
# is mended in the copy with the smallest change that bounds the size
# (cmake/MendJuce.cmake), and the wrapper targets compile the copies.
# tests/host proves both mends with crafted states.

get_target_property(pl_juce_client juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(pl_juce_client ${pl_juce_client}/juce_audio_plugin_client)
set(pl_mended ${CMAKE_BINARY_DIR}/juce-mended/juce_audio_plugin_client)

file(COPY ${pl_juce_client}/utility DESTINATION ${pl_mended})
file(COPY ${pl_juce_client}/juce_audio_plugin_client_VST3.cpp ${pl_juce_client}/juce_audio_plugin_client_LV2.cpp
     DESTINATION ${pl_mended})

include(${CMAKE_CURRENT_LIST_DIR}/MendJuce.cmake)

pl_mend(${pl_juce_client} ${pl_mended} VST3/juce_VST3_Wrapper.cpp
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);"
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // Mended for Pumicelight: the trailer must fit inside the state. A size
                // that does not is damage; the plug-in gets the whole state instead of
                // a read outside it.
                const auto room = size - jucePrivDataIdentifierSize - sizeof (uint64);

                if (room < sizeof (uint64) || privateDataSize > room - sizeof (uint64))
                {
                    pluginInstance->setStateInformation (data, sizeAsInt);
                    return;
                }

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);")

pl_mend(${pl_juce_client} ${pl_mended} LV2/juce_LV2_Client.cpp
"        String text (static_cast<const char*> (data), (size_t) size);
        MemoryBlock block;"
"        String text (static_cast<const char*> (data), (size_t) size);

        // Mended for Pumicelight: the count before the '.' sizes the decoded block. No
        // true count exceeds what the text after it encodes; a negative or larger one
        // (which would ask for up to 2^64 bytes) is replaced by that.
        if (const auto dot = text.indexOfChar ('.'); dot >= 0)
        {
            const auto claimed = text.substring (0, dot).getIntValue();
            const auto capacity = (int) jmin ((int64) std::numeric_limits<int>::max(),
                                              (int64) (text.length() - dot - 1) * 6 / 8);

            if (claimed < 0 || claimed > capacity)
                text = String (capacity) + text.substring (dot);
        }

        MemoryBlock block;")

# Every wrapper target lists every wrapper source (each compiles to nothing
# outside its own format); point them all at the copies.
foreach(kind IN ITEMS Standalone VST3 LV2 AU AUv3 AAX Unity VST)
    if(TARGET juce_audio_plugin_client_${kind})
        get_target_property(sources juce_audio_plugin_client_${kind} INTERFACE_SOURCES)
        list(TRANSFORM sources REPLACE "^.*/juce_audio_plugin_client/juce_audio_plugin_client_(VST3|LV2)\\.cpp$"
             "${pl_mended}/juce_audio_plugin_client_\\1.cpp")
        set_target_properties(juce_audio_plugin_client_${kind} PROPERTIES INTERFACE_SOURCES "${sources}")
    endif()
endforeach()
