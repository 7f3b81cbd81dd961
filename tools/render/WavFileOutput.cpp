#include "WavFileOutput.h"

#include "patches/SafeFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace pl::render
{

WavFileOutput::WavFileOutput(const juce::File& targetFile, double sampleRate, int numChannels,
                             int bitsPerSample)
    : target(targetFile), temp(targetFile.getSiblingFile(targetFile.getFileName() + ".tmp")),
      rate(sampleRate), channels(numChannels), bits(bitsPerSample)
{
    // A folder under the target's name could never be replaced by the rename.
    if (target.isDirectory() || !target.getParentDirectory().isDirectory()) return;

    // A stale temporary file (or a link planted under its name) must not be
    // written through: start it afresh.
    if (!temp.deleteFile()) return;

    auto stream = std::make_unique<juce::FileOutputStream>(temp);
    if (!stream->openedOk()) return;
    writer.reset(
        juce::WavAudioFormat().createWriterFor(stream.get(), rate, (unsigned int)channels, bits, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    else
        temp.deleteFile();
}

WavFileOutput::~WavFileOutput()
{
    writer.reset();
    if (!committed) temp.deleteFile();
}

bool WavFileOutput::write(const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    if (writer == nullptr || failed) return false;
    const bool ok = bits == 16 ? writeDithered16(buffer, start, numSamples)
                               : writer->writeFromAudioSampleBuffer(buffer, start, numSamples);
    if (!ok)
    {
        failed = true;
        return false;
    }
    written += numSamples;
    return true;
}

bool WavFileOutput::writeDithered16(const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    // The framework's float-to-integer path truncates towards minus
    // infinity, which biases every sample by half a step; here each sample
    // is rounded to the nearest 16-bit step after triangular dither (the
    // difference of two uniform draws, one step peak), and handed over
    // left-justified in 32 bits as the writer expects.
    constexpr double steps = 32768.0;
    const int numChannels = buffer.getNumChannels();
    ditherScratch.resize((size_t)(numChannels * numSamples));
    std::vector<const int*> channelsOut((size_t)numChannels + 1, nullptr);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* in = buffer.getReadPointer(ch, start);
        int* out = ditherScratch.data() + (size_t)(ch * numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const double noise = (double)ditherNoise.uniform() - (double)ditherNoise.uniform();
            const double level = std::round((double)in[i] * steps + noise);
            out[i] = (int)std::clamp(level, -steps, steps - 1.0) * 65536;
        }
        channelsOut[(size_t)ch] = out;
    }
    return writer->write(channelsOut.data(), numSamples);
}

bool WavFileOutput::commit()
{
    if (writer == nullptr || failed || committed) return false;
    writer.reset(); // writes the final header and closes the file
    if (!finishedFileIsComplete()) return false;

    // One rename replaces an old file atomically; the framework's move
    // deletes the target first, which would lose it if the rename then failed.
    std::error_code error;
    std::filesystem::rename(toPath(temp), toPath(target), error);
    committed = !error;
    return committed;
}

bool WavFileOutput::finishedFileIsComplete() const
{
    // The writer buffers its output, so a full disk can surface only when
    // the file is closed, where nobody hears of it: the header it wrote last
    // and the file's size tell whether everything arrived.
    const std::int64_t dataBytes = written * channels * (bits / 8);
    if (temp.getSize() < dataBytes) return false;

    std::unique_ptr<juce::AudioFormatReader> reader(
        juce::WavAudioFormat().createReaderFor(new juce::FileInputStream(temp), true));
    return reader != nullptr && reader->lengthInSamples == written && (int)reader->numChannels == channels &&
           (int)reader->bitsPerSample == bits && reader->sampleRate == rate;
}

} // namespace pl::render
