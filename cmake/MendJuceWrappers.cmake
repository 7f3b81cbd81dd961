# Debian's JUCE 7.0.5 plug-in wrappers, mended where they fail a musician or
# a host. Two faults let a damaged or hostile project take the host down
# before any of our code runs:
#
#   VST3  setStateInformation trusts the 64-bit size stored before the
#         "JUCEPrivateData" trailer of a state and reads far outside the
#         state when that size lies.
#   LV2   restoring a state trusts the byte count written before the base64
#         text; a negative or huge count throws std::bad_alloc out of the
#         host's C callback.
#
# Others leave the host's view of the parameters different from what plays,
# and a host that writes its view back loses the musician's work: each is
# explained beside its mend below.
#
# At configure time the two wrapper sources (and the headers beside them that
# they include by relative path) are copied into the build folder, each fault
# is mended in the copy with the smallest change that does it
# (cmake/MendJuce.cmake), and the wrapper targets compile the copies.
# tests/host proves the mends with crafted states and hosts' orders, and
# tests/host/ardour in a real host.

get_target_property(pl_juce_client juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(pl_juce_client ${pl_juce_client}/juce_audio_plugin_client)
set(pl_mended ${CMAKE_BINARY_DIR}/juce-mended/juce_audio_plugin_client)

file(COPY ${pl_juce_client}/utility DESTINATION ${pl_mended})
file(COPY ${pl_juce_client}/juce_audio_plugin_client_VST3.cpp ${pl_juce_client}/juce_audio_plugin_client_LV2.cpp
     DESTINATION ${pl_mended})

include(${CMAKE_CURRENT_LIST_DIR}/MendJuce.cmake)
set(pl_mended_files VST3/juce_VST3_Wrapper.cpp LV2/juce_LV2_Client.cpp)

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

# A restored state changes the plug-in's parameters while the wrapper keeps
# the host from hearing of it, so the host's own copy of every parameter
# still holds whatever came before (a program it chose just before, in
# Ardour's order on reopening a session), and the first time it writes its
# copy back the musician's edits are gone. Once the state is in, tell the
# host every value it has not seen, as edits; they are the values that play.
pl_mend(${pl_juce_client} ${pl_mended} VST3/juce_VST3_Wrapper.cpp
"    //==============================================================================
    bool inSetState = false;"
"    //==============================================================================
    // Mended for Pumicelight: after a state restore every parameter's value is
    // sent to the host the way the wrapper sends an edit: from the message
    // thread as an edit at once, from any other thread (a headless host's
    // loading thread) with the next process call's output changes.
    void announceRestoredParameters()
    {
        if (audioProcessor == nullptr)
            return;

        const auto onMessageThread = MessageManager::getInstance()->isThisTheMessageThread();

        for (auto vstParamId : audioProcessor->getParamIDs())
        {
            if (vstParamId == audioProcessor->getProgramParamID())
                continue;

            auto* param = audioProcessor->getParamForVSTParamID (vstParamId);

            if (param == nullptr)
                continue;

            const auto value = param->getValue();
            EditController::setParamNormalized (vstParamId, (double) value);

            if (onMessageThread)
            {
                beginEdit (vstParamId);
                performEdit (vstParamId, (double) value);
                endEdit (vstParamId);
            }
            else
            {
                audioProcessor->setParameterValue (audioProcessor->findCacheIndexForParamID (vstParamId), value);
            }
        }
    }

    bool inSetState = false;")

pl_mend(${pl_juce_client} ${pl_mended} VST3/juce_VST3_Wrapper.cpp
"            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return kResultTrue;

            if (readFromUnknownStream (state))
                return kResultTrue;"
"            if ((! getHostType().isFruityLoops() && readFromMemoryStream (state))
                || readFromUnknownStream (state))
            {
                // Mended for Pumicelight: the host hears of what the state changed.
                if (juceVST3EditController != nullptr)
                    juceVST3EditController->announceRestoredParameters();

                return kResultTrue;
            }")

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

# A host that queued parameter values for the next process call, then chose
# a program or restored a state before that call came (Ardour queues every
# value when it adds the plug-in, and a template or script picks a preset at
# once), had the queue undo the program: the sound became a mixture of both,
# while the host showed the program. The plug-in's own change is the newer:
# a queued value for a parameter the plug-in changed since the last call, and
# has not yet told the host of, is dropped; the host hears the plug-in's value
# in that call's output instead.
pl_mend(${pl_juce_client} ${pl_mended} VST3/juce_VST3_Wrapper.cpp
"    void setParameterValue (Steinberg::int32 paramIndex, float value)
    {
        cachedParamValues.set (paramIndex, value);
    }

    template <typename Callback>
    void forAllChangedParameters (Callback&& callback)
    {
        cachedParamValues.ifSet ([&] (Steinberg::int32 index, float value)
        {
            callback (cachedParamValues.getParamID (index), value);
        });
    }"
"    void setParameterValue (Steinberg::int32 paramIndex, float value)
    {
        // Mended for Pumicelight: remembered until the host has been told.
        if (isPositiveAndBelow (paramIndex, vstParamIDs.size()))
        {
            awaitingHost[(size_t) paramIndex] = true;
            anyAwaitingHost = true;
        }

        cachedParamValues.set (paramIndex, value);
    }

    template <typename Callback>
    void forAllChangedParameters (Callback&& callback)
    {
        anyAwaitingHost = false;

        cachedParamValues.ifSet ([&] (Steinberg::int32 index, float value)
        {
            awaitingHost[(size_t) index] = false;
            callback (cachedParamValues.getParamID (index), value);
        });
    }

    // Mended for Pumicelight: whether the plug-in changed this parameter since
    // the last process call and the host has not yet been told.
    bool isAwaitingHost (Vst::ParamID paramID) const noexcept
    {
        if (! anyAwaitingHost)
            return false;

        const auto index = findCacheIndexForParamID (paramID);
        return index >= 0 && awaitingHost[(size_t) index];
    }")

pl_mend(${pl_juce_client} ${pl_mended} VST3/juce_VST3_Wrapper.cpp
"        cachedParamValues = CachedParamValues { { vstParamIDs.begin(), vstParamIDs.end() } };"
"        cachedParamValues = CachedParamValues { { vstParamIDs.begin(), vstParamIDs.end() } };
        awaitingHost = std::make_unique<std::atomic<bool>[]> ((size_t) vstParamIDs.size());")

pl_mend(${pl_juce_client} ${pl_mended} VST3/juce_VST3_Wrapper.cpp
"    CachedParamValues cachedParamValues;
    Vst::ParamID bypassParamID"
"    CachedParamValues cachedParamValues;
    std::unique_ptr<std::atomic<bool>[]> awaitingHost; // Mended for Pumicelight
    std::atomic<bool> anyAwaitingHost { false };
    Vst::ParamID bypassParamID")

pl_mend(${pl_juce_client} ${pl_mended} VST3/juce_VST3_Wrapper.cpp
"                if (const auto change = getPointFromQueue (paramQueue, numPoints - 1))
                {
                    if (auto* param = comPluginInstance->getParamForVSTParamID (vstParamID))
                        setValueAndNotifyIfChanged (*param, (float) change->value);
                }"
"                if (const auto change = getPointFromQueue (paramQueue, numPoints - 1))
                {
                    // Mended for Pumicelight: older than the plug-in's own change.
                    if (comPluginInstance->isAwaitingHost (vstParamID))
                        continue;

                    if (auto* param = comPluginInstance->getParamForVSTParamID (vstParamID))
                        setValueAndNotifyIfChanged (*param, (float) change->value);
                }")

# The LV2 wrapper tells the host of a parameter only when the parameter
# changes after the wrapper began to listen: the values of the first patch,
# which the processor loads as it is made, and of a state or preset the host
# restores the wrapper keeps to itself, and it never answers a host that asks
# (patch:Get). Announce every value when the plug-in is made, after every
# restore and whenever the host asks; the next run sends them as patch:Set.
pl_mend(${pl_juce_client} ${pl_mended} LV2/juce_LV2_Client.cpp
"    void setValueFromHost (LV2_URID urid, float value) noexcept
    {"
"    // Mended for Pumicelight: marks the parameter with this URID, or every
    // parameter, to be sent to the host with the next run.
    void announce (LV2_URID urid) noexcept
    {
        if (const auto it = uridToIndexMap.find (urid); it != uridToIndexMap.end())
            if (auto* param = legacyParameters.getParamForIndex ((int) it->second))
                stateCache.setValueAndBits (it->second, param->getValue(), newClientValue);
    }

    void announceAll() noexcept
    {
        for (size_t i = 0; i < indexToUridMap.size(); ++i)
            if (auto* param = legacyParameters.getParamForIndex ((int) i))
                stateCache.setValueAndBits (i, param->getValue(), newClientValue);
    }

    void setValueFromHost (LV2_URID urid, float value) noexcept
    {")

pl_mend(${pl_juce_client} ${pl_mended} LV2/juce_LV2_Client.cpp
"        processor->setPlayHead (&playHead);
        prepare (sampleRate, (int) maxBlockSize);
    }"
"        processor->setPlayHead (&playHead);
        prepare (sampleRate, (int) maxBlockSize);
        parameters.announceAll(); // Mended for Pumicelight
    }

    // Mended for Pumicelight: a patch:Get for the plug-in is answered with the
    // value of the property it names, or of every parameter when it names none.
    void answerPatchGet (const LV2_Atom_Event* event) noexcept
    {
        if (event->body.type != mLV2_ATOM__Object && event->body.type != mLV2_ATOM__Blank)
            return;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != mLV2_PATCH__Get)
            return;

        const LV2_Atom* subject  = nullptr;
        const LV2_Atom* property = nullptr;
        LV2_Atom_Object_Query query[] { { mLV2_PATCH__subject,  &subject },
                                        { mLV2_PATCH__property, &property },
                                        LV2_ATOM_OBJECT_QUERY_END };
        lv2_atom_object_query (object, query);

        if (! patchSetHelper.isPlugin (subject))
            return;

        if (property == nullptr)
            parameters.announceAll();
        else if (property->type == mLV2_ATOM__URID)
            parameters.announce (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
    }")

pl_mend(${pl_juce_client} ${pl_mended} LV2/juce_LV2_Client.cpp
"            patchSetHelper.processPatchSet (event, Callback { *this });
"
"            patchSetHelper.processPatchSet (event, Callback { *this });
            answerPatchGet (event); // Mended for Pumicelight
")

pl_mend(${pl_juce_client} ${pl_mended} LV2/juce_LV2_Client.cpp
"            processor->setCurrentProgram (programIndex);
            return LV2_STATE_SUCCESS;"
"            processor->setCurrentProgram (programIndex);
            parameters.announceAll(); // Mended for Pumicelight
            return LV2_STATE_SUCCESS;")

pl_mend(${pl_juce_client} ${pl_mended} LV2/juce_LV2_Client.cpp
"        processor->setStateInformation (block.getData(), (int) block.getSize());

        return LV2_STATE_SUCCESS;"
"        processor->setStateInformation (block.getData(), (int) block.getSize());
        parameters.announceAll(); // Mended for Pumicelight

        return LV2_STATE_SUCCESS;")

pl_mend(${pl_juce_client} ${pl_mended} LV2/juce_LV2_Client.cpp
"    X (LV2_PATCH__Set)
    X (LV2_STATE__StateChanged)"
"    X (LV2_PATCH__Set)
    X (LV2_PATCH__Get)
    X (LV2_PATCH__subject)
    X (LV2_PATCH__property)
    X (LV2_ATOM__Object)
    X (LV2_ATOM__Blank)
    X (LV2_ATOM__URID)
    X (LV2_STATE__StateChanged)")

foreach(file IN LISTS pl_mended_files)
    pl_mend_done(${pl_mended} ${file})
endforeach()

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
