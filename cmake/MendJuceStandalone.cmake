# Debian's JUCE 7.0.5 stand-alone window, mended where the program needs a
# say the framework gives it no other way: its holder builds a plain
# juce::AudioDeviceManager and opens the saved device inside its own
# constructor, before the program could add a device type, and its settings
# dialog is a private class.
#
#   The device manager becomes pl::StandaloneDeviceManager, whose device
#   types (the framework's hook for exactly this) have our JACK device in
#   the framework's JACK type's place: one client named after the program,
#   with a MIDI input (source/standalone/JackDevice.h).
#   The settings dialog's content becomes pl::StandaloneSettings, which
#   says where MIDI comes from when no input is listed.
#
# As in MendJuceWrappers.cmake, the header is copied into the build folder
# at configure time and mended in the copy, and configuration stops if the
# code to mend is not exactly as expected. Only source/standalone/
# StandaloneApp.cpp includes the window (the application is our own), so
# no other translation unit sees the framework's version of it.

get_target_property(pl_juce_client juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(pl_juce_client ${pl_juce_client}/juce_audio_plugin_client)
set(pl_mended ${CMAKE_BINARY_DIR}/juce-mended/juce_audio_plugin_client)
file(COPY ${pl_juce_client}/utility/juce_CreatePluginFilter.h DESTINATION ${pl_mended}/utility)
set(pl_standalone_window Standalone/juce_StandaloneFilterWindow.h)
include(${CMAKE_CURRENT_LIST_DIR}/MendJuce.cmake)

pl_mend(${pl_juce_client} ${pl_mended} ${pl_standalone_window}
"    AudioDeviceManager deviceManager;
    AudioProcessorPlayer player;"
"    // Mended for Pumicelight: our device types (the JACK device with MIDI).
    pl::StandaloneDeviceManager deviceManager;
    AudioProcessorPlayer player;")

pl_mend(${pl_juce_client} ${pl_mended} ${pl_standalone_window}
"        auto content = std::make_unique<SettingsComponent> (*this, deviceManager, maxNumInputs, maxNumOutputs);"
"        // Mended for Pumicelight: the device selector with a line on where MIDI comes from.
        auto content = std::make_unique<pl::StandaloneSettings> (deviceManager, maxNumInputs, maxNumOutputs);")

pl_mend_done(${pl_mended} ${pl_standalone_window})
