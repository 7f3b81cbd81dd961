// The processor's window. Defined here, beside the editor it makes, so that
// the processor's code never includes the editor's: the editor stands above
// the processor and sees all of it, the processor sees nothing of the editor.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

namespace pl
{

juce::AudioProcessorEditor* PumicelightProcessor::createEditor()
{
    return new PumicelightEditor(*this);
}

} // namespace pl
