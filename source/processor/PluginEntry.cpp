// The factory every plug-in format and the stand-alone wrapper call.

#include "processor/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new pl::PumicelightProcessor();
}
